// The tap-damage row, the buy toggles and the tab bar.
#include "upgrade_fixture.h"

#include "shell/TutorialMain.h"

#include <cmath>

namespace td::upgrades {
namespace {

// Level 1 is stored during start-up, before any click, so HeroUpCount is already 1 here. The level
// 2 price shows no rise yet because 10 x 1.07 = 10.7 is floored to 10.
TEST_F(UpgradeTest, TapRowStartsAtLevelOneAndStoresIt) {
    EXPECT_EQ(TextOf("UpButtonHelper/LevelUped"), "Lv.1");
    EXPECT_EQ(TextOf("UpButtonHelper/PriceText"), "10") << "the price of level 2: floor(10 x 1.07)";
    EXPECT_EQ(prefs().Float("HeroUpCount"), 1.0f);
    EXPECT_EQ(tap().TotalDamageOfsingleButton, 2);
    EXPECT_EQ(gh().HeroDamage, 3) << "the start-up recompute: 2 + 1";

    const double before = gh().HeroDamage;
    gh().PlayerGold = 10;
    tap().UpClick();
    EXPECT_EQ(gh().HeroDamage, before + 2) << "the tap row raises the tap damage";
    EXPECT_EQ(prefs().Float("HeroUpCount"), 2.0f);
}

TEST_F(UpgradeTest, FirstTapUpgradeEndsTheTutorialStep) {
    struct Case { bool tutorBool; bool firstArt; bool ends; };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        // The store outlives the world, so without the wipe the FirstUp key written by the first
        // case would still be there and break the later HasKey checks.
        prefs().DeleteAll();
        Load();
        TutorialMain& t = *world->FindSingle<TutorialMain>();
        if (c.firstArt) prefs().SetString("FirstArt", "1");
        gh().TutorBool = c.tutorBool;
        // The scene starts with this cursor hidden. The state of a running step is set up by hand,
        // so that a click that does nothing cannot pass for one that ended the step.
        t.UpCursor->SetActive(true);
        gh().UpCanvas->overrideSorting = true;
        gh().UpScrollRect->vertical = false;
        gh().PlayerGold = 3;  // not even one level: the step still runs
        tap().UpClick();
        EXPECT_EQ(!t.UpCursor->activeSelf(), c.ends);
        EXPECT_EQ(prefs().HasKey("FirstUp"), c.ends);
        EXPECT_EQ(gh().UpScrollRect->vertical, c.ends);
        EXPECT_EQ(!gh().UpCanvas->overrideSorting, c.ends);
        EXPECT_EQ(gh().TutorBool, c.tutorBool || c.ends);
    }
}

TEST_F(UpgradeTest, ToggleStatesAndTheirTexts) {
    for (BuyToggle* t : {static_cast<BuyToggle*>(&toggler()), static_cast<BuyToggle*>(&togglerItems())}) {
        struct Case { void (BuyToggle::*click)(); int count; const char* text; };
        // max is held as the value 11, next to 1, 10 and 100. With x1 last, both toggles leave the
        // loop at 1, which the independence check below relies on.
        for (const Case& c : {Case{&BuyToggle::x10Click, 10, "x10"}, Case{&BuyToggle::x100Click, 100, "x100"},
                              Case{&BuyToggle::maxClick, 11, "max"}, Case{&BuyToggle::x1Click, 1, "x1"}}) {
            t->OnClick();
            ASSERT_TRUE(t->TogglerPanel->activeSelf());
            (t->*c.click)();
            EXPECT_EQ(t->ToggleCount, c.count);
            EXPECT_EQ(t->CurrentState->text, c.text);
            EXPECT_FALSE(t->TogglerPanel->activeSelf());
        }
    }
    togglerItems().x100Click();
    EXPECT_EQ(toggler().ToggleCount, 1) << "the two toggles are independent";
    // The new world runs over the same store, so a saved x100 would show up here. The toggle is
    // fetched again afterwards because the old one went with its world.
    Load();
    EXPECT_EQ(togglerItems().ToggleCount, 1) << "every start begins in x1";
    EXPECT_EQ(togglerItems().CurrentState->text, "x1");
}

TEST_F(UpgradeTest, GoldRefreshRedrawsOnlyRowsTheGoldStrictlyExceeds) {
    TogglerItems& t = togglerItems();
    t.maxClick();
    // The markers go in after maxClick, so whatever that click writes to the rows cannot wipe
    // them.
    item(1).LevelToUp = -1;  // a marker: untouched rows keep it
    item(2).LevelToUp = -1;
    gh().PlayerGold = item(1).ButtonPrice;  // equal: no redraw
    t.PseudoButtonRaznicaTransitionFromGold();
    EXPECT_EQ(item(1).LevelToUp, -1);
    EXPECT_EQ(t.GoldTrans, 1) << "no row called: the flag stays";

    gh().PlayerGold = item(1).ButtonPrice + 50;  // above item 1 (10), below item 2 (100)
    t.PseudoButtonRaznicaTransitionFromGold();
    EXPECT_GE(item(1).LevelToUp, 1);
    EXPECT_EQ(item(2).LevelToUp, -1);
    EXPECT_EQ(t.GoldTrans, 0) << "the first row called clears it";
}

TEST_F(UpgradeTest, GoldGainsRefreshTheRowsByToggleState) {
    // x1: the buttons follow the gold; x10: nothing is redrawn.
    gh().PlayerGold = 0;
    togglerItems().x1Click();
    EXPECT_FALSE(Interactable("UpButtonItem 1/UpButtonsItems"));
    gh().TakeSkillGold(50);
    EXPECT_TRUE(Interactable("UpButtonItem 1/UpButtonsItems"));

    togglerItems().x10Click();
    gh().PlayerGold = 0;
    // The first click ran with the gold just gained, so a second one draws the row against 0. The
    // 1e6 that follows is 100,000 times the base price, so a button that stays off shows that no
    // redraw took place.
    togglerItems().x10Click();
    ASSERT_FALSE(Interactable("UpButtonItem 1/UpButtonsItems"));
    gh().TakeSkillGold(1e6);
    EXPECT_FALSE(Interactable("UpButtonItem 1/UpButtonsItems"));
}

TEST_F(UpgradeTest, TabsShowOnePageAndKeepEveryPageRunning) {
    NizToggle& tabs = *world->FindSingle<NizToggle>();
    // The order matches the six columns of shown. ItemsTop is on together with each of the three
    // item pages and off for arts and player.
    const char* pages[] = {"PlayerCanvas", "ItemsCanvas", "ArtCanvas", "AdvancedItems", "BestItems", "ItemsTop"};
    struct Case { void (NizToggle::*click)(); std::array<bool, 6> shown; };
    const Case cases[] = {
        {&NizToggle::ClickOnItems, {false, true, false, false, false, true}},
        {&NizToggle::ClickOnAdvancedItems, {false, false, false, true, false, true}},
        {&NizToggle::ClickOnBestItems, {false, false, false, false, true, true}},
        {&NizToggle::ClickOnArts, {false, false, true, false, false, false}},
        {&NizToggle::ClickOnPlayer, {true, false, false, false, false, false}},
    };
    TutorialMain& tut = *world->FindSingle<TutorialMain>();
    tut.ArtCursor->SetActive(true);
    tut.SoulsCursor->SetActive(true);
    gh().ItemCanvas->overrideSorting = true;
    gh().SoulCanvas->overrideSorting = true;
    for (const Case& c : cases) {
        (tabs.*c.click)();
        for (int i = 0; i < 6; ++i) {
            GameObject* page = world->Find(pages[i]);
            EXPECT_EQ(page->GetComponent<Canvas>()->enabled, c.shown[i]) << pages[i];
            // A hidden page only has its Canvas component disabled; the object itself must stay
            // active for its other components to keep running.
            EXPECT_TRUE(page->activeSelf()) << pages[i] << " stays active";
        }
    }
    EXPECT_FALSE(tut.ArtCursor->activeSelf());
    EXPECT_FALSE(tut.SoulsCursor->activeSelf());
    EXPECT_FALSE(gh().ItemCanvas->overrideSorting);
    EXPECT_FALSE(gh().SoulCanvas->overrideSorting);
}

TEST_F(UpgradeTest, RowsAndTogglesWithoutABattleHubIgnoreCalls) {
    std::string scene = UpgradeScene();
    // Cuts the hub out of the scene text, from its entry up to the TutorialMain entry, comma
    // included, so the rest still parses. Both markers must match the text in UpgradeScene
    // exactly, and GameHelper must come right before TutorialMain, or other objects would go too.
    const auto from = scene.find(R"({ "name": "GameHelper")");
    scene.erase(from, scene.find(R"({ "name": "TutorialMain")") - from);
    world = std::make_unique<World>(ts.services);
    world->LoadSceneNow(*ParseScene(scene, "nohub.json", ts.services.dataDir + "/scenes"));
    world->StartPending();
    togglerItems().x10Click();
    togglerItems().maxClick();
    toggler().x100Click();
    UpButtonItems& row = item(1);
    row.ArtifactButtonRaznica();
    row.UpClickMax();
    row.ButtonRaznica();
    // 1e9 is far above the BaseExp of 10, yet ExpLvl has to stay at 1, which shows that the call
    // had no effect on the level.
    row.ExpUpdate(1e9);
    tap().ExpUpdate(1e9);
    EXPECT_EQ(row.ButtonPriceCount, 0);
    EXPECT_EQ(row.ExpLvl, 1);
}

}  // namespace
}  // namespace td::upgrades
