// The inventory hub: load, save cycle, single instance across scenes, clamps and caps; the
// inventory screen texts.
#include "spine_fixture.h"

#include "core/InvMenuHelper.h"

#include <cmath>
#include <limits>

namespace td::spine {
namespace {

// The smallest scene that carries the hub. It sets no SavePeriod, so the tests using it run on the
// hub's own default, which the timing tests below take to be 15 s.
const char* kHubOnly = R"({ "objects": [
  { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] } ] })";

// Matches whole lines only. The cast to int lets the result be compared with plain int literals
// without a signed/unsigned mismatch.
int Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Loads the hub twice: over an empty store, where the fields must hold their defaults, then over a
// filled one, where they must hold the stored values. The hub reads the store as its scene loads,
// so the second pass needs a new world.
TEST_F(SpineTest, InventoryLoadsEveryStoredKey) {
    // Pairs a stored key with the field it fills through a member pointer, so one loop can check
    // them all. The key and the field often differ in name, as with "LadderScore" and
    // RarevExploredCount, and def is the value expected when the key is absent.
    struct FloatKey { const char* key; float InvHelper::*field; float def; };
    const FloatKey floats[] = {
        {"LadderScore", &InvHelper::RarevExploredCount, 0}, {"Ore", &InvHelper::Ore, 0},
        {"ZorbiEssence", &InvHelper::ZorbiEssence, 0},      {"ArcherKF", &InvHelper::InvArcherKF, 1},
        {"LighthouseKF", &InvHelper::InvLighthouseKF, 0},   {"AcademyKF", &InvHelper::InvAcademyKF, 1},
        {"GrunkKF", &InvHelper::InvGrunkKF, 1},             {"BarracksKF", &InvHelper::InvBarracksKF, 1},
        {"SoulKF", &InvHelper::InvSoulKF, 1},               {"Storag1KF", &InvHelper::InStorage1KF, 1},
        {"Storag2KF", &InvHelper::InStorage2KF, 1},         {"BroxishKF", &InvHelper::InBroxishKF, 0},
        {"ZorbiDmgKF", &InvHelper::OrbivaleDamageLvl, 1},   {"ZorbiGoldKF", &InvHelper::OrbivaleGoldLvl, 1},
        {"ZorbiSoulKF", &InvHelper::OrbivaleSoulLvl, 1},
    };
    struct IntKey { const char* key; int InvHelper::*field; };
    const IntKey ints[] = {
        {"farmerpotioncount", &InvHelper::farmerpotionscount}, {"raiderpotioncount", &InvHelper::raiderpotionscount},
        {"profitpotioncount", &InvHelper::profitpotionscount}, {"refreshpotioncount", &InvHelper::refreshpotioncount},
        {"bagofgoldcount", &InvHelper::BagofGoldcount},
    };
    {
        LoadJson(kHubOnly);
        for (const FloatKey& k : floats) EXPECT_EQ(inv().*k.field, k.def) << k.key;
        for (const IntKey& k : ints) EXPECT_EQ(inv().*k.field, 0) << k.key;
        EXPECT_EQ(inv().PlayerSoul, 0);
        EXPECT_EQ(inv().Crystals, 0);
    }
    // The store belongs to ts and outlives the world. The old hub is gone before the keys below
    // are written, so it cannot overwrite them.
    world = std::make_unique<World>(ts.services);
    // 4 differs from both defaults, 0 and 1, so a key that is not read shows up as a failure.
    for (const FloatKey& k : floats) prefs().SetFloat(k.key, 4);
    int n = 1;
    // The counts get 1 to 5 in table order. Being distinct, they expose two keys that were
    // swapped; the check below restarts n at 1 to walk the same sequence.
    for (const IntKey& k : ints) prefs().SetInt(k.key, n++);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, and it rounds to 16777216.
    // The field itself is a double, so the loss comes from the stored key and not from the hub.
    prefs().SetFloat("PlayerSoul", 16777217);  // comes back even: a Float key
    prefs().SetFloat("Crystals", 25);
    LoadJson(kHubOnly);
    for (const FloatKey& k : floats) EXPECT_EQ(inv().*k.field, 4) << k.key;
    n = 1;
    for (const IntKey& k : ints) EXPECT_EQ(inv().*k.field, n++) << k.key;
    EXPECT_EQ(inv().PlayerSoul, 16777216);
    EXPECT_EQ(inv().Crystals, 25);
}

TEST_F(SpineTest, InventoryIsSavedEveryFifteenSeconds) {
    LoadJson(kHubOnly);
    InvHelper& h = inv();
    h.PlayerSoul = 3;
    h.Crystals = 4;
    // Walks the hub's own table of keys and fields, so a resource added there is covered here too.
    // 7 lies below the lowest caps, 500 and 50, and so survives the clamping done in the frames
    // that Wait runs.
    for (const ResourceInfo& r : InvHelper::Resources()) h.*r.field = 7;
    // Distinct counts again, so that a value saved under a neighbour's key is caught.
    h.profitpotionscount = 1;
    h.raiderpotionscount = 2;
    h.farmerpotionscount = 3;
    h.BagofGoldcount = 4;
    h.refreshpotioncount = 5;
    h.InvArcherKF = 9;  // the city's factors are never written by the hub
    // The two waits stop at 14.9 s and 15.1 s, one on either side of the first save, which keeps
    // the test off the exact moment.
    Wait(14.9);
    EXPECT_FALSE(prefs().HasKey("PlayerSoul"));
    Wait(0.2);
    EXPECT_EQ(prefs().GetFloat("PlayerSoul"), 3);
    EXPECT_EQ(prefs().GetFloat("Crystals"), 4);
    for (const ResourceInfo& r : InvHelper::Resources()) EXPECT_EQ(prefs().GetFloat(r.key), 7) << r.key;
    EXPECT_EQ(prefs().GetInt("profitpotioncount"), 1);
    EXPECT_EQ(prefs().GetInt("raiderpotioncount"), 2);
    EXPECT_EQ(prefs().GetInt("farmerpotioncount"), 3);
    EXPECT_EQ(prefs().GetInt("bagofgoldcount"), 4);
    EXPECT_EQ(prefs().GetInt("refreshpotioncount"), 5);
    EXPECT_FALSE(prefs().HasKey("ArcherKF"));
    EXPECT_EQ(Count(ts.log.lines, "Saved!"), 1);
    // This reaches 30.1 s, just past the second save, and shows that the cycle repeats instead of
    // firing once.
    Wait(15);
    EXPECT_EQ(Count(ts.log.lines, "Saved!"), 2);
}

// Quit and pause must save at once, without the cycle coming due, and StopSaves must hold back
// both. The Crystals key stands for the whole save: its presence tells whether the body ran.
TEST_F(SpineTest, InventorySaveBodyRunsOnQuitAndPauseUnlessStopped) {
    struct Case { const char* what; bool stop; bool pause; bool saved; };
    for (Case c : {Case{"quit", false, false, true}, Case{"pause", false, true, true},
                   Case{"stopped quit", true, false, false}, Case{"stopped pause", true, true, false}}) {
        SCOPED_TRACE(c.what);
        // The store is shared by the four cases. Without this a key saved by "quit" would still be
        // there when "stopped quit" expects none.
        prefs().DeleteAll();
        world = std::make_unique<World>(ts.services);
        LoadJson(kHubOnly);
        inv().Crystals = 8;
        if (c.stop) inv().StopSaves();
        if (c.pause) world->Pause(true);
        else world->Quit();
        EXPECT_EQ(prefs().HasKey("Crystals"), c.saved);
    }
}

TEST_F(SpineTest, GameServicesStartAndSignIn) {
    // A player the platform already knows is not asked to sign in again.
    struct Case { bool signedIn, ok; int loggedIn, failed; };
    // The last two numbers are the expected counts of "Logged in" and "Failed" lines. In the third
    // case both are 0, since a player already signed in gets no sign-in attempt and so neither
    // outcome.
    for (Case c : {Case{false, true, 1, 0}, Case{false, false, 0, 1}, Case{true, true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", sign-in ok " << c.ok);
        ts.games.signedIn = c.signedIn;
        ts.games.signInResult = c.ok;
        // The log outlives the world, so lines from the previous case would be counted again.
        ts.log.lines.clear();
        world = std::make_unique<World>(ts.services);
        LoadJson(kHubOnly);
        EXPECT_TRUE(ts.games.initialized);
        EXPECT_TRUE(ts.games.activated);
        EXPECT_EQ(Count(ts.log.lines, "Logged in"), c.loggedIn);
        EXPECT_EQ(Count(ts.log.lines, "Failed"), c.failed);
    }
}

TEST_F(SpineTest, SecondHubInOneSceneRemovesItself) {
    // The periods differ on purpose. Were the second hub alive, its 1 s cycle would save within
    // the 2 s waited below, while the first hub's 15 s cycle stays silent.
    LoadJson(R"({ "objects": [
      { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper", "SavePeriod": 15 } ] },
      { "name": "InvHelper 2", "tag": "InvHelper", "components": [ { "type": "InvHelper", "SavePeriod": 1 } ] } ] })");
    auto hubs = world->FindAll<InvHelper>();
    ASSERT_EQ(hubs.size(), 1u);
    EXPECT_EQ(hubs[0]->gameObject().name(), "InvHelper");
    Wait(2);
    EXPECT_EQ(Count(ts.log.lines, "Saved!"), 0);  // the removed hub runs no cycle
}

TEST_F(SpineTest, HubSurvivesSceneLoadsWithItsAmountsAndCycle) {
    LoadJson(kHubOnly);
    InvHelper* first = &inv();
    first->Ore = 42;
    // Ten seconds of the cycle pass before the scene loads. If a load restarted it, the next save
    // would fall 15 s after that load and the wait of 5.1 s below would see none.
    Wait(10);
    for (int i = 0; i < 2; ++i) {
        LoadJson(kHubOnly);  // each scene brings a hub of its own
        auto hubs = world->FindAll<InvHelper>();
        ASSERT_EQ(hubs.size(), 1u);
        EXPECT_EQ(hubs[0], first);
        EXPECT_EQ(hubs[0]->Ore, 42);
    }
    Wait(5.1);  // the cycle runs on without a break: 15 s after the first start
    EXPECT_EQ(prefs().GetFloat("Ore"), 42);
    EXPECT_EQ(Count(ts.log.lines, "Saved!"), 1);
}

// One table for both storages: factor, amount held, amount after the next frame.
TEST_F(SpineTest, AmountsAreClampedAndCappedEveryFrame) {
    LoadJson(kHubOnly);
    InvHelper& h = inv();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The factor is set to value, the amount to held, and after is what one frame must leave.
    // Members of both storages fit the same two pointer types.
    struct Case { float InvHelper::*factor; float value; float InvHelper::*amount; float held, after; };
    // Caps belong to exact whole factors: 1 cuts ore from 700 to 500, while 1.5, 0 and 9 leave the
    // 700 or 2e7 alone. NaN equals no number, so it selects no cap either. Stones and essence have
    // no cap, but a negative amount rises to 0 whatever the factor.
    const Case cases[] = {
        {&InvHelper::InStorage1KF, 1, &InvHelper::Ore, 700, 500},
        {&InvHelper::InStorage1KF, 1, &InvHelper::Wood, 500, 500},
        {&InvHelper::InStorage1KF, 3, &InvHelper::Iron, 6000, 5000},
        {&InvHelper::InStorage1KF, 6, &InvHelper::Ore, 2e5f, 1e5f},
        {&InvHelper::InStorage1KF, 8, &InvHelper::Wood, 2e7f, 1e7f},
        {&InvHelper::InStorage1KF, 1.5f, &InvHelper::Ore, 700, 700},
        {&InvHelper::InStorage1KF, 0, &InvHelper::Ore, 700, 700},
        {&InvHelper::InStorage1KF, 9, &InvHelper::Ore, 2e7f, 2e7f},
        {&InvHelper::InStorage1KF, nan, &InvHelper::Ore, 700, 700},
        {&InvHelper::InStorage1KF, 1, &InvHelper::MindStone, 1e6f, 1e6f},
        {&InvHelper::InStorage1KF, 1, &InvHelper::PowerStone, 1e6f, 1e6f},
        {&InvHelper::InStorage1KF, 1, &InvHelper::ZorbiEssence, 1e6f, 1e6f},
        {&InvHelper::InStorage2KF, 1, &InvHelper::SpiritOre, 60, 50},
        {&InvHelper::InStorage2KF, 2, &InvHelper::Mercury, 150, 100},
        {&InvHelper::InStorage2KF, 5, &InvHelper::Sulfur, 1300, 1200},
        {&InvHelper::InStorage2KF, 6, &InvHelper::SpiritOre, 4000, 3000},
        {&InvHelper::InStorage2KF, 7, &InvHelper::Mercury, 1e6f, 1e6f},
        {&InvHelper::InStorage2KF, 8, &InvHelper::Sulfur, 1e6f, 1e6f},
        {&InvHelper::InStorage2KF, 1, &InvHelper::Ore, 1e6f, 1e6f},
        {&InvHelper::InStorage2KF, 1, &InvHelper::Wood, -3, 0},
        {&InvHelper::InStorage2KF, 1, &InvHelper::ZorbiEssence, -0.5f, 0},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Both factors are reset before the case sets its own, because the previous case left one
        // of them changed.
        h.InStorage1KF = 7;  // the other storage's ore, wood, iron caps lie far above the cases
        h.InStorage2KF = 7;
        h.*c.factor = c.value;
        h.*c.amount = c.held;
        Frames(1);
        EXPECT_EQ(h.*c.amount, c.after) << "case " << i++;
    }
    // These two are doubles with a floor of 0 and no cap. 1e30 must come back exactly, which a
    // detour through float would not give.
    for (double InvHelper::*field : {&InvHelper::PlayerSoul, &InvHelper::Crystals}) {
        h.*field = -1;
        Frames(1);
        EXPECT_EQ(h.*field, 0);
        h.*field = 1e30;
        Frames(1);
        EXPECT_EQ(h.*field, 1e30);
    }
}

TEST(InvMenuTexts, OneRowPerForm) {
    using Form = InvMenuHelper::AmountForm;
    struct Case { Form form; float amount; const char* text; };
    // An amount of exactly 0 prints "0", yet 0.3 leaves the number blank in both Ladder and Whole.
    // Ladder shortens from thousands up, 1234 to 1.23K, while Whole rounds, 2.6 to 3. AlwaysZero
    // ignores the amount.
    const Case cases[] = {
        {Form::Ladder, 0, "Ore: 0"},         {Form::Ladder, 0.3f, "Ore: "},
        {Form::Ladder, 999, "Ore: 999"},     {Form::Ladder, 1234, "Ore: 1.23K"},
        {Form::Ladder, 2.5e6f, "Ore: 2.5M"}, {Form::AlwaysZero, 0.3f, "Ore: 0"},
        {Form::AlwaysZero, 1234, "Ore: 0"},  {Form::Whole, 0, "Ore: 0"},
        {Form::Whole, 0.3f, "Ore: "},        {Form::Whole, 1234, "Ore: 1234"},
        {Form::Whole, 2.6f, "Ore: 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(InvMenuHelper::RowText("Ore", c.form, c.amount), c.text) << c.amount;
}

TEST_F(SpineTest, InventoryScreenShowsTheNineResources) {
    LoadJson(R"({ "objects": [
      { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] },
      { "name": "Screen", "rect": [0, 0, 1080, 1920], "components": [ { "type": "Canvas" } ], "children": [
        { "name": "OreText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
        { "name": "SpiritOreText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
        { "name": "MercuryText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
        { "name": "ZorbiEssenceText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] } ] },
      { "name": "Inventory", "components": [ { "type": "InvMenuHelper", "OreText": "OreText",
        "SpiritOreText": "SpiritOreText", "MercuryText": "MercuryText", "ZorbiEssenceText": "ZorbiEssenceText" } ] } ] })");
    // With the default factor of 1 the frame would cut ore to 500 and mercury to 50, and the texts
    // expected below would not appear.
    inv().InStorage1KF = 9;  // no caps
    inv().InStorage2KF = 9;
    inv().Ore = 1234;
    inv().SpiritOre = 7;
    inv().Mercury = 1234;
    Frames(1);
    EXPECT_EQ(TextOf("OreText"), "Ore: 1.23K");
    // The amount is 7, but this row uses the form that shows 0 for any amount. Mercury below
    // prints in full where ore, holding the same 1234, is shortened.
    EXPECT_EQ(TextOf("SpiritOreText"), "Spirit ore: 0");
    EXPECT_EQ(TextOf("MercuryText"), "Mercury: 1234");
    EXPECT_EQ(TextOf("ZorbiEssenceText"), "Zorbi essence: 0");
}

}  // namespace
}  // namespace td::spine
