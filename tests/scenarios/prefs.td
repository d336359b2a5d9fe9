# Stored values: the three types, deletion, and what single precision keeps.
print pref Gold
set-pref Gold int 3
print pref Gold
set-pref Gold float 1.5
print pref Gold
set-pref Gold float 0.1
print pref Gold
set-pref Gold float 16777217
print pref Gold
set-pref Gold float 1e30
print pref Gold
set-pref PlayerGold string 1E+250
print pref PlayerGold
set-pref Title string two  words
print pref Title
set-pref Level int -2147483648
print pref Level
delete-pref Gold
print pref Gold
delete-pref NeverWritten
print pref NeverWritten
clock +3600
clock -0.5
print pref Level
quit
print pref Level
