// Spawning, the stage flow around the boss, stage multiplier, backgrounds and the damage formula.
#include "spine_fixture.h"

#include "core/HeroHelper.h"
#include "shared/Format.h"
#include "upgrades/UpgradeRow.h"

#include <cmath>

namespace td::spine {
namespace {

// Accepts null, so it can be called on Monster() directly when nothing is alive.
bool IsBoss(HealthHelper* m) { return m && m->gameObject().tag == "miniBoss"; }

// Plays the stage through real kills instead of setting the counters.
class BossFlowTest : public SpineTest {
protected:
    // Kills monsters until the boss is the live monster.
    void ReachBoss() {
        // A fresh stage needs ten kills; the limit of 20 ends the loop if no boss comes. A failed
        // assertion in a helper leaves only the helper, and the test goes on after it.
        for (int i = 0; i < 20 && !IsBoss(Monster()); ++i) Kill();
        ASSERT_TRUE(IsBoss(Monster()));
    }
};

TEST_F(BossFlowTest, TenMonstersThenTheBossWithItsTimer) {
    LoadHub();
    GameHelper& gh = hub();
    gh.timerArtifactBonus = 5;
    for (int kills = 0; kills < 10; ++kills) {
        // The monster spawned at load is the first of the ten, so the tenth kill brings the boss.
        ASSERT_FALSE(IsBoss(Monster())) << kills;
        Kill();
    }
    ASSERT_TRUE(IsBoss(Monster()));
    EXPECT_EQ(TextOf("CurrentMobsTillBoss"), "10");
    // The boss is counted too: ten monsters plus one gives 11, while the label stays at 10.
    EXPECT_EQ(gh.BossSpawnCount, 11);
    EXPECT_TRUE(Shown("BossPanel"));
    EXPECT_FALSE(Shown("BossCounter"));
    EXPECT_EQ(gh.timerswitcher, 1);
    // 30 seconds plus the artifact bonus of 5. The tolerance covers the frames that ran while the
    // last monster died.
    EXPECT_NEAR(gh.timer, 35, 0.2);
    Wait(1);
    EXPECT_NEAR(gh.timer, 34, 0.2);
    EXPECT_EQ(TextOf("timertext"), Pattern(gh.timer, "#.#"));
}

TEST_F(BossFlowTest, TimeoutLeavesEndlessMonstersUntilARetry) {
    LoadHub();
    GameHelper& gh = hub();
    ReachBoss();
    // Just past the 30 second limit, so the fight is lost and a plain monster takes the boss's
    // place.
    Wait(30.1);
    EXPECT_EQ(gh.BossFailCount, 1);
    EXPECT_EQ(gh.BossFailCheck, 1);
    EXPECT_TRUE(Shown("BossFailPanel"));
    EXPECT_FALSE(Shown("BossPanel"));
    EXPECT_TRUE(world->FindWithTag("miniBoss").empty());
    ASSERT_EQ(world->FindWithTag("Monster").size(), 1u);
    // Fifteen kills exceed the ten that normally bring a boss. After a lost fight neither a boss
    // nor a new stage may follow from kills alone.
    for (int i = 0; i < 15; ++i) {
        ASSERT_FALSE(IsBoss(Monster()));
        Kill();
    }
    EXPECT_EQ(gh.Count, 1);

    // The retry replaces the live monster with the boss and restarts the timer at the full 30
    // seconds.
    gh.BossAttempt();
    Frames(1);
    EXPECT_TRUE(IsBoss(Monster()));
    EXPECT_TRUE(world->FindWithTag("Monster").empty());
    EXPECT_FALSE(Shown("BossFailPanel"));
    EXPECT_TRUE(Shown("BossPanel"));
    EXPECT_NEAR(gh.timer, 30, 0.1);
    Kill();
    EXPECT_EQ(gh.Count, 2);
    // The new stage has already spawned and counted its first monster, so the count is 1, not 0.
    EXPECT_EQ(gh.BossSpawnCount, 1);
    EXPECT_TRUE(Shown("BossCounter"));
    EXPECT_FALSE(Shown("BossPanel"));
    EXPECT_EQ(prefs().GetFloat("Count"), 2);
}

// At stage 75 a boss on its first attempt always drops souls with a large farmer bonus; the
// same boss beaten on a retry advances the stage without drops.
TEST_F(BossFlowTest, RetryAdvancesWithoutDrops) {
    for (bool retry : {false, true}) {
        SCOPED_TRACE(retry ? "retry" : "first attempt");
        // The pass before this one left stage 76 and perhaps souls in the store, so store and
        // world both start over.
        prefs().DeleteAll();
        prefs().SetFloat("Count", 75);
        world = std::make_unique<World>(ts.services);
        LoadHub();
        GameHelper& gh = hub();
        gh.farmerbonus = 10;
        ReachBoss();
        if (retry) {
            // Losing the first fight is what turns the next attempt into a retry.
            Wait(30.1);
            gh.BossAttempt();
            Frames(1);
        }
        Kill();
        EXPECT_EQ(gh.Count, 76);
        EXPECT_EQ(inv().PlayerSoul > 0, !retry);
    }
}

TEST_F(BossFlowTest, ABossWhoseDeathStartedIsNotLost) {
    LoadHub();
    GameHelper& gh = hub();
    ReachBoss();
    // 0.01 s is less than one frame of 1/60 s, so the timer runs out on the very next frame. The
    // hit lands first, and a death that has begun must win over the timeout.
    gh.timer = 0.01;
    Monster()->GetHit(1e300);
    Wait(0.1);
    EXPECT_EQ(gh.BossFailCount, 0);
    EXPECT_EQ(gh.Count, 2);
}

// With ZorberActive at 1 a draw decides the step: 0 and 1 advance ten stages (100 to 110), 2
// advances one (100 to 101). The stored stage is cut to 3000.
TEST_F(SpineTest, StageAdvanceCapsAtThreeThousand) {
    LoadHub();
    GameHelper& gh = hub();
    struct Case { double from; double zorber; int draw; double saved; int64_t reported; };
    const Case cases[] = {
        {3000, 0, 50, 3000, 3001},
        {2995, 1, 0, 3000, 3005},  // the report sees the stage before the cap
        {100, 1, 1, 110, 110},
        {100, 1, 2, 101, 101},
    };
    for (const Case& c : cases) {
        // With the last reported stage back at 0 each case sends a report; otherwise the lower
        // stages at the end of the table would not count as a new best.
        inv().RarevExploredCount = 0;
        ts.games.scores.clear();
        gh.Count = c.from;
        gh.ZorberActive = c.zorber;
        // The draw is queued only when the hub will use it. A leftover number would be taken by a
        // later draw.
        if (c.zorber == 1) ts.random.PushInts({c.draw});
        gh.StageAdvance();
        EXPECT_EQ(gh.Count, c.saved) << c.from;
        EXPECT_EQ(prefs().GetFloat("Count"), c.saved);
        ASSERT_EQ(ts.games.scores.size(), 1u);
        EXPECT_EQ(ts.games.scores[0].score, c.reported);
    }
}

TEST_F(SpineTest, BackgroundChangesEveryTenthStage) {
    LoadHub();
    GameHelper& gh = hub();
    // Returns zero-based indexes while the objects are named from BG1, so {3} means BG4. Returning
    // the whole list also catches two backgrounds shown at once.
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 5; ++i)
            if (Shown("BG" + std::to_string(i + 1))) on.push_back(i);
        return on;
    };
    // Going from 8 to 9 keeps the background, 9 to 10 changes it, and 10 to 11 keeps the new one.
    gh.Count = 8;
    gh.StageAdvance();
    EXPECT_EQ(shown(), std::vector<int>{0});
    ts.random.PushInts({0, 3});  // a draw equal to the last choice is drawn again
    gh.StageAdvance();
    EXPECT_EQ(gh.Count, 10);
    EXPECT_EQ(shown(), std::vector<int>{3});
    EXPECT_EQ(gh.def, 3);
    gh.StageAdvance();
    EXPECT_EQ(shown(), std::vector<int>{3});
}

// The values run from about 1 to 10^200, so the check uses the ratio to the expected value: an
// error of 0.001 means one part in a thousand at every size. The function is static and needs no
// world.
TEST(StageMultiplier, FollowsTheTwoCurves) {
    struct Case { double stage, value; };
    for (Case c : {Case{1, 1.55}, Case{10, 80.04}, Case{139, 2.858e26}, Case{140, 5.094e26}, Case{3000, 2.009e200}})
        EXPECT_NEAR(GameHelper::StageMultiplier(c.stage) / c.value, 1, 1e-3) << c.stage;
}

// The multiplier is held by the hub and renewed at a kill, after the next monster has been sized.
// So the monster that follows the boss still has the old stage's health, and the one after it has
// the new.
TEST_F(SpineTest, MultiplierCatchesUpAtTheNextKill) {
    prefs().SetFloat("Count", 9);
    LoadHub();
    GameHelper& gh = hub();
    gh.BossSpawnCount = 10;  // the live monster is the stage's last
    Kill();                   // the boss comes
    ASSERT_TRUE(IsBoss(Monster()));
    Kill();
    // The first monster of stage 10 is sized with stage 9's multiplier.
    EXPECT_EQ(gh.Count, 10);
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10 * GameHelper::StageMultiplier(9));
    Kill();
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10 * GameHelper::StageMultiplier(10));
}

// Among plain monsters the count is only limited to the new total: 9 becomes 8 when the total
// drops to 8, and 3 stays 3. During a boss fight or after a lost one the count moves with the
// total (11 - 2 = 9, 13 + 2 = 15), so it stays past the boss mark and no second boss is due.
TEST_F(SpineTest, ChangeBossSpawnKeepsTheBossState) {
    LoadHub();
    GameHelper& gh = hub();
    struct Case {
        const char* state;
        double count;
        float fight, lost;
        double delta, spawnAfter, countAfter;
    };
    const Case cases[] = {
        {"monsters, count passes the new total", 9, 0, 0, -2, 8, 8},
        {"monsters, count below it", 3, 0, 0, -2, 8, 3},
        {"monsters, raised", 9, 0, 0, 2, 12, 9},
        {"boss fight", 11, 1, 0, -2, 8, 9},
        {"lost fight", 13, 0, 1, 2, 12, 15},
    };
    for (const Case& c : cases) {
        gh.BossSpawn = 10;
        gh.BossSpawnCount = c.count;
        gh.BossRaidCheck = c.fight;
        gh.BossFailCheck = c.lost;
        gh.ChangeBossSpawn(c.delta);
        EXPECT_EQ(gh.BossSpawn, c.spawnAfter) << c.state;
        EXPECT_EQ(gh.BossSpawnCount, c.countAfter) << c.state;
        EXPECT_EQ(TextOf("MaxMobsTillBoss"), Pattern(c.spawnAfter, "#")) << c.state;
    }
}

TEST_F(SpineTest, LoweredBossSpawnBringsTheBossEarlier) {
    LoadHub();
    GameHelper& gh = hub();
    // Nine counted monsters become eight with the lowered total, so the live monster is now the
    // last one and its death brings the boss, counted as the ninth.
    gh.BossSpawnCount = 9;
    gh.ChangeBossSpawn(-2);
    Kill();
    EXPECT_TRUE(IsBoss(Monster()));
    EXPECT_EQ(gh.BossSpawnCount, 9);
    EXPECT_TRUE(Shown("BossPanel"));
}

// A roll below 2 + uniqspawnchance gives a unique monster: 0 and 1 without a bonus, up to 4 with a
// bonus of 3. The cases sit on both sides of each limit. The templates carry only names and tags
// because the test counts by tag.
TEST_F(SpineTest, SpawnPicksUniqueMonstersOnLowRolls) {
    LoadJson(R"({
      "templates": [ { "name": "Plain", "tag": "Monster" }, { "name": "Unique", "tag": "Uniq" },
                     { "name": "Chief", "tag": "miniBoss" } ],
      "objects": [ { "name": "GameHelper", "components": [ { "type": "GameHelper",
        "MonstersPrefabs": ["Plain"], "UniqPrefabs": ["Unique", "Unique"], "BossPrefabs": ["Chief"] } ] } ] })");
    GameHelper& gh = hub();
    struct Case { int roll; double chance; const char* tag; };
    for (Case c : {Case{0, 0, "Uniq"}, Case{1, 0, "Uniq"}, Case{2, 0, "Monster"}, Case{99, 0, "Monster"},
                   Case{4, 3, "Uniq"}, Case{5, 3, "Monster"}}) {
        // Clears the spawns of the load and of earlier cases, so that the count of one below
        // belongs to this call.
        for (const char* tag : {"Monster", "Uniq"})
            for (GameObject* o : world->FindWithTag(tag)) world->Destroy(o);
        gh.uniqspawnchance = c.chance;
        // The first number is the roll under test; the 0 serves a choice of prefab that may follow
        // it.
        ts.random.PushInts({c.roll, 0});
        gh.SpawnMonster();
        EXPECT_EQ(world->FindWithTag(c.tag).size(), 1u) << c.roll << " " << c.chance;
    }
    // A count equal to the total means that the monsters of the stage are used up, so the next
    // spawn is the boss and no roll is set for it.
    gh.BossSpawnCount = gh.BossSpawn;
    gh.SpawnMonster();
    EXPECT_EQ(world->FindWithTag("miniBoss").size(), 1u);
    EXPECT_EQ(gh.BossRaidCheck, 1);
}

// A small scene with the hub, a hero, the tap row and three of the item rows. If an assertion in
// SetUp fails, GoogleTest skips the test body, so the tests can use gh and hero without checking
// them.
class DamageFormulaTest : public SpineTest {
protected:
    void SetUp() override {
        LoadJson(R"({ "objects": [
          { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] },
          { "name": "Hero", "components": [ { "type": "HeroHelper", "BaseAttackSpeed": 100 } ] },
          { "name": "UpButtonHelper", "components": [ { "type": "UpButtonHelper", "ProggressBarMax": 10 } ] },
          { "name": "UpButtonItem 1", "components": [ { "type": "UpButtonItems", "ProggressBarMax": 10 } ] },
          { "name": "UpButtonItem 2", "components": [ { "type": "UpButtonItems", "ProggressBarMax": 10 } ] },
          { "name": "UpButtonItem 3", "components": [ { "type": "UpButtonItems", "ProggressBarMax": 10 } ] },
          { "name": "GameHelper", "components": [ { "type": "GameHelper" } ] } ] })");
        gh = &hub();
        hero = world->FindSingle<HeroHelper>();
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(gh->_upButtonHelper, nullptr);
        for (int i = 0; i < 3; ++i) ASSERT_NE(gh->_upButtonItems[i], nullptr);
    }
    // Writes the damage totals directly, so the formula is tested apart from levels and prices.
    void Rows(double tap, std::array<double, 3> items) {
        gh->_upButtonHelper->TotalDamageOfsingleButton = tap;
        for (int i = 0; i < 3; ++i) gh->_upButtonItems[i]->TotalDamageOfsingleButton = items[i];
    }
    GameHelper* gh = nullptr;
    HeroHelper* hero = nullptr;
};

// When all rows are empty, the tap row and the first item row are raised to 1, and each result is
// 1 + 1 = 2. Had all three items been raised, the hero would get 4.
TEST_F(DamageFormulaTest, RowsAtZeroGiveTwoAndTwo) {
    Rows(0, {0, 0, 0});
    gh->HeroDamageMath();
    EXPECT_EQ(gh->HeroDamage, 2);
    EXPECT_EQ(hero->HeroDamage, 2);
    EXPECT_EQ(gh->_upButtonHelper->TotalDamageOfsingleButton, 1);
    EXPECT_EQ(gh->_upButtonItems[0]->TotalDamageOfsingleButton, 1);
}

// The tap damage takes its share from the hero damage as it was before this call: 2 + 0.5 * 100 =
// 52. The hero is then set to 2, so the second call gives 2 + 0.5 * 2 = 3.
TEST_F(DamageFormulaTest, BroxishLendsHalfTheOldHeroDamage) {
    Rows(0, {0, 0, 0});
    inv().InBroxishKF = 0.5f;
    hero->HeroDamage = 100;
    gh->HeroDamageMath();
    EXPECT_EQ(gh->HeroDamage, 52);
    EXPECT_EQ(hero->HeroDamage, 2);
    gh->HeroDamageMath();  // the new hero damage reaches taps at the next recompute
    EXPECT_EQ(gh->HeroDamage, 3);
}

// The factors multiply the row damage, and the final + 1 is added unscaled. In the second case the
// shared factor is 2 * 1.5 = 3, so taps get 2 * 9 + 1 = 19 and the hero 3 * 18 + 1 = 55. The
// hero's base of 6 is the sum of the item rows.
TEST_F(DamageFormulaTest, FactorsScaleTheRowPartOnly) {
    struct Case {
        double tapArt, heroArt, total, pellamor;
        float realm;
        double tap, hero;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 2, 3 * 2 + 1, 6 * 2 + 1},
        {2, 3, 2, 1.5, 1, 2 * (3 * 3) + 1, 3 * (6 * 3) + 1},
    };
    for (const Case& c : cases) {
        Rows(3, {1, 2, 3});
        gh->TapArtifactDamageMultiplier = c.tapArt;
        gh->HeroArtifactDamageMultiplier = c.heroArt;
        gh->TotalArtifactDamageMultiplier = c.total;
        gh->TotalPellamorKoef = c.pellamor;
        inv().OrbivaleDamageLvl = c.realm;
        gh->HeroDamageMath();
        EXPECT_DOUBLE_EQ(gh->HeroDamage, c.tap);
        EXPECT_DOUBLE_EQ(hero->HeroDamage, c.hero);
    }
}

// The two bonuses are added, then multiplied by the realm factor: 1 * (2 + 1) * 2 = 6. Each
// eligible row receives the full amount, not a share of it.
TEST_F(DamageFormulaTest, ExperienceGoesToTheTapRowAndBoughtRows) {
    gh->_upButtonItems[0]->Leveluped = 1;
    // An item row that was never bought gets nothing. The row at 3 gets the same 6 as the row at
    // 1, so the level does not scale the gain.
    gh->_upButtonItems[1]->Leveluped = 0;
    gh->_upButtonItems[2]->Leveluped = 3;
    gh->profitbonus = 2;
    gh->raidbonus = 1;
    inv().OrbivaleGoldLvl = 2;
    auto total = [](UpgradeRow* r) { return r->TotalExp; };
    // Measured as differences, since the rows may not start at zero experience.
    const double tap0 = total(gh->_upButtonHelper);
    const double r0 = total(gh->_upButtonItems[0]), r1 = total(gh->_upButtonItems[1]),
                 r2 = total(gh->_upButtonItems[2]);
    gh->NachislenieExpi(1);
    EXPECT_DOUBLE_EQ(total(gh->_upButtonHelper) - tap0, 6);
    EXPECT_DOUBLE_EQ(total(gh->_upButtonItems[0]) - r0, 6);
    EXPECT_DOUBLE_EQ(total(gh->_upButtonItems[1]) - r1, 0);
    EXPECT_DOUBLE_EQ(total(gh->_upButtonItems[2]) - r2, 6);
}

}  // namespace
}  // namespace td::spine
