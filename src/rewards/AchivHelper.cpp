/*
 * Counts kills, bosses, dungeons, prestiges and taps toward fixed caps, with tables driving the
 * loading, saving, counting and field registration. Awake reads the stored values and then starts
 * the repeating save. The Count methods change the fields in memory, and the counts reach the
 * preferences through SaveAchiv, except that prestige counts are also stored at once. A new
 * counter needs a row in the table besides its field, or none of these loops will see it.
 */
#include "rewards/AchivHelper.h"

#include <array>

namespace td {

namespace {

// The event that raises a counter; one event raises every counter tagged with it.
enum class Raiser { Kill, Dungeon, Boss, Prestige, Tap, Crit };

// One counter: its preferences key, which is also its registered field name, the member that holds
// it, the value where it stops, and the event that raises it.
struct Counter {
    const char* key;
    int AchivHelper::*field;
    int cap;
    Raiser by;
};

// In the order of the save.
constexpr std::array<Counter, 26> kCounters{{
    {"AchivKillMonster100", &AchivHelper::AchivKillMonster100, 100, Raiser::Kill},
    {"AchivKillMonster1000", &AchivHelper::AchivKillMonster1000, 1000, Raiser::Kill},
    {"AchivKillMonster10000", &AchivHelper::AchivKillMonster10000, 10000, Raiser::Kill},
    {"AchivKillMonster100K", &AchivHelper::AchivKillMonster100K, 100000, Raiser::Kill},
    {"AchivKillMonster1M", &AchivHelper::AchivKillMonster1M, 1000000, Raiser::Kill},
    {"AchivKillMonster5M", &AchivHelper::AchivKillMonster5M, 5000000, Raiser::Kill},
    {"AchivDungeon10", &AchivHelper::AchivDungeon10, 10, Raiser::Dungeon},
    {"AchivDungeon100", &AchivHelper::AchivDungeon100, 100, Raiser::Dungeon},
    {"AchivDungeon500", &AchivHelper::AchivDungeon500, 500, Raiser::Dungeon},
    {"AchivDungeon1000", &AchivHelper::AchivDungeon1000, 1000, Raiser::Dungeon},
    {"AchivDungeon2000", &AchivHelper::AchivDungeon2000, 2000, Raiser::Dungeon},
    {"AchivKillBoss10", &AchivHelper::AchivKillBoss10, 15, Raiser::Boss},
    {"AchivKillBoss1000", &AchivHelper::AchivKillBoss1000, 1000, Raiser::Boss},
    {"AchivKillBoss10K", &AchivHelper::AchivKillBoss10K, 10000, Raiser::Boss},
    {"AchivKillBoss100K", &AchivHelper::AchivKillBoss100K, 100000, Raiser::Boss},
    {"AchivKillBoss1M", &AchivHelper::AchivKillBoss1M, 1000000, Raiser::Boss},
    {"AchivKillBoss2M", &AchivHelper::AchivKillBoss2M, 2000000, Raiser::Boss},
    {"AchivPrestige1", &AchivHelper::AchivPrestige1, 1, Raiser::Prestige},
    {"AchivPrestige5", &AchivHelper::AchivPrestige5, 5, Raiser::Prestige},
    {"AchivPrestige25", &AchivHelper::AchivPrestige25, 25, Raiser::Prestige},
    {"AchivPrestige100", &AchivHelper::AchivPrestige100, 100, Raiser::Prestige},
    {"AchivPrestige300", &AchivHelper::AchivPrestige300, 300, Raiser::Prestige},
    {"AchivHit1000", &AchivHelper::AchivHit1000, 1000, Raiser::Tap},
    {"AchivHit300K", &AchivHelper::AchivHit300K, 300000, Raiser::Tap},
    {"AchivHitCrit1000", &AchivHelper::AchivHitCrit1000, 1000, Raiser::Crit},
    {"AchivHitCrit300K", &AchivHelper::AchivHitCrit300K, 300000, Raiser::Crit},
}};

// A value that is read from the preferences here and not written back. key is where it is stored
// and name is how the field is registered; they differ for SkybopScore, which is loaded into
// AchivSkybopZorbi100.
struct Copy {
    const char* key;
    const char* name;
    int AchivHelper::*field;
};

// In the order of the load, before the counters.
constexpr std::array<Copy, 11> kCopies{{
    {"OreLvL", "OreLvL", &AchivHelper::OreLvL},
    {"WoodLvL", "WoodLvL", &AchivHelper::WoodLvL},
    {"ForgeLvL", "ForgeLvL", &AchivHelper::ForgeLvL},
    {"BarracksLvL", "BarracksLvL", &AchivHelper::BarracksLvL},
    {"SoulLvL", "SoulLvL", &AchivHelper::SoulLvL},
    {"ArcherLvL", "ArcherLvL", &AchivHelper::ArcherLvL},
    {"AcademyLvL", "AcademyLvL", &AchivHelper::AcademyLvL},
    {"MillLvL", "MillLvL", &AchivHelper::MillLvL},
    {"GrunkLvL", "GrunkLvL", &AchivHelper::GrunkLvL},
    {"LighthouseLvL", "LighthouseLvL", &AchivHelper::LighthouseLvL},
    {"SkybopScore", "AchivSkybopZorbi100", &AchivHelper::AchivSkybopZorbi100},
}};

// Serves as both time arguments of Repeat.
constexpr double kSavePeriod = 25;

}  // namespace

void AchivHelper::Awake() {
    const Prefs& prefs = services().prefs;
    // A key that is missing or holds another type leaves the field at the value it already had.
    for (const Copy& c : kCopies)
        if (auto v = prefs.Int(c.key)) this->*c.field = *v;
    for (const Counter& c : kCounters)
        if (auto v = prefs.Int(c.key)) this->*c.field = *v;
    // Started after both loops, so that a save cannot replace stored counts with fields not yet
    // loaded.
    SaveInventorya();
}

void AchivHelper::SaveInventorya() {
    Repeat(kSavePeriod, kSavePeriod, [this] {
        SaveAchiv();
        services().log.Write("SavedAchiv");
    });
}

void AchivHelper::SaveAchiv() {
    Prefs& prefs = services().prefs;
    // Writes all counters, changed or not, so a key deleted by ForgetUnfinishedDungeons comes back
    // with the value 0.
    for (const Counter& c : kCounters) prefs.SetInt(c.key, this->*c.field);
}

namespace {
// Adds one to each counter of the event that is below its cap. On the 101st kill from zero,
// AchivKillMonster100 stays at 100 while AchivKillMonster1000 goes from 100 to 101. The cap comes
// from the table and not from the name: AchivKillBoss10 runs to 15. A loaded value above its cap
// is left as it is.
void Raise(AchivHelper& a, Raiser by) {
    for (const Counter& c : kCounters)
        if (c.by == by && a.*c.field < c.cap) ++(a.*c.field);
}
}  // namespace

void AchivHelper::CountTap(bool crit) {
    Raise(*this, Raiser::Tap);
    // A critical tap counts twice over, once as a tap and once as a critical hit.
    if (crit) Raise(*this, Raiser::Crit);
}

void AchivHelper::CountKill() { Raise(*this, Raiser::Kill); }

// One boss kill also counts as one dungeon. It does not raise the kill counters, which move
// through CountKill alone.
void AchivHelper::CountBossKill() {
    Raise(*this, Raiser::Boss);
    Raise(*this, Raiser::Dungeon);
}

void AchivHelper::CountPrestige() {
    Prefs& prefs = services().prefs;
    Raise(*this, Raiser::Prestige);
    // Stores the raised counts right away instead of leaving them to the repeating save; the other
    // counters still wait for it.
    for (const Counter& c : kCounters)
        if (c.by == Raiser::Prestige) prefs.SetInt(c.key, this->*c.field);
}

// Finished counters keep their cap and the rest start over. After 150 dungeons, AchivDungeon10 and
// AchivDungeon100 stay at 10 and 100, while the three larger ones drop from 150 to 0.
void AchivHelper::ForgetUnfinishedDungeons() {
    Prefs& prefs = services().prefs;
    for (const Counter& c : kCounters)
        if (c.by == Raiser::Dungeon && this->*c.field < c.cap) {
            // Key and field must go together: with the field left alone, the next SaveAchiv would
            // write the old count back.
            prefs.DeleteKey(c.key);
            this->*c.field = 0;
        }
}

void AchivHelper::Describe(TypeBuilder<AchivHelper>& t) {
    for (const Counter& c : kCounters) t.field(c.key, c.field);
    // Registered under name rather than key, so the last entry appears as AchivSkybopZorbi100.
    for (const Copy& c : kCopies) t.field(c.name, c.field);
    t.method("SaveAchiv", &AchivHelper::SaveAchiv);
}

TD_REGISTER(AchivHelper);

}  // namespace td
