// Spawning and the monster's set-up: template choice, scaling, experience, the stage advance
// handed over by a boss, texts; the decorative dragon.
#include "fight_fixture.h"

#include "core/MoveDragon.h"

#include <cmath>

namespace td::fight {
namespace {

class SpawnTest : public FightTest {};

TEST_F(SpawnTest, UniqueMonsterOnRollsZeroAndOne) {
    Load();
    struct Case { int roll; std::string name; };
    for (const Case& c : {Case{0, "Rare1"}, Case{1, "Rare1"}, Case{2, "Mob"}, Case{50, "Mob"}, Case{99, "Mob"}}) {
        // The first draw decides between unique and plain, and the second picks the entry in the
        // chosen list. That is why {1, 1} at the end of the test gives the second unique monster.
        HealthHelper& m = Spawn({c.roll, 0});
        EXPECT_EQ(m.Name, c.name) << "roll " << c.roll;
        world->Destroy(&m.gameObject());
    }
    EXPECT_EQ(Spawn({1, 1}).Name, "Rare2");
}

TEST_F(SpawnTest, UniqueChanceAddsToTheRoll) {
    Load();
    hub().uniqspawnchance = 10;
    HealthHelper& rare = Spawn({11, 0});
    // The highest roll that gives a unique monster moves from 1 to 1 + 10 = 11, so 11 still passes
    // and 12 does not.
    EXPECT_EQ(rare.Name, "Rare1");
    world->Destroy(&rare.gameObject());
    EXPECT_EQ(Spawn({12, 0}).Name, "Mob");
}

TEST_F(SpawnTest, BossWhenTheCountReachesBossSpawn) {
    Load();
    hub().BossSpawnCount = hub().BossSpawn;
    // The set-up counts a monster towards the boss only when this flag is set. Without it
    // BossSpawnCount would stay as it was, as the test of unscaled template values shows.
    hub().PlayerSuperHiddenBal = 1;
    HealthHelper& boss = Spawn({0});  // the boss index; no unique roll is drawn
    EXPECT_EQ(boss.Name, "Boss");
    EXPECT_EQ(boss.gameObject().tag, "miniBoss");
    // Its set-up counts it and starts the 30 s fight.
    EXPECT_EQ(hub().BossSpawnCount, hub().BossSpawn + 1);
    EXPECT_EQ(hub().timerswitcher, 1);
    EXPECT_DOUBLE_EQ(hub().timer, 30);
}

TEST_F(SpawnTest, ScaledHealthAndGold) {
    Load();
    hub().Multiplier = std::pow(1.55, 10);
    hub().PlayerSuperHiddenBal = 1;
    HealthHelper& t = SpawnTemplate("Tough");
    EXPECT_DOUBLE_EQ(t.MaxHealth, 100 * std::pow(1.55, 10));
    EXPECT_DOUBLE_EQ(t.Health, t.MaxHealth);
    // Gold follows the scaled health, not the template's own gold, so it has to be worked out
    // after the multiplier has been applied.
    EXPECT_DOUBLE_EQ(t.Gold, t.MaxHealth / 15);
    // The set-up uses the flag up. A test that wants a second scaled monster must set it again
    // before that spawn.
    EXPECT_EQ(hub().PlayerSuperHiddenBal, 0);
}

TEST_F(SpawnTest, HealthFactorsApplyInTurn) {
    Load();
    // Health x stage multiplier, then x health factor: grouping the factors first differs in
    // the last digit.
    hub().Multiplier = 1.55;
    hub().plenkmult = 1.1;
    hub().PlayerSuperHiddenBal = 1;
    HealthHelper& m = SpawnTemplate("Mob");
    const double base = 10, multiplier = 1.55, factor = 1.1;
    // EXPECT_EQ compares the doubles exactly. EXPECT_DOUBLE_EQ accepts a few units in the last
    // place and would let a changed order of multiplication through.
    EXPECT_EQ(m.MaxHealth, base * multiplier * factor);
    EXPECT_EQ(m.Health, base * multiplier * factor);
}

TEST_F(SpawnTest, WithoutTheScalingFlagTheTemplateValuesStand) {
    Load();
    hub().PlayerSuperHiddenBal = 0;
    const double before = hub().BossSpawnCount;
    HealthHelper& m = Spawn({50, 0});
    EXPECT_DOUBLE_EQ(m.MaxHealth, 10);
    EXPECT_DOUBLE_EQ(m.Gold, 1);
    EXPECT_DOUBLE_EQ(m.Exp, 0);
    // An unscaled monster is also left out of the count that leads up to the boss.
    EXPECT_EQ(hub().BossSpawnCount, before);
}

TEST_F(SpawnTest, GoldFactorsAndLivingGold) {
    Load();
    GameHelper& gh = hub();
    gh.Multiplier = 2;
    gh.Golden_Belt_ArtifactGoldMultiplier = 3;
    gh.GreenShard = 1.5;
    gh.livinggoldbonus = 4;
    gh.PlayerSuperHiddenBal = 1;
    HealthHelper& plain = SpawnTemplate("Mob");
    // Health is 10 x 2 = 20, so gold is 20 / 15 x 3 x 1.5 = 6. livinggoldbonus is already 4 here
    // but must not reach a plain monster.
    EXPECT_DOUBLE_EQ(plain.Gold, 20.0 / 15 * 3 * 1.5);
    world->Destroy(&plain.gameObject());
    gh.PlayerSuperHiddenBal = 1;
    // The living gold monster skips the division by 15 and takes the extra factor: 20 x 3 x 4 x
    // 1.5 = 360.
    EXPECT_DOUBLE_EQ(SpawnTemplate("Golden").Gold, 20.0 * 3 * 4 * 1.5);
}

TEST_F(SpawnTest, ExperienceWithTheLighthouseFactor) {
    Load();
    struct Case { float lighthouse; double expected; };
    // Stage and template are the same in both cases, so the lighthouse value alone lifts the
    // experience from 2 to 22. 0.5f is exact in binary, so its conversion to double adds no error.
    for (const Case& c : {Case{0, 2}, Case{0.5f, 2 * 11}}) {
        inv().InvLighthouseKF = c.lighthouse;
        hub().Count = 20;
        hub().PlayerSuperHiddenBal = 1;
        HealthHelper& m = Spawn({50, 0});
        EXPECT_DOUBLE_EQ(m.Exp, c.expected) << "lighthouse " << c.lighthouse;
        world->Destroy(&m.gameObject());
    }
}

TEST_F(SpawnTest, MonsterAfterTheStageNineBossHasStageNineHealth) {
    Load();
    GameHelper& gh = hub();
    world->Destroy(&Monster()->gameObject());
    gh.Count = 9;
    gh.Multiplier = GameHelper::StageMultiplier(9);
    gh.BossSpawnCount = gh.BossSpawn;
    gh.PlayerSuperHiddenBal = 1;
    HealthHelper& boss = Spawn({0, 50});
    // The order of the draws is part of the test: the kill takes the first two, the spawn of the
    // next monster takes 50 (not unique) and 0 (list index), and its set-up takes the last.
    ts.random.PushInts({5, 500, 50, 0, 50});  // crit roll, gold roll, next spawn, its crit roll
    Kill(boss);
    HealthHelper* next = Monster();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name, "Mob");
    EXPECT_EQ(gh.Count, 10);
    // Count already reads 10, but the multiplier was derived before the stage advanced, so this
    // one monster still has the old stage's health. The next kill derives it again, and the
    // monster after that gets stage 10.
    EXPECT_DOUBLE_EQ(next->MaxHealth, 10 * GameHelper::StageMultiplier(9));
    EXPECT_EQ(gh.BossSpawnCount, 1);  // counted as the first monster of the new stage
    Kill(*next);
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10 * GameHelper::StageMultiplier(10));
}

TEST_F(SpawnTest, HealthBarNameAndHealthText) {
    Load();
    HealthHelper& m = *Monster();
    m.Health = m.MaxHealth / 4;
    // No frame runs in this test, so the bar and the texts change only through this explicit call.
    m.UpdateHealthBar();
    EXPECT_FLOAT_EQ(world->Find("CurrentHealthBar")->GetComponent<Image>()->fillAmount, 0.25f);
    EXPECT_EQ(TextOf("MobName"), "Mob");
    m.Health = 1234;
    m.UpdateHealthBar();
    EXPECT_EQ(TextOf("CurrentHealth"), "1.23K HP");
}

TEST_F(SpawnTest, ArmorText) {
    Load();
    HealthHelper& m = *Monster();
    struct Case { double armor; const char* text; };
    for (const Case& c : {Case{1, "0%"}, Case{0.75, "25%"}, Case{0.7, "30%"}, Case{1.5, "-50%"}, Case{2, "-100%"}}) {
        // The text is the share by which Armor falls short of 1: 0.75 gives 25%, and 1.5 gives
        // -50% because values above 1 turn negative. 0.7 has no exact binary form, so that case
        // also checks that no stray digits are shown.
        m.Armor = c.armor;
        m.ArmorUpdate();
        EXPECT_EQ(TextOf("ArmorShower"), c.text) << "armor " << c.armor;
    }
}

TEST_F(SpawnTest, TemplateListsAreChecked) {
    Load();
    GameHelper& gh = hub();
    // The untouched lists must pass first. Otherwise a throw below could come from the scene and
    // not from the cut list.
    EXPECT_NO_THROW(HealthHelper::CheckTemplateLists(gh));
    // A list cut to keep entries, then padded with empty ones to the size given.
    struct Case { std::vector<Prefab> GameHelper::*list; std::size_t keep, size; const char* field; };
    // The first four cases are lists that are too short, the other four have enough entries but
    // end in empty ones. UniqPrefabs already fails with one entry, while the other lists are tried
    // with none.
    for (const Case& c : {Case{&GameHelper::MonstersPrefabs, 0, 0, "MonstersPrefabs"}, Case{&GameHelper::UniqPrefabs, 1, 1, "UniqPrefabs"},
                          Case{&GameHelper::BossPrefabs, 0, 0, "BossPrefabs"}, Case{&GameHelper::RaidPrefabs, 0, 0, "RaidPrefabs"},
                          Case{&GameHelper::MonstersPrefabs, 1, 2, "MonstersPrefabs"}, Case{&GameHelper::UniqPrefabs, 2, 3, "UniqPrefabs"},
                          Case{&GameHelper::BossPrefabs, 1, 2, "BossPrefabs"}, Case{&GameHelper::RaidPrefabs, 1, 3, "RaidPrefabs"}}) {
        // Each case damages one list and puts it back at the end, so the next case meets a single
        // fault.
        const std::vector<Prefab> saved = gh.*c.list;
        (gh.*c.list).resize(c.keep);
        (gh.*c.list).resize(c.size);
        try {
            HealthHelper::CheckTemplateLists(gh);
            // Reached only when the check did not throw. ADD_FAILURE records the failure and goes
            // on, so the list is still restored.
            ADD_FAILURE() << c.field << " passed";
        } catch (const SceneError& e) {
            const std::string what = e.what();
            // The message has to lead to the faulty data: the scene file, the object and the field
            // by name.
            EXPECT_NE(what.find(".json: object GameHelper: field " + std::string(c.field)), std::string::npos) << what;
        }
        gh.*c.list = saved;
    }
}

TEST(DragonTest, SecondDragonRemovesItselfAndTheFirstPatrols) {
    TestServices ts;
    World w(ts.services);
    auto def = ParseScene(R"({ "objects": [ { "name": "Dragon", "tag": "Kruum", "position": [0, 2, 0],
        "components": [ { "type": "MoveDragon" } ] } ] })", "dragon.json");
    w.LoadSceneNow(*def);
    w.StartPending();
    GameObject* dragon = w.Find("Dragon");
    GameObject* second = w.Create("Dragon2");
    // The tag and the component must be in place before StartPending, because it is during that
    // start that the second dragon finds the first and destroys itself.
    second->tag = "Kruum";
    second->AddComponent<MoveDragon>();
    w.StartPending();
    EXPECT_TRUE(second->destroyed());
    EXPECT_FALSE(dragon->destroyed());

    auto* move = dragon->GetComponent<MoveDragon>();
    EXPECT_FALSE(move->_moveDir) << "starts moving left";
    float minX = 0, maxX = 0;
    // 1200 frames make 20 s, long enough to reach both ends of the patrol. Both extremes begin at
    // 0, the starting x.
    for (int i = 0; i < 60 * 20; ++i) {
        w.Frame(1.0 / 60);
        minX = std::min(minX, dragon->position().x);
        maxX = std::max(maxX, dragon->position().x);
    }
    EXPECT_NEAR(minX, -4, 0.05);
    EXPECT_NEAR(maxX, 4, 0.05);
    // Which way the dragon is heading after 20 s depends on its speed, so the expected facing is
    // taken from the direction flag: 0 degrees when moving right, 180 when moving left.
    EXPECT_EQ(dragon->localEulerAngles.y, move->_moveDir ? 0 : 180);
}

}  // namespace
}  // namespace td::fight
