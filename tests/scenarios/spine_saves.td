# Gold every 10 s, the inventory every 15 s, and the save bodies on pause and on leaving.
load battle
call GameHelper.TakeSkillGold 50
wait 9.9
print pref PlayerGold
wait 0.2
print pref PlayerGold
call GameHelper.TakeSkillGold 25
print pref PlayerGold
print pref Crystals
wait 5
print pref Crystals
pause
print pref PlayerGold
resume
call GameHelper.TakeSkillGold 25
press MenuButton
print pref PlayerGold
wait 5
load battle
print field GameHelper.PlayerGold
call GameHelper.StopSaves
call GameHelper.TakeSkillGold 1000
wait 11
pause
print pref PlayerGold
