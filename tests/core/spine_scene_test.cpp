// The real battle and menu scenes: the ways between them and what survives the trip.
#include "spine_fixture.h"

#include "core/ClickShower.h"
#include "core/InvMenuHelper.h"
#include "rewards/AchivHelper.h"
#include "shell/SceneLoading.h"

namespace td::spine {
namespace {

// Adds one step to the spine fixture: travelling between scenes through their own buttons, so that
// the wiring of the button is tested along with the scene change.
class SceneTripTest : public SpineTest {
protected:
    // Presses a button as a finger would, then runs frames until the scene has changed.
    void PressAndArrive(const std::string& button, const std::string& scene) {
        // The ASSERT macros return from the function they stand in, which must be void, so a
        // failure here ends this helper and not the calling test.
        GameObject* obj = world->Find(button);
        ASSERT_NE(obj, nullptr) << button;
        ASSERT_TRUE(obj->GetComponent<Button>()->Click()) << button;
        // Stops at the first frame in which the new scene is active, so a trip uses as little game
        // time as possible. Ten frames bound the wait if the change does not come.
        for (int i = 0; i < 10 && world->ActiveScene() != scene; ++i) Frames(1);
        ASSERT_EQ(world->ActiveScene(), scene);
        // Runs the Starts of the new scene without running a frame, so the caller finds its
        // components started and no further time spent.
        world->StartPending();
    }
};

TEST_F(SceneTripTest, BattleMenuBattleKeepsTheInventoryHub) {
    LoadScene("battle");
    // Kept to compare addresses later: the hub must be the same object after both trips, not a new
    // one with equal amounts.
    InvHelper* first = &inv();
    first->Ore = 42;
    Wait(5);
    hub().PlayerGold = 500;
    world->FindSingle<AchivHelper>()->AchivKillMonster100 = 7;

    PressAndArrive("MenuButton", "menu");
    // The argument true counts inactive objects as well, so a duplicate hub that was merely hidden
    // would be found too.
    EXPECT_EQ(world->FindAll<InvHelper>(true).size(), 1u);
    EXPECT_EQ(&inv(), first);
    EXPECT_EQ(prefs().GetString("PlayerGold"), "500");  // the gold save ran on leaving
    EXPECT_EQ(prefs().GetInt("AchivKillMonster100"), 7);  // and so did the counters' write
    // The menu's rows are filled in during a frame, so one has to pass before the text is read.
    Frames(1);
    EXPECT_EQ(TextOf("OreText"), "Ore: 42");

    PressAndArrive("ToBattleButton", "battle");
    EXPECT_EQ(world->FindAll<InvHelper>(true).size(), 1u);
    EXPECT_EQ(&inv(), first);
    EXPECT_EQ(inv().Ore, 42);
    EXPECT_EQ(hub().PlayerGold, 500);
    Wait(10.1);  // the save cycle begun in the first battle runs on: 15 s after it
    EXPECT_EQ(prefs().GetFloat("Ore"), 42);
    // Exactly one line also shows that neither trip wrote the inventory by itself; the single save
    // comes from the cycle.
    EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "Saved!"), 1);
}

TEST_F(SceneTripTest, LoaderShowsItsStartAndTheSceneSwitches) {
    LoadScene("menu");
    // Clicks directly instead of using PressAndArrive, because the state between the click and the
    // scene change is what this test looks at.
    ASSERT_TRUE(world->Find("ToBattleButton")->GetComponent<Button>()->Click());
    // This panel belongs to the menu, so the pointer is used only before the frame that switches
    // to the battle.
    GameObject* panel = world->Find("BattleLoadingPanel");
    ASSERT_TRUE(panel->activeSelf());
    EXPECT_EQ(TextOf("BattleLoadingPanelText"), "0%");
    EXPECT_EQ(world->Find("BattleLoadingPanelFill")->GetComponent<Image>()->fillAmount, 0);
    Frames(1);
    EXPECT_EQ(world->ActiveScene(), "battle");
}

// The progress runs to 0.9 while the scene loads: the fill and the text reach full at 0.9.
TEST_F(SpineTest, LoaderShowsProgressOverNineTenths) {
    // The panel starts inactive, so its loader does not begin a load, and the test can feed it
    // progress values by hand.
    LoadJson(R"({ "objects": [
      { "name": "Panel", "active": false, "rect": [0, 0, 1080, 1920], "components": [ { "type": "Canvas" },
        { "type": "SceneLoading", "sceneID": 2, "loadingImg": "Fill", "progressText": "Percent" } ], "children": [
        { "name": "Fill", "rect": [0, 0, 10, 10], "components": [ { "type": "Image" } ] },
        { "name": "Percent", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] } ] } ] })");
    const std::string scene = world->ActiveScene();
    auto* loader = world->Find("Panel")->GetComponent<SceneLoading>();
    ASSERT_NE(loader, nullptr);
    struct Case { float progress, fill; const char* text; };
    // The fill is progress / 0.9. Progress 0.45 gives 0.5 and "50%", where the raw value would
    // read 45%; 0.004 gives about 0.0044, less than half a percent, so the text stays at "0%".
    for (Case c : {Case{0, 0, "0%"}, Case{0.004f, 0.004f / 0.9f, "0%"}, Case{0.45f, 0.5f, "50%"},
                   Case{0.9f, 1, "100%"}}) {
        loader->ShowProgress(c.progress);
        EXPECT_FLOAT_EQ(world->Find("Fill")->GetComponent<Image>()->fillAmount, c.fill) << c.progress;
        EXPECT_EQ(TextOf("Percent"), c.text) << c.progress;
    }
    Frames(1);
    EXPECT_EQ(world->ActiveScene(), scene);  // a panel never shown loads nothing
}

// Guards the links between the battle scene's data and the hub's fields: a widget renamed or
// dropped in the scene would leave its field null.
TEST_F(SceneTripTest, BattleSceneCarriesEveryConfiguredWidget) {
    LoadScene("battle");
    GameHelper& gh = hub();
    for (GameObject* o : {gh.DonPanel, gh.GoldPanel, gh.GoldLitePanel, gh.PanelNehvatkiCrystalov, gh.AchivPanel,
                          gh.InfoPanel, gh.OcenPanel, gh.FortunePanel, gh.BossPanel, gh.BossFailPanel,
                          gh.BossCounter, gh.SkillsPanel, gh.StartPosition, gh.GoldTargetPosition,
                          gh.ClickTextSpawn, gh.CritClickTextSpawn})
        EXPECT_NE(o, nullptr);
    for (Text* t : {gh.GoldLiteText, gh.GoldAdText, gh.MobName, gh.DamageText, gh.ArmorShower,
                    gh.CurrentMobsTillBoss, gh.MaxMobsTillBoss, gh.PlayerGoldUI, gh.SoulText, gh.CrystalsText,
                    gh.BossDie, gh.CurrentHealth, gh.timertext, gh.TotalArtifactDamageMultiplierText})
        EXPECT_NE(t, nullptr);
    for (Canvas* c : {gh.ShopCanvas, gh.UpCanvas, gh.MenuCanvas, gh.ItemCanvas, gh.SoulCanvas}) EXPECT_NE(c, nullptr);
    for (Button* b : {gh.Item1, gh.Item2, gh.Item3, gh.Arts}) EXPECT_NE(b, nullptr);
    EXPECT_NE(gh.CurrentHealthBar, nullptr);
    EXPECT_NE(gh.UpScrollRect, nullptr);
    EXPECT_EQ(gh.BGS.size(), 5u);
    // Only checks that each list has entries; what the prefabs contain is not looked at here.
    for (const auto* list : {&gh.MonstersPrefabs, &gh.BossPrefabs, &gh.RaidPrefabs, &gh.UniqPrefabs})
        EXPECT_FALSE(list->empty());
    for (ClickShower* c : gh.ClickTextPool) EXPECT_NE(c, nullptr);
    for (ClickShower* c : gh.CritClickTextPool) EXPECT_NE(c, nullptr);
    // The shop opens and closes through the canvas's enabled flag, and the scene must start with
    // it off.
    EXPECT_FALSE(gh.ShopCanvas->enabled);
    gh.OpenShop();
    EXPECT_TRUE(gh.ShopCanvas->enabled);
    gh.CloseShop();
    EXPECT_FALSE(gh.ShopCanvas->enabled);
}

TEST_F(SceneTripTest, TutorialGatesLiftWithTheirFlags) {
    struct Case { const char* flag; bool scrolls, items, arts; };
    // Each row after the first sets one flag and expects one gate to lift while the other two stay
    // shut. The null flag stands for a new player, with all three shut.
    for (Case c : {Case{nullptr, false, false, false}, Case{"FirstUp", true, false, false},
                   Case{"FirstArt", false, true, false}, Case{"FirstSoulLoot", false, false, true}}) {
        SCOPED_TRACE(c.flag ? c.flag : "fresh");
        prefs().DeleteAll();
        // Written before the scene loads, since the gates are checked right after loading with no
        // frame in between. The new world starts from this store alone.
        if (c.flag) prefs().SetString(c.flag, "1");
        world = std::make_unique<World>(ts.services);
        LoadScene("battle");
        GameHelper& gh = hub();
        EXPECT_EQ(gh.UpScrollRect->vertical, c.scrolls);
        EXPECT_EQ(gh.Item1->interactable, c.items);
        EXPECT_EQ(gh.Item3->interactable, c.items);
        EXPECT_EQ(gh.Arts->interactable, c.arts);
    }
}

}  // namespace
}  // namespace td::spine
