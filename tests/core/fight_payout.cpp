// The kill pay-out: tenfold gold, the drop tables, first-attempt boss rewards and counters,
// the once-only rewards, the flags handed on, the tutorial steps, the coin.
#include "fight_fixture.h"

#include "core/DropTables.h"

namespace td::fight {
namespace {

// A soul is not one of the resources, so its row must be told apart before the resource index is
// used.
std::string DropName(const DropRow& row) {
    return row.what.soul ? "Soul" : InvHelper::Resources()[static_cast<int>(row.what.resource)].key;
}

// Runs a drop table with scripted draws and returns the names in table order. The draws are taken
// in the order given, and a row whose stage test fails takes none, so the list must hold one draw
// for each row that passes.
std::vector<std::string> Rolled(std::span<const DropRow> table, DropFactors f, std::vector<int> draws) {
    Random random(1);
    for (int d : draws) random.PushInts({d});
    std::vector<std::string> got;
    RollDrops(table, f, random, [&](const DropRow& row) { got.push_back(DropName(row)); });
    return got;
}

using Names = std::vector<std::string>;

TEST(DropTablesTest, StageThresholds) {
    struct Case { const char* table; double stage; float archer; Names drops; };
    // The limits are strict: 30 gives nothing from the boss table and 31 gives wood and ore. The
    // archer factor raises them in proportion, so with factor 2 the boss's soul needs a stage
    // above 140: 71 fails and 141 passes.
    const Case cases[] = {
        {"greedy", 1, 1, {}},
        {"greedy", 2, 1, {"Wood", "Ore"}},
        {"greedy", 31, 1, {"Wood", "Ore", "Iron"}},
        {"greedy", 71, 1, {"Wood", "Ore", "Iron", "Soul"}},
        {"greedy", 141, 1, {"Wood", "Ore", "Iron", "Soul", "SpiritOre", "Mercury", "Sulfur"}},
        {"greedy", 1001, 1, {"Wood", "Ore", "Iron", "Soul", "SpiritOre", "Mercury", "Sulfur", "MindStone",
                             "PowerStone", "ZorbiEssence"}},
        {"greedy", 2, 3, {"Wood", "Ore"}},  // the first two rows are not scaled by the archer factor
        {"boss", 30, 1, {}},
        {"boss", 31, 1, {"Wood", "Ore"}},
        {"boss", 70, 1, {"Wood", "Ore", "Iron"}},
        {"boss", 71, 1, {"Soul", "Wood", "Ore", "Iron"}},
        {"boss", 501, 1, {"Soul", "Wood", "Ore", "Iron", "SpiritOre", "Mercury", "Sulfur", "MindStone", "PowerStone"}},
        {"boss", 1000, 1, {"Soul", "Wood", "Ore", "Iron", "SpiritOre", "Mercury", "Sulfur", "MindStone", "PowerStone"}},
        {"boss", 1001, 1, {"Soul", "Wood", "Ore", "Iron", "SpiritOre", "Mercury", "Sulfur", "MindStone", "PowerStone",
                           "ZorbiEssence"}},
        {"boss", 71, 2, {"Wood", "Ore"}},
        {"boss", 141, 2, {"Soul", "Wood", "Ore", "Iron"}},
        {"raid", 31, 1, {"Wood", "Ore"}},
        {"raid", 51, 1, {"Wood", "Ore", "Iron"}},
        {"raid", 71, 1, {"Wood", "Ore", "Iron"}},  // raids never drop souls
    };
    for (const Case& c : cases) {
        std::string t = c.table;
        auto table = t == "greedy" ? GreedyDrops() : t == "boss" ? BossDrops() : RaidDrops();
        // Farmer and greedy stay at 1 so that only the stage and the archer factor decide. Twelve
        // zeros cover the longest result, which has ten drops.
        DropFactors f{c.stage, c.archer, 1, 1};
        // A draw of 0 drops whenever the row's stage test passes.
        EXPECT_EQ(Rolled(table, f, std::vector<int>(12, 0)), c.drops) << t << " stage " << c.stage << " archer " << c.archer;
    }
}

TEST(DropTablesTest, ChanceAgainstTheDraw) {
    // A row drops when its draw is below its chance. A farmer factor of 2 lifts 20 to 40, so 39
    // drops and 40 does not. J at 0.5 cuts 50 to 25, so 24 drops and 25 does not.
    struct Case { const char* what; std::span<const DropRow> table; double farmer, greedy; int draw; bool drops; };
    // Stage 71: the boss table's first row is the soul at chance 20 x F; the greedy table's
    // fourth is the soul at 50 x F x J.
    const Case cases[] = {
        {"boss soul", BossDrops(), 1, 1, 19, true},
        {"boss soul", BossDrops(), 1, 1, 20, false},
        {"boss soul farmer 2", BossDrops(), 2, 1, 39, true},
        {"boss soul farmer 2", BossDrops(), 2, 1, 40, false},
        {"greedy soul", GreedyDrops(), 1, 1, 49, true},
        {"greedy soul", GreedyDrops(), 1, 1, 50, false},
        {"greedy soul J 0.5", GreedyDrops(), 1, 0.5, 24, true},
        {"greedy soul J 0.5", GreedyDrops(), 1, 0.5, 25, false},
    };
    for (const Case& c : cases) {
        // A span has no name to ask for, so the table is recognised by the address of its first
        // row.
        const bool greedy = c.table.data() == GreedyDrops().data();
        // Draws for the rows before the soul row fail (99); the soul row gets c.draw.
        std::vector<int> draws = greedy ? std::vector<int>{99, 99, 99, c.draw} : std::vector<int>{c.draw};
        // Pads the list with 99 so that no row after the soul falls back on the generator's own
        // numbers.
        draws.resize(12, 99);
        Names got = Rolled(c.table, DropFactors{71, 1, c.farmer, c.greedy}, draws);
        // Only the soul is looked for, because wood and ore at chance 100 drop from a greedy
        // monster even on 99.
        const bool soul = std::find(got.begin(), got.end(), "Soul") != got.end();
        EXPECT_EQ(soul, c.drops) << c.what << " draw " << c.draw;
    }
}

TEST(DropTablesTest, WoodAndOreAlwaysDropFromAGreedyMonsterAtChanceOneHundred) {
    // 99 is still below 100. Two draws are enough, since no other row passes its stage test at
    // stage 2.
    EXPECT_EQ(Rolled(GreedyDrops(), DropFactors{2, 1, 1, 1}, {99, 99}), (Names{"Wood", "Ore"}));
}

class PayoutTest : public FightTest {};

TEST_F(PayoutTest, TenfoldGoldByTheRoll) {
    Load();
    struct Case { double chance; int roll; double gold; bool sound; };
    // Gold is tenfold when the roll is below the chance, so 5 passes against 6 but 6 does not, and
    // a chance of 1 already fails on a roll of 1.
    for (const Case& c : {Case{1, 1, 3, false}, Case{6, 5, 30, true}, Case{6, 6, 3, false}, Case{6, 1, 30, true}}) {
        hub().x10GoldChance = c.chance;
        hub().PlayerGold = 0;
        // Fetched anew in each round, because the kill in the round before replaced the monster.
        HealthHelper& m = *Monster();
        m.Gold = 3;
        auto* sound = world->Find("x10GoldSound")->GetComponent<AudioSource>();
        // The same audio source serves all cases, so the count is compared with its value before
        // the kill.
        const int plays = sound->playCount();
        KillWith(m, c.roll);
        EXPECT_DOUBLE_EQ(hub().PlayerGold, c.gold) << "chance " << c.chance << " roll " << c.roll;
        EXPECT_EQ(sound->playCount(), plays + (c.sound ? 1 : 0));
        Wait(1.1);  // a source still playing would not start again
    }
}

TEST_F(PayoutTest, FlagsReachTheNextMonster) {
    Load();
    HealthHelper& m = *Monster();
    m.SuperHiddenBal = 0;
    // The dying monster hands its own flag to the hub, and the next set-up reads it there. A roll
    // of 500 is far above the tenfold chance, so the pay-out stays plain here and in the tests
    // below.
    KillWith(m, 500);
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10) << "unscaled without the flag";
    // A decoy: if this value survived until the spawn, the next monster would have 40 health.
    hub().Multiplier = 4;
    Monster()->SuperHiddenBal = 1;
    KillWith(*Monster(), 500);
    // TakeGold derives the multiplier of the stage (1) again before the spawn.
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10 * GameHelper::StageMultiplier(1));
    EXPECT_EQ(hub().PlayerSuperHiddenBal, 0);
}

TEST_F(PayoutTest, KillCountersAndTheCoin) {
    Load();
    achiv().AchivKillMonster100 = 99;
    KillWith(*Monster(), 500);
    KillWith(*Monster(), 500);
    // The first kill takes 99 to 100 and the second must not push it further, while the 5M counter
    // takes both kills.
    EXPECT_EQ(achiv().AchivKillMonster100, 100);
    EXPECT_EQ(achiv().AchivKillMonster5M, 2);
    EXPECT_EQ(achiv().AchivKillBoss10, 0);

    // Stops the test if no coins appeared, since the later count of zero would then prove nothing.
    ASSERT_EQ(Count("Coin"), 2);
    // The target is about 4.5 units away at 5 units per second.
    Wait(1.2);
    // 4.5 units at 5 per second take 0.9 s, so 1.2 s leaves some margin.
    EXPECT_EQ(Count("Coin"), 0);
}

class BossPayoutTest : public FightTest {
protected:
    // Spawns the stage's boss (first attempt) at the given stage.
    HealthHelper& FirstAttemptBoss(double stage) {
        // The old monster goes first so that the boss is the one left to fetch. Count,
        // BossSpawnCount and the flag must be set before Spawn, which chooses the boss and sets it
        // up from them. The two draws are the boss index and its crit roll.
        GameHelper& gh = hub();
        world->Destroy(&Monster()->gameObject());
        gh.Count = stage;
        gh.BossSpawnCount = gh.BossSpawn;
        gh.PlayerSuperHiddenBal = 1;
        return Spawn({0, 50});
    }
    // The boss after a lost fight, retried.
    HealthHelper& RetriedBoss(double stage) {
        HealthHelper& boss = FirstAttemptBoss(stage);
        ts.random.PushInts({0, 50});  // the endless monster's index and crit roll
        // Losing the fight removes the boss and brings in an endless monster, which takes the two
        // draws queued above. StartPending then runs its set-up.
        hub().BossFail();
        world->StartPending();
        EXPECT_TRUE(boss.gameObject().destroyed());
        // One draw is enough for the retry, against two at the first attempt: the boss comes back
        // without an index roll, and only its crit roll is left.
        ts.random.PushInts({50});
        hub().BossAttempt();
        world->StartPending();
        // The boss is looked for by kind, because its place in the list of monsters is not fixed.
        for (HealthHelper* m : Monsters())
            if (m->IsBoss()) return *m;
        ADD_FAILURE() << "no retried boss";
        return *Monsters().back();
    }
};

TEST_F(BossPayoutTest, FirstAttemptPaysDropsAndBossCounters) {
    Load();
    HealthHelper& boss = FirstAttemptBoss(71);
    // Boss drops at stage 71: soul, wood, ore, iron are tested; all succeed.
    KillWith(boss, 500, {0, 0, 0, 0});
    EXPECT_DOUBLE_EQ(inv().PlayerSoul, 1);
    EXPECT_EQ(prefs().Float("PlayerSoul"), 1.0f) << "souls are written at once";
    EXPECT_EQ(inv().Wood, 1);
    EXPECT_EQ(inv().Ore, 1);
    EXPECT_EQ(inv().Iron, 1);
    EXPECT_EQ(prefs().Float("Iron"), 1.0f);
    EXPECT_EQ(achiv().AchivKillBoss10, 1);
    EXPECT_EQ(achiv().AchivDungeon10, 1);
    EXPECT_EQ(achiv().AchivKillMonster100, 1);
    // The stage advances by one, from 71 to 72. The retry test expects the same, so only drops and
    // boss counters depend on the attempt.
    EXPECT_EQ(hub().Count, 72);
}

TEST_F(BossPayoutTest, RetriedBossAdvancesWithoutDropsOrCounters) {
    Load();
    HealthHelper& boss = RetriedBoss(71);
    // A plain monster comes next: no boss draws are made.
    KillWith(boss, 500);
    EXPECT_EQ(inv().PlayerSoul, 0);
    EXPECT_EQ(inv().Wood, 0);
    EXPECT_EQ(achiv().AchivKillBoss10, 0);
    // The general kill counter takes a retried boss too.
    EXPECT_EQ(achiv().AchivKillMonster100, 1);
    EXPECT_EQ(hub().Count, 72);
}

TEST_F(BossPayoutTest, RaidMonstersRollTheRaidTable) {
    Load();
    world->Destroy(&Monster()->gameObject());
    // Must be set before Spawn, which then takes a raid template with one index draw and no unique
    // roll.
    hub().RaidActive = 1;
    hub().Count = 51;
    HealthHelper& raider = Spawn({0, 50});
    EXPECT_EQ(raider.gameObject().tag, "RaidMob");
    // Raid: the spawn draws one index; wood, ore and iron pass their stage tests.
    for (int d : {50, 500, 0, 0, 0, 0, 50}) ts.random.PushInts({d});
    // In order, the draws are 50 for the crit, 500 for the gold, three zeros for wood, ore and
    // iron, 0 for the next raider's index and 50 for its crit roll. An extra or missing draw would
    // shift all that follow.
    Kill(raider);
    EXPECT_EQ(inv().Wood, 1);
    EXPECT_EQ(inv().Ore, 1);
    EXPECT_EQ(inv().Iron, 1);
    EXPECT_EQ(achiv().AchivKillBoss10, 0);
}

TEST_F(BossPayoutTest, GreedyMonsterDropsWoodAndOreFromStageTwo) {
    Load();
    hub().Count = 2;
    HealthHelper& imp = SpawnTemplate("Rare2");
    world->Destroy(&Monster()->gameObject());
    // This flag marks the monster as greedy. A template without it would not roll the greedy table
    // and the test would check nothing.
    ASSERT_EQ(imp.jadnich, 1);
    hub().MonstersPrefabs = {world->FindTemplate("Mob")};
    KillWith(imp, 500, {99, 99});
    EXPECT_EQ(inv().Wood, 1);
    EXPECT_EQ(inv().Ore, 1);
}

TEST_F(BossPayoutTest, OnceOnlyRewardsByStage) {
    struct Case {
        double stage;
        const char* flag;
        std::vector<std::string> shown;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {19, "FirstBossLoot", {"BackCursor", "BackBlockCursor"}, {"TutorialMid"}},
        {25, "FirstSoulLoot", {"SoulsCursor", "SoulsBlockCursor"}, {"TutorialEnd"}},
        {27, "Ocenka", {"OcenPanel"}, {}},
        {29, "FirstShop", {"ShopCursor"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Preferences outlive the world, so they are cleared before the new one loads. Otherwise
        // flags and panels saved by an earlier case would carry over into this one.
        ts.prefsPtr->DeleteAll();
        ts.analytics.events.clear();
        world = std::make_unique<World>(ts.services);
        Load();
        HealthHelper& boss = FirstAttemptBoss(c.stage);
        // No drop draws are passed, because the boss table gives nothing up to stage 30 and these
        // stages all lie below it.
        KillWith(boss, 500);
        EXPECT_TRUE(prefs().HasKey(c.flag));
        for (const std::string& name : c.shown) EXPECT_TRUE(Shown(name)) << name;
        EXPECT_EQ(ts.analytics.events, c.events);
    }
}

TEST_F(BossPayoutTest, StageNineteenAndTwentyFiveRewards) {
    Load();
    KillWith(FirstAttemptBoss(19), 500);
    EXPECT_EQ(inv().Wood, 20);
    EXPECT_EQ(prefs().GetString("CityCursorTutorial"), "1");
    EXPECT_EQ(prefs().GetString("BackPanel"), "1");

    // Doubles the soul reward: 20 here, against the 10 paid in the retry test below, which leaves
    // this value alone.
    hub().gloomcore = 2;
    // Switched off by hand so that the check after the kill shows that the reward turned it on.
    world->Find("Arts")->GetComponent<Button>()->interactable = false;
    KillWith(FirstAttemptBoss(25), 500);
    EXPECT_DOUBLE_EQ(inv().PlayerSoul, 20);
    EXPECT_TRUE(world->Find("Arts")->GetComponent<Button>()->interactable);
    EXPECT_EQ(prefs().GetString("SoulPanel"), "1");

    // Never twice.
    KillWith(FirstAttemptBoss(25), 500);
    // The saved flag blocks the second payment, and the event list below confirms that nothing was
    // reported twice.
    EXPECT_DOUBLE_EQ(inv().PlayerSoul, 20);
    EXPECT_EQ(ts.analytics.events, (std::vector<std::string>{"TutorialMid", "TutorialEnd"}));
}

TEST_F(BossPayoutTest, OnceOnlyRewardIsPaidOnARetry) {
    Load();
    KillWith(RetriedBoss(25), 500);
    EXPECT_DOUBLE_EQ(inv().PlayerSoul, 10);
    EXPECT_TRUE(prefs().HasKey("FirstSoulLoot"));
    EXPECT_EQ(achiv().AchivKillBoss10, 0) << "counters stay first-attempt only";
}

TEST_F(BossPayoutTest, BossBeatenInTimeIsNotLostInItsDeathWait) {
    Load();
    HealthHelper& boss = FirstAttemptBoss(5);
    // Little more than one frame at 60 per second, so the time would run out between the deadly
    // hit and the pay-out. The fight must already count as won by then: no failure is recorded and
    // the stage moves from 5 to 6.
    hub().timer = 0.02;
    KillWith(boss, 500);
    EXPECT_EQ(hub().BossFailCheck, 0);
    EXPECT_EQ(hub().BossFailCount, 0);
    EXPECT_EQ(hub().Count, 6);
}

class TutorialStepTest : public FightTest {};

TEST_F(TutorialStepTest, TapCursorLeavesAtTheFirstDeath) {
    Load();
    EXPECT_TRUE(Shown("TapCursor"));
    KillWith(*Monster(), 500);
    EXPECT_FALSE(Shown("TapCursor"));
    EXPECT_EQ(prefs().GetString("FirstTapOff"), "1");
}

TEST_F(TutorialStepTest, GoldStepsAtFiftyAndOneHundredFifty) {
    Load();
    Monster()->Gold = 50;
    KillWith(*Monster(), 500);
    EXPECT_FALSE(Shown("UpCursor")) << "50 is not above 50";
    // Brings the total to 50.5, the first amount above the limit. The comparison is strict, so
    // exactly 50 showed nothing.
    Monster()->Gold = 0.5;
    KillWith(*Monster(), 500);
    EXPECT_TRUE(Shown("UpCursor"));
    EXPECT_TRUE(Shown("UpBlockCursor"));
    EXPECT_FALSE(hub().TutorBool);

    // The artifact step also waits for the first upgrade, which is entered here by hand. The next
    // 100 gold then brings the total to 150.5, just above 150.
    prefs().SetString("FirstUp", "1");
    Monster()->Gold = 100;
    KillWith(*Monster(), 500);
    EXPECT_TRUE(Shown("ArtCursor"));
    EXPECT_TRUE(Shown("ArtBlockCursor"));
    EXPECT_EQ(prefs().GetString("FirstArt"), "1");
}

}  // namespace
}  // namespace td::fight
