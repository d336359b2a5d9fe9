# Gold every 10 s, the inventory every 15 s, and the save bodies on pause and on leaving.
# Gold starts at its cap so that the kills of the hero's bullets cannot move it; deleting the
# key shows each write.
# The tutorial would cover the menu button at this much gold: its steps are done already.
set-pref FirstUp string 1
set-pref FirstArt string 1
set-pref PlayerGold string 1e250
load battle
delete-pref PlayerGold
wait 9.9
print pref PlayerGold
wait 0.2
print pref PlayerGold
print pref Crystals
wait 5
print pref Crystals
delete-pref PlayerGold
delete-pref Crystals
pause
print pref PlayerGold
print pref Crystals
resume
delete-pref PlayerGold
press MenuButton
print pref PlayerGold
wait 1
load battle
delete-pref PlayerGold
call GameHelper.StopSaves
wait 11
pause
print pref PlayerGold
