// Achievement counters: loading, caps, the 25 s save, the prestige step.
#include "rewards/AchivHelper.h"

#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <memory>

namespace td {
namespace {

// ts is declared before world because the world is built on its services and must be destroyed
// first.
class AchivTest : public ::testing::Test {
protected:
    TestServices ts;
    std::unique_ptr<World> world = std::make_unique<World>(ts.services);
    std::shared_ptr<const SceneDef> def;

    // Stored values must be in prefs before this call, since the component reads its counters
    // while the scene starts. The returned reference belongs to the world, and def keeps the
    // parsed scene for the length of the test.
    AchivHelper& Load() {
        def = ParseScene(R"({ "objects": [ { "name": "AchivHelper", "components": [ { "type": "AchivHelper" } ] } ] })",
                         "achiv.json");
        world->LoadSceneNow(*def);
        world->StartPending();
        return *world->FindSingle<AchivHelper>();
    }
    void Wait(double seconds) {
        // The small margin keeps rounding in the summed frame times from costing one extra frame.
        const double until = world->time() + seconds - 1e-9;
        while (world->time() < until) world->Frame(1.0 / 60);
    }
};

TEST_F(AchivTest, LoadsCountersAndCopiesMissingOnesAreZero) {
    ts.services.prefs.SetInt("AchivHit1000", 12);
    ts.services.prefs.SetInt("AchivKillBoss10", 15);
    ts.services.prefs.SetInt("LighthouseLvL", 3);
    // This key does not match its field: the value lands in AchivSkybopZorbi100.
    ts.services.prefs.SetInt("SkybopScore", 77);
    ts.services.prefs.SetFloat("OreLvL", 4);  // another type reads as missing
    AchivHelper& a = Load();
    EXPECT_EQ(a.AchivHit1000, 12);
    EXPECT_EQ(a.AchivKillBoss10, 15);
    EXPECT_EQ(a.LighthouseLvL, 3);
    EXPECT_EQ(a.AchivSkybopZorbi100, 77);
    EXPECT_EQ(a.OreLvL, 0);
    EXPECT_EQ(a.AchivPrestige300, 0);
}

TEST_F(AchivTest, CountersStopAtTheirCaps) {
    AchivHelper& a = Load();
    // Each row pairs a counter with the call that raises it. The lambdas capture nothing, so they
    // convert to plain function pointers. Boss kills drive the dungeon counters as well.
    struct Case { int AchivHelper::*field; int cap; void (*raise)(AchivHelper&); };
    auto kill = [](AchivHelper& x) { x.CountKill(); };
    auto boss = [](AchivHelper& x) { x.CountBossKill(); };
    auto tap = [](AchivHelper& x) { x.CountTap(false); };
    auto crit = [](AchivHelper& x) { x.CountTap(true); };
    const Case cases[] = {
        {&AchivHelper::AchivKillMonster100, 100, kill},   {&AchivHelper::AchivKillMonster1000, 1000, kill},
        {&AchivHelper::AchivKillMonster10000, 10000, kill}, {&AchivHelper::AchivKillMonster100K, 100000, kill},
        {&AchivHelper::AchivKillMonster1M, 1000000, kill}, {&AchivHelper::AchivKillMonster5M, 5000000, kill},
        {&AchivHelper::AchivKillBoss10, 15, boss},        {&AchivHelper::AchivKillBoss1000, 1000, boss},
        {&AchivHelper::AchivKillBoss10K, 10000, boss},    {&AchivHelper::AchivKillBoss100K, 100000, boss},
        {&AchivHelper::AchivKillBoss1M, 1000000, boss},   {&AchivHelper::AchivKillBoss2M, 2000000, boss},
        {&AchivHelper::AchivDungeon10, 10, boss},         {&AchivHelper::AchivDungeon100, 100, boss},
        {&AchivHelper::AchivDungeon500, 500, boss},       {&AchivHelper::AchivDungeon1000, 1000, boss},
        {&AchivHelper::AchivDungeon2000, 2000, boss},     {&AchivHelper::AchivHit1000, 1000, tap},
        {&AchivHelper::AchivHit300K, 300000, tap},        {&AchivHelper::AchivHitCrit1000, 1000, crit},
        {&AchivHelper::AchivHitCrit300K, 300000, crit},
    };
    for (const Case& c : cases) {
        // Starting one below the cap makes even the 5000000 row cheap: the first raise reaches the
        // cap and the second must leave it there, as in 14, 15, 15 for AchivKillBoss10. All rows
        // share one helper, and a raise also moves other counters of its kind, so each row sets
        // its own field first.
        a.*c.field = c.cap - 1;
        c.raise(a);
        c.raise(a);
        EXPECT_EQ(a.*c.field, c.cap) << "cap " << c.cap;
    }
}

TEST_F(AchivTest, PlainTapsLeaveTheCritCountersAlone) {
    AchivHelper& a = Load();
    a.CountTap(false);
    // A critical tap is also a tap: the two calls give 2 hits and 1 crit.
    a.CountTap(true);
    EXPECT_EQ(a.AchivHit1000, 2);
    EXPECT_EQ(a.AchivHit300K, 2);
    EXPECT_EQ(a.AchivHitCrit1000, 1);
    EXPECT_EQ(a.AchivKillMonster100, 0);
}

TEST_F(AchivTest, SavesEveryTwentyFiveSeconds) {
    AchivHelper& a = Load();
    a.AchivKillMonster100 = 5;
    a.AchivHitCrit300K = 9;
    // The two waits stop at 24.9 s and 25.1 s, on either side of the save.
    Wait(24.9);
    EXPECT_FALSE(ts.services.prefs.HasKey("AchivKillMonster100"));
    Wait(0.2);
    EXPECT_EQ(ts.services.prefs.Int("AchivKillMonster100"), 5);
    EXPECT_EQ(ts.services.prefs.Int("AchivHitCrit300K"), 9);
    EXPECT_EQ(ts.services.prefs.Int("AchivPrestige300"), 0) << "all 26 are written";
    EXPECT_FALSE(ts.services.prefs.HasKey("OreLvL")) << "copies are never written";
    EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "SavedAchiv"), 1);
    a.AchivKillMonster100 = 6;
    // This ends at about 50.1 s, just past the second save, so the log must hold exactly two
    // entries.
    Wait(25);
    EXPECT_EQ(ts.services.prefs.Int("AchivKillMonster100"), 6);
    EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "SavedAchiv"), 2);
}

TEST_F(AchivTest, PrestigeWritesItsCountersAndRestartsUnfinishedDungeons) {
    AchivHelper& a = Load();
    a.AchivDungeon10 = 10;
    a.AchivDungeon100 = 7;
    // The prestige counters must be in the store at once, with no timed save or SaveAchiv call in
    // between.
    a.CountPrestige();
    EXPECT_EQ(ts.services.prefs.Int("AchivPrestige1"), 1);
    EXPECT_EQ(ts.services.prefs.Int("AchivPrestige300"), 1);
    // Saving first puts the dungeon keys into the store, so a key missing below was removed by the
    // next call. AchivDungeon10 is full at 10 and stays, 7 of 100 is dropped, and so is the
    // untouched AchivDungeon2000.
    a.SaveAchiv();
    a.ForgetUnfinishedDungeons();
    EXPECT_EQ(ts.services.prefs.Int("AchivDungeon10"), 10);
    EXPECT_EQ(a.AchivDungeon10, 10);
    EXPECT_FALSE(ts.services.prefs.HasKey("AchivDungeon100"));
    EXPECT_EQ(a.AchivDungeon100, 0) << "restarted in memory too";
    EXPECT_FALSE(ts.services.prefs.HasKey("AchivDungeon2000"));
}

}  // namespace
}  // namespace td
