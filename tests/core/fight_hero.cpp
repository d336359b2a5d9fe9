// The hero's attack loop and its bullets.
#include "fight_fixture.h"

#include "core/BulletHelper.h"

namespace td::fight {
namespace {

// The text starts with a comma, so it is not JSON on its own: it only parses when spliced in after
// another object of a list. Speed 1 and multiplier 1 give the one-second period that the waits
// below count on.
const char* kHero = R"(, { "name": "Hero", "position": [-2, 0, 0], "components": [ { "type": "Animator" },
    { "type": "HeroHelper", "BaseAttackSpeed": 1, "AttackSpeedMult": 1, "BulletPrefab": "Shot", "HeroDamageText": "HeroDamageText" } ],
    "children": [ { "name": "HeroCanvas", "rect": [0, 0, 1080, 1920], "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "HeroDamageText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] } ] } ] })";

class HeroTest : public FightTest {
protected:
    // The lookup has to find the hero while it is hidden too, because one test switches it back on
    // through this call.
    HeroHelper& hero() { return *world->FindSingle<HeroHelper>(true); }
    int Bullets() { return static_cast<int>(world->FindAll<BulletHelper>().size()); }
    // Counts the animator's triggers, not bullets. The two can differ, since a restart fires a
    // trigger at once.
    int Shots() { return hero().gameObject().GetComponent<Animator>()->TriggerCount("Bullet"); }
};

TEST_F(HeroTest, FiresOnePerPeriodFromItsStart) {
    Load(kHero);
    // Keep bullets from reaching anything.
    world->Destroy(&Monster()->gameObject());
    hub().MonstersPrefabs.clear();
    Wait(0.95);
    EXPECT_EQ(Bullets(), 0);
    // The clock is now at 1.05 s, just past the first one-second round. The later waits keep that
    // 0.05 s margin.
    Wait(0.1);
    EXPECT_EQ(Bullets(), 1);
    EXPECT_EQ(world->FindAll<BulletHelper>()[0]->gameObject().position(), hero().gameObject().position());
    Wait(1);
    EXPECT_EQ(Bullets(), 2);
    hero().AttackSpeedMult = 0.5f;
    Wait(1);  // the round under way keeps its period
    EXPECT_EQ(Bullets(), 3);
    Wait(1);
    // The round ending at 3 s was begun with the old multiplier. From there the period is 0.5 s,
    // so bullets at 3.5 s and 4 s bring the count from 3 to 5 by 4.05 s.
    EXPECT_EQ(Bullets(), 5);
}

TEST_F(HeroTest, BulletKeepsTheDamageItWasFiredWith) {
    Load(kHero);
    HealthHelper& m = SpawnTemplate("Tough");
    world->Destroy(&Monster()->gameObject());  // the first monster; the tough one remains
    // Enough health to survive the hit, so the damage can be read from what is left: 1000 - 5 =
    // 995.
    m.MaxHealth = m.Health = 1000;
    hub().critChance = 0;
    hero().HeroDamage = 5;
    Wait(1.02);
    ASSERT_EQ(Bullets(), 1);
    hero().HeroDamage = 50;  // a purchase after firing
    Wait(0.5);               // 2 units at 5 per second
    // The clock stands at 1.52 s, before the second shot at 2 s, so an empty count means that the
    // first bullet has landed.
    EXPECT_EQ(Bullets(), 0);
    EXPECT_DOUBLE_EQ(m.Health, 995);
    EXPECT_EQ(hub().ClickTextPool[0]->gameObject().GetComponent<Text>()->text, "50") << "the pop-up shows today's damage";
    EXPECT_EQ(achiv().AchivHit1000, 0) << "bullets raise no counter";
}

TEST_F(HeroTest, BulletWaitsWithoutAMonsterThenFliesToTheNext) {
    Load(kHero);
    world->Destroy(&Monster()->gameObject());
    Wait(1.05);
    ASSERT_EQ(Bullets(), 1);
    BulletHelper& b = *world->FindAll<BulletHelper>()[0];
    const Vec3 at = b.gameObject().position();
    Wait(0.3);
    EXPECT_EQ(b.gameObject().position(), at);
    HealthHelper& m = SpawnTemplate("Tough");
    const double h = m.Health;
    // This ends at 1.95 s, before the next shot at 2 s, so the damage can only come from the
    // bullet that was waiting.
    Wait(0.6);
    EXPECT_LT(m.Health, h);
}

TEST_F(HeroTest, HidingTheHeroStopsTheLoopAndRestartingResumesIt) {
    Load(kHero);
    world->Destroy(&Monster()->gameObject());
    hub().MonstersPrefabs.clear();
    Wait(1.05);
    const int fired = Shots();
    hero().gameObject().SetActive(false);
    Wait(3);
    hero().gameObject().SetActive(true);
    Wait(3);
    // Reactivation alone starts nothing: three visible seconds would have held three rounds.
    EXPECT_EQ(Shots(), fired);
    hero().VozobnovitAtacki();
    Wait(1.05);
    EXPECT_EQ(Shots(), fired + 2) << "the restart shoots, then the round's bullet";
}

TEST_F(HeroTest, RestartingWhileAttackingDoublesTheRate) {
    Load(kHero);
    world->Destroy(&Monster()->gameObject());
    hub().MonstersPrefabs.clear();
    hero().VozobnovitAtacki();
    Wait(2.05);
    // Two loops run side by side and each finishes two rounds in 2.05 s, giving 2 x 2 = 4. The
    // trigger fired by the restart itself adds no bullet.
    EXPECT_EQ(Bullets(), 4);
}

TEST_F(HeroTest, ShowsItsDamageInTheOneDecimalForm) {
    Load(kHero);
    hero().HeroDamage = 12.34;
    // The text is refreshed by a frame, not by the assignment, so one has to pass before it is
    // read.
    Frames(1);
    EXPECT_EQ(TextOf("HeroDamageText"), "12.3");
    hero().HeroDamage = 4567;
    Frames(1);
    EXPECT_EQ(TextOf("HeroDamageText"), "4.57K");
}

}  // namespace
}  // namespace td::fight
