# A fresh game: the battle HUD at stage 1, then gold read back from its stored text.
load battle
frames 1
print text GameHelper.PlayerGoldUI
print text GameHelper.SoulText
print text GameHelper.CrystalsText
print text GameHelper.BossDie
print text GameHelper.CurrentMobsTillBoss
print text GameHelper.MaxMobsTillBoss
print text GameHelper.TotalArtifactDamageMultiplierText
print field GameHelper.Count
print field GameHelper.Multiplier
print field GameHelper.critChance
print field GameHelper.critMult
print field GameHelper.BossSpawnCount
print active GameHelper.BossCounter
print active GameHelper.BossPanel
print active GameHelper.BossFailPanel
print interactable GameHelper.Item1
print interactable GameHelper.Arts
set-pref PlayerGold string 1234
set-pref Count float 12
load battle
frames 1
print text GameHelper.PlayerGoldUI
print text GameHelper.BossDie
set-pref PlayerGold string 1e251
load battle
frames 1
print field GameHelper.PlayerGold
print text GameHelper.PlayerGoldUI
frames 1
print text GameHelper.PlayerGoldUI
