// Taps and hits: crit decisions, pop-ups and their pools, armor changes, the death window, tap
// effects, and taps through the engine's input routing.
#include "fight_fixture.h"

namespace td::fight {
namespace {

// The tests fix the inputs of a tap first (the monster's stored roll, its Armor, the hub's crit
// and damage values), then tap and read the health, counters and pop-up text that result.
class TapTest : public FightTest {
protected:
    // The pop-up text of pool element i.
    std::string Popup(bool crit, int i) {
        // Crits and plain taps have separate pools with separate indexes, so the same i names a
        // different element in each. A null element yields a text that no expected number equals,
        // so the comparison fails instead of crashing.
        ClickShower* p = (crit ? hub().CritClickTextPool : hub().ClickTextPool)[static_cast<std::size_t>(i)];
        return p ? p->gameObject().GetComponent<Text>()->text : "<empty pool>";
    }
};

// A tap is judged by the roll already stored in _chance, and it is a crit when that roll is at
// most critChance: 15 against 15 is one, 16 against 15 is not.
TEST_F(TapTest, CritWhenTheRollIsAtMostCritChance) {
    Load();
    struct Case { double critChance; int roll; bool crit; };
    for (const Case& c : {Case{15, 15, true}, Case{15, 16, false}, Case{15, 1, true}, Case{0, 1, false},
                          Case{99, 99, true}}) {
        HealthHelper& m = SpawnTemplate("Tough");
        hub().critChance = c.critChance;
        hub().critMult = 3;
        hub().HeroDamage = 4;
        m.Armor = 0.5;
        m._chance = c.roll;
        const int crits = achiv().AchivHitCrit1000, taps = achiv().AchivHit1000;
        hub().clickNum = hub().CritclickNum = 0;
        Tap(m);
        // Armor multiplies the damage: a plain tap deals 4 * 0.5 = 2, a crit 4 * 3 * 0.5 = 6. The
        // pop-up shows this final number, not the raw hero damage.
        const double dealt = c.crit ? 6 : 2;
        EXPECT_DOUBLE_EQ(m.Health, m.MaxHealth - dealt) << "chance " << c.critChance << " roll " << c.roll;
        EXPECT_EQ(Popup(c.crit, 0), c.crit ? "6" : "2");
        EXPECT_EQ(achiv().AchivHitCrit1000, crits + (c.crit ? 1 : 0));
        // A crit also counts as an ordinary tap, so this counter rises in both cases while the
        // crit counter rises only for crits.
        EXPECT_EQ(achiv().AchivHit1000, taps + 1);
        EXPECT_EQ(c.crit ? hub().CritclickNum : hub().clickNum, 1);
        // Removing the monster keeps them from piling up over the five cases;
        // ThirdMonsterRemovesItself shows that a third one may not stay.
        world->Destroy(&m.gameObject());
    }
}

// A hit replaces _chance with a new draw after it lands, so the value a test sets by hand holds
// for one hit only.
TEST_F(TapTest, EveryHitDrawsTheNextRoll) {
    Load();
    HealthHelper& m = SpawnTemplate("Tough");
    ts.random.PushInts({7, 93});
    m.GetHit(1);
    EXPECT_EQ(m._chance, 7);
    m.GetHit(1);
    EXPECT_EQ(m._chance, 93);
}

TEST_F(TapTest, PoolIndexWrapsAfterTheLastElement) {
    Load();
    HealthHelper& m = SpawnTemplate("Tough");
    hub().critChance = 0;
    hub().HeroDamage = 1;
    // 14 is the last index: the tap writes its text there and the index goes back to 0 rather than
    // 15.
    hub().clickNum = 14;
    Tap(m);
    EXPECT_EQ(Popup(false, 14), "1");
    EXPECT_EQ(hub().clickNum, 0);
    // The first tap has replaced the monster's roll, so a chance of 99 is used to make the second
    // one a crit whatever was drawn.
    hub().critChance = 99;
    hub().CritclickNum = 14;
    Tap(m);
    EXPECT_EQ(hub().CritclickNum, 0);
}

TEST_F(TapTest, PopupRestartsAtItsParentAndRises) {
    Load();
    HealthHelper& m = SpawnTemplate("Tough");
    hub().critChance = 0;
    hub().clickNum = 0;
    Tap(m);
    ClickShower* pop = hub().ClickTextPool[0];
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->move);
    const Rect start = pop->gameObject().GetComponent<RectTransform>()->rect;
    Wait(0.5);
    // The pop-up rises one unit per second, so half a second gives 0.5. On the canvas rising means
    // a smaller rect y, hence the opposite sign in the next check.
    EXPECT_NEAR(pop->gameObject().localPosition.y, 0.5, 0.02);
    EXPECT_LT(pop->gameObject().GetComponent<RectTransform>()->rect.y, start.y);
    // The first tap moved the index on. Setting it back makes the second tap reuse the same
    // element, which must start again from its parent instead of from where it had risen to.
    hub().clickNum = 0;
    Tap(m);
    EXPECT_EQ(pop->gameObject().localPosition.y, 0);
    EXPECT_EQ(pop->gameObject().GetComponent<RectTransform>()->rect, start);
}

TEST_F(TapTest, ArmorChangePerTapStopsAt101) {
    Load();
    HealthHelper& m = SpawnTemplate("Tough");
    // The huge health keeps the monster alive through the hundred taps.
    m.MaxHealth = m.Health = 1e9;
    auto& hit = *m.gameObject().GetComponent<HitHelper>();
    hit.ArmorDecrease = 0.01;
    for (int i = 0; i < 100; ++i) Tap(m);
    // Armor grows from 1 by 0.01 per tap, 100 times, to 2. The label shows the part above 1 as a
    // negative percentage: (1 - 2) * 100 = -100%.
    EXPECT_NEAR(m.Armor, 2, 1e-9);
    EXPECT_EQ(TextOf("ArmorShower"), "-100%");

    // A sum above the limit is cut (100.995 + 0.01 gives 101), and a value already past it is
    // pulled back. At 101 the step is no longer added, so even -0.5 leaves 101.
    struct Case { double before, step, after; };
    for (const Case& c : {Case{100.995, 0.01, 101}, Case{150, 0.01, 101}, Case{100, 0.5, 100.5}, Case{101, -0.5, 101}}) {
        m.Armor = c.before;
        hit.ArmorDecrease = c.step;
        Tap(m);
        EXPECT_DOUBLE_EQ(m.Armor, c.after) << c.before << " + " << c.step;
    }
}

TEST_F(TapTest, ArmorChangeStartsFromTheArtifactBonus) {
    Load();
    // Set before the spawn, because the new monster's HitHelper has to hold the bonus as soon as
    // it exists.
    hub().ArmorDecreaseByArt = 0.25;
    HealthHelper& m = SpawnTemplate("Tough");
    EXPECT_DOUBLE_EQ(m.gameObject().GetComponent<HitHelper>()->ArmorDecrease, 0.25);
}

TEST_F(TapTest, TapsInTheDeathWindowCountButDoNotKillTwice) {
    Load();
    HealthHelper& m = *Monster();
    hub().critChance = 0;
    hub().HeroDamage = 500;
    Tap(m);
    EXPECT_EQ(m.Health, 0);
    // The killing tap sets this mark at once, while _isDead stays false until the death wait is
    // over. Between the two, taps still count and show a pop-up but must not start a second death.
    EXPECT_EQ(m.karutinaposhla, 1);
    EXPECT_FALSE(m._isDead);
    Tap(m);
    EXPECT_EQ(m.Health, 0);
    EXPECT_EQ(achiv().AchivHit1000, 2);
    EXPECT_EQ(Popup(false, 1), "500");
    Wait(0.1);
    EXPECT_TRUE(m.gameObject().destroyed());
    EXPECT_EQ(achiv().AchivKillMonster100, 1);
    EXPECT_EQ(Monsters().size(), 1u) << "one death, one new monster";
    EXPECT_EQ(Count("Coin"), 1);
}

TEST_F(TapTest, HitsAfterDeathAreIgnored) {
    Load();
    HealthHelper& m = *Monster();
    // Once _isDead is set, GetHit leaves the health alone, unlike in the death window above.
    m._isDead = true;
    const double h = m.Health;
    m.GetHit(5);
    EXPECT_EQ(m.Health, h);
}

TEST_F(TapTest, EachTapActsOnTheMonsterTapped) {
    Load();
    HealthHelper& first = *Monster();
    HealthHelper& second = SpawnTemplate("Tough");
    second.Armor = 0.5;
    second._chance = 99;
    // The first monster holds a roll that would be a crit at chance 15. If the tap read the wrong
    // monster's roll or armor, the damage would not be 10 * 0.5 = 5.
    first._chance = 1;
    hub().critChance = 15;
    hub().HeroDamage = 10;
    hub().clickNum = 0;
    const double firstHealth = first.Health;
    Tap(second);
    EXPECT_DOUBLE_EQ(second.Health, second.MaxHealth - 5);
    EXPECT_EQ(first.Health, firstHealth);
    EXPECT_EQ(Popup(false, 0), "5");
    EXPECT_EQ(second.gameObject().GetComponent<Animator>()->TriggerCount("Hit"), 1);
    EXPECT_EQ(first.gameObject().GetComponent<Animator>()->TriggerCount("Hit"), 0);
}

TEST_F(TapTest, ThirdMonsterRemovesItself) {
    Load();
    HealthHelper& first = *Monster();
    HealthHelper& second = SpawnTemplate("Mob");
    SpawnTemplate("Mob");
    // The loaded monster and the first Mob stay; the newcomer is the one that goes.
    EXPECT_EQ(world->FindWithTag("Monster").size(), 2u);
    EXPECT_FALSE(first.gameObject().destroyed());
    EXPECT_FALSE(second.gameObject().destroyed());
}

TEST_F(TapTest, TapEffectAtTheTapLivesFourTenthsOfASecond) {
    Load();
    HealthHelper& m = SpawnTemplate("Tough");
    hub().critChance = 0;
    // The point lies 192 pixels right of the centre (540, 960), which the camera turns into one
    // world unit, so the spark belongs at (1, 0).
    m.gameObject().GetComponent<HitHelper>()->OnTap(Pointer{0, {540 + 192, 960}});
    ASSERT_EQ(Count("Spark"), 1);
    GameObject* spark = nullptr;
    for (GameObject* o : world->Objects())
        if (o->name() == "Spark" && !o->destroyed()) spark = o;
    EXPECT_NEAR(spark->position().x, 1, 1e-4);
    EXPECT_NEAR(spark->position().y, 0, 1e-4);
    // The two waits bracket the lifetime: still there at 0.35 s, gone at 0.45 s.
    Wait(0.35);
    EXPECT_EQ(Count("Spark"), 1);
    Wait(0.1);
    EXPECT_EQ(Count("Spark"), 0);
}

TEST_F(TapTest, PointerPressOnTheMonsterReachesItsHitHelper) {
    Load();
    HealthHelper& m = *Monster();
    hub().critChance = 0;
    hub().HeroDamage = 1;
    const double h = m.Health;
    Camera* cam = world->mainCamera();
    ASSERT_NE(cam, nullptr);
    // The press is aimed through the camera, so this covers the path from screen point to monster
    // that Tap does not show. Press and release together must give one hit, not two.
    const Vec2 at = cam->WorldToScreenPoint(m.gameObject().position());
    world->PointerDown(0, at);
    world->PointerUp(0, at);
    Frames(1);
    EXPECT_DOUBLE_EQ(m.Health, h - 1);
    EXPECT_EQ(achiv().AchivHit1000, 1);
}

}  // namespace
}  // namespace td::fight
