# A malformed line stops the script with status 2; what ran before it stays printed.
set-pref Gold int 3
print pref Gold
fly to the moon
print pref Gold
