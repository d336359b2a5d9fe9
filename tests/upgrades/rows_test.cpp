// Upgrade rows: prices, purchases, the progress fold, experience levels, texts, restarts.
#include "upgrade_fixture.h"

#include "shared/Format.h"

#include <cmath>

namespace td::upgrades {
namespace {

// The price of the next level when n are owned. With base 10 the first three cost 10, 10 and 11,
// from 10, 10.7 and 11.449.
double Price(double base, int n) { return std::floor(base * std::pow(1.07, n)); }

// The gold is set to exactly the price before each click, so a purchase must be allowed at
// equality and must leave nothing over.
TEST_F(UpgradeTest, EachLevelCostsTheFlooredPowerOfItsCount) {
    UpButtonItems& row = item(1);
    for (int n = 0; n < 40; ++n) {
        ASSERT_EQ(row.ButtonPrice, Price(10, n)) << "level " << n;
        gh().PlayerGold = row.ButtonPrice;
        row.UpClick();
        ASSERT_EQ(gh().PlayerGold, 0) << "gold equal to the price buys the level";
    }
    EXPECT_EQ(row.ButtonPriceCount, 40);
    EXPECT_EQ(prefs().Float("Item1UpCount"), 40.0f);
}

TEST_F(UpgradeTest, GainKeepsItsGroupingAndGoesStraightOntoTheHero) {
    gh().HeroArtifactDamageMultiplier = 1.1;
    gh().TotalPellamorKoef = 1.3;
    gh().TotalArtifactDamageMultiplier = 2.7;
    inv().OrbivaleDamageLvl = 1.7f;
    UpButtonItems& row = item(2);  // base damage 8
    // Written in the same order and grouping as the row's own sum, because the checks below
    // compare doubles exactly and another grouping may change the last bits. The 1.7f is a float
    // widened to double, which is not the same number as 1.7.
    const double g = 1.1 * ((8.0 + 8.0) * (1.3 * 2.7)) * static_cast<double>(1.7f);
    const double heroBefore = hero().HeroDamage;
    gh().PlayerGold = 100;
    row.UpClick();
    EXPECT_EQ(row.ButtonDamage, g);
    // The multipliers were changed after heroBefore's damage had been worked out. A full recompute
    // would apply them to that older damage too, and the difference would no longer be g.
    EXPECT_EQ(hero().HeroDamage, heroBefore + g) << "a purchase adds its gain without a recompute";
    EXPECT_EQ(row.TotalDamageOfsingleButton, 16);
    EXPECT_EQ(row.ButtonDamageRaznica, g);
}

TEST_F(UpgradeTest, MultiBuysMakeExactlyTheirAttemptsAndStoreTheCountOnce) {
    UpButtonItems& row = item(1);
    togglerItems().x10Click();
    // That is 10 + 10 + 11 = 31 gold. Ten attempts are made, three succeed and the others must
    // leave count and gold alone.
    gh().PlayerGold = Price(10, 0) + Price(10, 1) + Price(10, 2);  // three levels and no more
    row.UpClick();
    EXPECT_EQ(row.ButtonPriceCount, 3);
    EXPECT_EQ(gh().PlayerGold, 0);
    EXPECT_EQ(prefs().Float("Item1UpCount"), 3.0f);
    EXPECT_EQ(row.LevelToUp, 10) << "the x10 preview follows";

    togglerItems().x100Click();
    gh().PlayerGold = 1e30;
    row.UpClick();
    // Three levels from before plus one hundred attempts, all of them paid for.
    EXPECT_EQ(row.ButtonPriceCount, 103);
}

TEST_F(UpgradeTest, MaxBuysWhatTheGoldPaysForLevelByLevel) {
    for (double gold : {9.0, 10.0, 12345.6, 7.5e6}) {
        prefs().DeleteAll();
        Load();
        UpButtonItems& row = item(1);
        int expected = 0;
        // Buys level by level with floored prices until the rest is too small: 9 gold gives no
        // level, 10 gives one.
        for (double left = gold; left >= Price(10, expected); ++expected) left -= Price(10, expected);
        togglerItems().maxClick();
        // Gold is set after max was chosen, so the purchase has to go by the gold held at the
        // click and not by the earlier preview.
        gh().PlayerGold = gold;
        row.UpClick();
        EXPECT_EQ(row.ButtonPriceCount, expected) << "gold " << gold;
        // What is left must not cover one more level, or max stopped too soon.
        EXPECT_LT(gh().PlayerGold, row.ButtonPrice);
        EXPECT_EQ(togglerItems().ToggleCount, 11) << "max is selected again";
    }
}

TEST_F(UpgradeTest, MaxPurchaseReselectsOnlyTheItemToggle) {
    toggler().maxClick();
    togglerItems().maxClick();
    // Both panels are opened here, so that a panel found closed later shows which toggle a
    // purchase has selected again.
    toggler().OnClick();
    togglerItems().OnClick();
    gh().PlayerGold = 1e6;
    tap().UpClick();
    EXPECT_TRUE(toggler().TogglerPanel->activeSelf()) << "the tap row leaves its toggle alone";
    EXPECT_TRUE(togglerItems().TogglerPanel->activeSelf());
    item(1).UpClick();
    EXPECT_FALSE(togglerItems().TogglerPanel->activeSelf()) << "an item purchase selects max again";
    EXPECT_TRUE(toggler().TogglerPanel->activeSelf());
}

TEST_F(UpgradeTest, ProgressFoldsIntoTheExperienceMultiplier) {
    // Each five levels fold into one more step of the multiplier, which starts at 1. Twelve levels
    // give two folds and a rest of two: multiplier 3 and "2/5". A rest of zero prints no digit,
    // hence "/5".
    struct Case { int levels; double expMult; const char* count; };
    for (const Case& c : {Case{4, 1, "4/5"}, Case{5, 2, "/5"}, Case{10, 3, "/5"}, Case{12, 3, "2/5"}}) {
        prefs().DeleteAll();
        Load();
        UpButtonItems& row = item(1);
        gh().PlayerGold = 1e9;
        for (int i = 0; i < c.levels; ++i) row.UpClick();
        EXPECT_EQ(row.ExpMult, c.expMult) << c.levels << " levels";
        EXPECT_EQ(TextOf("UpButtonItem 1/ProgCount"), c.count);
        Load();  // a restart derives the same multiplier from the stored count
        // The row is looked up again after the load instead of using the reference taken before
        // it.
        EXPECT_EQ(item(1).ExpMult, c.expMult) << c.levels << " levels after a restart";
    }
}

TEST_F(UpgradeTest, ExperienceLevelsMultiplyTheRow) {
    UpButtonItems& row = item(1);
    gh().PlayerGold = 1e6;
    row.UpClick();  // total 1 (set by the recompute) + 2
    const double total = row.TotalDamageOfsingleButton;

    // Reaching MaxExp exactly is enough for a level. The surplus is zero, the next requirement
    // doubles from 10 to 20, and the row's damage doubles.
    row.ExpUpdate(10);  // exactly MaxExp
    EXPECT_EQ(row.ExpLvl, 2);
    EXPECT_EQ(row.Exp, 0);
    EXPECT_EQ(row.MaxExp, 20);
    EXPECT_EQ(row.TotalDamageOfsingleButton, total * 2);

    // The requirements of levels 3, 4 and 5 add up to 140, so one call must step through all of
    // them and apply each level's own factor.
    row.ExpUpdate(20 + 40 + 80);  // three levels in one call: x3, x3, x4
    EXPECT_EQ(row.ExpLvl, 5);
    EXPECT_EQ(row.TotalDamageOfsingleButton, total * 2 * 3 * 3 * 4);
    EXPECT_EQ(TextOf("UpButtonItem 1/ExpLvltext"), "ELv.5");

    // A huge amount must stop at level 50, where the label turns to "Max".
    row.ExpUpdate(1e300);
    EXPECT_EQ(row.ExpLvl, 50);
    EXPECT_EQ(TextOf("UpButtonItem 1/ExpLvltext"), "Max");
    const double totalExp = row.TotalExp;
    row.ExpUpdate(5);
    EXPECT_EQ(row.TotalExp, totalExp) << "a row at 50 counts no more experience";
}

// The multiplier must not touch stored experience again: 30 times 11 would be 330, enough for
// level 6.
TEST_F(UpgradeTest, StoredExperienceReplaysAsItIs) {
    // 50 levels bought with a period of 5 give ExpMult 11; 30 experience at BaseExp 10 is
    // exactly levels 2 and 3.
    prefs().SetFloat("Item1UpCount", 50);
    prefs().SetFloat("Item1Exp", 30);
    Load();
    EXPECT_EQ(item(1).ExpMult, 11);
    EXPECT_EQ(item(1).ExpLvl, 3);
    EXPECT_EQ(item(1).Exp, 0);
    EXPECT_EQ(item(1).TotalExp, 30);
}

TEST_F(UpgradeTest, LevelsAndExperienceSurviveARestart) {
    UpButtonItems& row = item(2);
    gh().PlayerGold = 1e9;
    for (int i = 0; i < 7; ++i) row.UpClick();
    gh().NachislenieExpi(25);
    const double count = row.ButtonPriceCount, lvl = row.ExpLvl, total = row.TotalDamageOfsingleButton;
    const double price = row.ButtonPrice, tapLvl = tap().ExpLvl;
    // Guards the test itself: without a level gained, the comparison after the restart would prove
    // little about experience.
    ASSERT_GT(lvl, 1);
    // Eleven seconds of game time at 60 frames a second. The purchase tests read the stored count
    // right after a click, but experience reaches the store only as frames run.
    for (int i = 0; i < 11 * 60; ++i) world->Frame(1.0 / 60);  // the experience save has run
    Load();
    EXPECT_EQ(item(2).ButtonPriceCount, count);
    EXPECT_EQ(item(2).ExpLvl, lvl);
    EXPECT_EQ(item(2).TotalDamageOfsingleButton, total);
    EXPECT_EQ(item(2).ButtonPrice, price);
    EXPECT_EQ(tap().ExpLvl, tapLvl);
    EXPECT_EQ(item(3).ButtonPriceCount, 0);
    EXPECT_EQ(prefs().Float("Item3UpCount"), 0.0f) << "every row stores its count at start-up";
}

TEST_F(UpgradeTest, APurchaseStoresTheGoldItCost) {
    gh().PlayerGold = 500;
    item(1).UpClick();
    // Gold is stored as text, so it is parsed before comparing: 500 minus the first price of 10.
    EXPECT_EQ(ParseDecimal(prefs().GetString("PlayerGold")), 490.0);
}

TEST_F(UpgradeTest, RowTexts) {
    UpButtonItems& row = item(1);
    const std::string p = "UpButtonItem 1/";
    gh().PlayerGold = 25;
    // Fifteen gold remain. The second level costs floor(10.7), again 10, so the button stays
    // usable.
    row.UpClick();  // level 1 for 10 gold; next price 10
    struct Case { const char* widget; const char* text; };
    for (const Case& c : {Case{"DamageItemsText", "+2 DMG"}, Case{"PriceItemsText", "10"},
                          Case{"ItemsLeveltoup", "Level Up x1"}, Case{"ItemsLevelUped", "Lv.1"},
                          Case{"DamageOfsingleButtonText", "+3 Base DMG"}, Case{"ExpLvltext", "ELv.1"},
                          Case{"ProgCount", "1/5"}, Case{"ProgInfo", "Exp Mult. 1"}})
        EXPECT_EQ(TextOf(p + c.widget), c.text) << c.widget;
    EXPECT_TRUE(Interactable(p + "UpButtonsItems")) << "15 gold covers 10";

    // Half of the 10 experience needed for the next level.
    row.ExpUpdate(5);
    EXPECT_EQ(TextOf(p + "ExpPercent"), "50%");
    EXPECT_EQ(TextOf("UpButtonItem 2/ItemsLevelUped"), "Lv.") << "a row never bought shows no number";

    togglerItems().x10Click();
    EXPECT_EQ(TextOf(p + "ItemsLeveltoup"), "Level Up x10");
    // The x10 price is the closed form of a geometric series over levels 1 to 10, floored once,
    // which gives 147. Paying level by level floors each price and comes to 145, so preview and
    // actual cost can differ slightly. Fifteen gold cover neither.
    const double sum = std::floor(10 * ((std::pow(1.07, 1) - std::pow(1.07, 11)) / (1 - 1.07)));
    EXPECT_EQ(TextOf(p + "PriceItemsText"), Format(Ladder::OneDecimal, sum));
    EXPECT_EQ(TextOf(p + "DamageItemsText"), "+20 DMG");
    EXPECT_FALSE(Interactable(p + "UpButtonsItems"));
}

TEST_F(UpgradeTest, MaxPreviewShowsTheLargestAffordableCount) {
    UpButtonItems& row = item(1);
    togglerItems().maxClick();
    gh().PlayerGold = 5;
    // Max is clicked again after the gold changes, so that the preview is worked out from the new
    // amount.
    togglerItems().maxClick();
    EXPECT_EQ(TextOf("UpButtonItem 1/ItemsLeveltoup"), "Level Up x1") << "short of gold: the x1 display";
    EXPECT_FALSE(Interactable("UpButtonItem 1/UpButtonsItems"));

    gh().PlayerGold = 1000;
    togglerItems().maxClick();
    const double n = 0, g = 1000;
    // Solves the series sum for the number of levels. With no level owned and 1000 gold the
    // logarithm is taken of 1 + 1000 * 0.07 / 10 = 8, which gives 30.7 and so 30 levels. Their
    // unfloored sum is about 945, while one more level would pass 1000.
    const double expected = std::floor(std::log(std::pow(1.07, n) - g * (1 - 1.07) / 10) / std::log(1.07) - n);
    EXPECT_EQ(row.LevelToUp, expected);
    EXPECT_LE(row.PseudoButtonPriceRaznica, 1000);
    EXPECT_TRUE(Interactable("UpButtonItem 1/UpButtonsItems"));
}

TEST_F(UpgradeTest, RowWithUnusableValuesStopsTheLoad) {
    struct Case { const char* field; const char* value; };
    // The 1e-20 row shows that being above zero is not enough for ProggressBarMax.
    for (const Case& c : {Case{"ButtonBasePrice", "0"}, Case{"ProggressBarMax", "0"}, Case{"ProggressBarMax", "1e-20"},
                          Case{"BaseExp", "0"}}) {
        std::string scene = UpgradeScene();
        const std::string from = R"("UpButtonItems.ButtonBasePrice": 100)";
        // When the price itself is under test the original entry is dropped, since the object
        // would otherwise hold the same key twice. In the other cases it stays, so only the named
        // field is at fault.
        const std::string kept = std::string(c.field) == "ButtonBasePrice" ? "" : from + ", ";
        scene.replace(scene.find(from), from.size(), kept + R"("UpButtonItems.)" + c.field + R"(": )" + c.value);
        world = std::make_unique<World>(ts.services);
        auto bad = ParseScene(scene, "upgrades.json", ts.services.dataDir + "/scenes");
        world->LoadSceneNow(*bad);
        try {
            // Parsing and loading happen outside the try block, so the error is expected here,
            // when the rows start.
            world->StartPending();
            ADD_FAILURE() << c.field << " " << c.value << " was accepted";
        } catch (const SceneError& e) {
            // The message has to name both the row and the field, so that the faulty entry can be
            // found in the scene file.
            EXPECT_NE(std::string(e.what()).find("UpButtonItem 2"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace td::upgrades
