# A fresh game by tapping and buying: the tap row, its tutorial step, the first item, the first boss.
load battle
frames 1
print text UpButtonHelper.LevelUped
print text UpButtonHelper.PriceText
print text UpButtonHelper.DamageText
print interactable UpButtonHelper.UpButtonsHelper
print text DamageText
print interactable Item1
# Enough taps for a level of tap damage.
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
print text PlayerGoldUI
press UpButtonHelper.UpButtonsHelper
print text UpButtonHelper.LevelUped
print text DamageText
print text PlayerGoldUI
print pref HeroUpCount
print pref PlayerGold
# Past 50 gold the tutorial covers all but the upgrade panel until the tap row is bought.
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
print text PlayerGoldUI
print active UpCursor
print field GameHelper.TutorBool
press UpButtonHelper.UpButtonsHelper
print active UpCursor
print pref FirstUp
print field GameHelper.TutorBool
print text UpButtonHelper.LevelUped
print text UpButtonHelper.PriceText
# Past 150 gold the item tabs open.
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
tap @HealthHelper
wait 0.2
print text PlayerGoldUI
print pref FirstArt
print interactable Item1
press Item1
print field ItemsCanvas Canvas.enabled
print text UpButtonItem 1/ItemsLevelUped
print text UpButtonItem 1/UpButtonsItems/PriceItemsText
press UpButtonItem 1/UpButtonsItems
print text UpButtonItem 1/ItemsLevelUped
print text UpButtonItem 1/DamageOfsingleButtonText
print text UpButtonItem 1/UpButtonsItems/DamageItemsText
print text UpButtonItem 1/UpButtonsItems/PriceItemsText
print field HeroHelper.HeroDamage
print pref Item1UpCount
# The first boss has fallen on the way: the stage moved on and was stored.
print field GameHelper.Count
print text BossDie
print pref Count
print field AchivHelper.AchivKillBoss10
print text UpButtonHelper.ExpLvltext
