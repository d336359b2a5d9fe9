# args: --memory --bogus
print pref Gold
