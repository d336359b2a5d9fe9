# A fresh game from stage 1 through the first boss, by tapping only: about five taps a second.
load battle
frames 1
print text BossDie
print text MobName
print text CurrentHealth
print text ArmorShower
print text DamageText
print field HeroHelper.HeroDamage
print active TapCursor
print text CurrentMobsTillBoss
print text MaxMobsTillBoss
# The stage's ten monsters.
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
# The boss is up with its 30 s.
print text MobName
print active BossPanel
print active BossCounter
print field GameHelper.BossSpawnCount
print text timertext
print active TapCursor
print field AchivHelper.AchivKillMonster100
print text PlayerGoldUI
# Beat it in time.
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
tap @HealthHelper
wait 0.18
print field GameHelper.Count
print text BossDie
print text timertext
print active BossPanel
print active BossCounter
print active BossFailPanel
print field GameHelper.BossFailCount
print field AchivHelper.AchivKillBoss10
print field AchivHelper.AchivKillMonster100
print text CurrentMobsTillBoss
print text PlayerGoldUI
print pref Count
