// The battle hub: start-up, HUD texts, saves, panels, rewards and the best-stage report.
#include "spine_fixture.h"

#include "shared/Format.h"
#include "upgrades/UpgradeRow.h"

#include <cmath>

namespace td::spine {
namespace {

// With an empty store the hub falls back to its defaults. Zero gold shows as an empty text,
// whereas zero souls and crystals show a 0.
TEST_F(SpineTest, FreshStoreStartsAtStageOne) {
    LoadHub();
    // The labels are refreshed per frame, so one has to pass before they are read.
    Frames(1);
    GameHelper& gh = hub();
    EXPECT_EQ(gh.Count, 1);
    EXPECT_DOUBLE_EQ(gh.Multiplier, 1.55);
    EXPECT_EQ(gh.PlayerGold, 0);
    EXPECT_EQ(gh.critChance, 15);
    EXPECT_EQ(gh.critMult, 2);
    EXPECT_EQ(TextOf("PlayerGoldUI"), "");
    EXPECT_EQ(TextOf("SoulText"), " 0");
    EXPECT_EQ(TextOf("CrystalsText"), "0");
    EXPECT_EQ(TextOf("BossDie"), "Dungeon:1");
    EXPECT_EQ(TextOf("TotalArtifactDamageMultiplierText"), "0%");
    EXPECT_EQ(TextOf("CurrentMobsTillBoss"), "0");
    EXPECT_EQ(TextOf("MaxMobsTillBoss"), "10");
    // The first monster is scaled to the stage and counted.
    ASSERT_NE(Monster(), nullptr);
    EXPECT_DOUBLE_EQ(Monster()->MaxHealth, 10 * 1.55);
    // The first monster already counts towards the boss although the label still says 0.
    EXPECT_EQ(gh.BossSpawnCount, 1);
}

TEST_F(SpineTest, StoredStageAndGoldAreLoaded) {
    prefs().SetFloat("Count", 10);
    // Gold is stored as text and the stage as a float, so each has to be written with the matching
    // call.
    prefs().SetString("PlayerGold", "1234");
    LoadHub();
    Frames(1);
    EXPECT_EQ(hub().Count, 10);
    EXPECT_NEAR(hub().Multiplier, 80.04, 0.01);
    EXPECT_EQ(TextOf("PlayerGoldUI"), "1.23K");
    EXPECT_EQ(TextOf("BossDie"), "Dungeon:10");
}

TEST_F(SpineTest, GoldTextThatDoesNotParseLeavesZero) {
    // Text that is not a number as a whole counts as no gold; the leading 12 is not picked up.
    prefs().SetString("PlayerGold", "12,5 gold");
    LoadHub();
    Frames(1);
    EXPECT_EQ(hub().PlayerGold, 0);
    ASSERT_NE(Monster(), nullptr);  // the start-up went on
}

// The limits are applied during a frame, not on assignment, so a value outside them can exist
// until the next one. The cap itself is allowed.
TEST_F(SpineTest, GoldIsKeptWithinZeroAndTheCapEveryFrame) {
    LoadHub();
    struct Case { double gold, after; };
    for (Case c : {Case{-5, 0}, Case{1e251, 1e250}, Case{1e250, 1e250}, Case{42, 42}}) {
        hub().PlayerGold = c.gold;
        Frames(1);
        EXPECT_EQ(hub().PlayerGold, c.after) << c.gold;
    }
}

TEST_F(SpineTest, HudFollowsTheHubs) {
    LoadHub();
    hub().HeroDamage = 2;
    inv().PlayerSoul = 1500;
    // The crystals label rounds to a whole number, so 12.6 shows as 13.
    inv().Crystals = 12.6;
    Frames(1);
    EXPECT_EQ(TextOf("DamageText"), "2 Tap Damage");
    EXPECT_EQ(TextOf("SoulText"), " 1.5K");
    EXPECT_EQ(TextOf("CrystalsText"), "13");
}

TEST_F(SpineTest, GoldIsSavedEveryTenSeconds) {
    LoadHub();
    hub().PlayerGold = 77;
    // The checks lie just before and after 10 s, then at 19.9 s and 20.2 s. This shows that the
    // timer repeats and that a change in gold does not trigger a save by itself.
    Wait(9.9);
    EXPECT_FALSE(prefs().HasKey("PlayerGold"));
    Wait(0.2);
    EXPECT_EQ(prefs().GetString("PlayerGold"), "77");
    hub().PlayerGold = 1e250;
    Wait(9.8);
    EXPECT_EQ(prefs().GetString("PlayerGold"), "77");
    Wait(0.3);
    // Gold this large is written in the general number format, so the expected text comes from the
    // same function.
    EXPECT_EQ(prefs().GetString("PlayerGold"), GeneralText(1e250));
    EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "GoldSaved"), 2);
}

TEST_F(SpineTest, ExperienceSaveWritesOnlyBoughtRows) {
    LoadJson(R"({ "objects": [
      { "name": "UpButtonHelper", "components": [ { "type": "UpButtonHelper", "ProggressBarMax": 10 } ] },
      { "name": "UpButtonItem 1", "components": [ { "type": "UpButtonItems", "ProggressBarMax": 10 } ] },
      { "name": "UpButtonItem 2", "components": [ { "type": "UpButtonItems", "ProggressBarMax": 10 } ] },
      { "name": "GameHelper", "components": [ { "type": "GameHelper" } ] } ] })");
    GameHelper& gh = hub();
    ASSERT_NE(gh._upButtonHelper, nullptr);
    ASSERT_NE(gh._upButtonItems[0], nullptr);
    ASSERT_NE(gh._upButtonItems[1], nullptr);
    // The scene has fewer item rows than the hub has slots. Slots without a row stay null, and the
    // save has to skip them.
    EXPECT_EQ(gh._upButtonItems[2], nullptr);
    gh._upButtonHelper->TotalExp = 5;
    // An item row is written only once it has been bought, so its key stays absent at level 0. The
    // tap row is written in any case.
    gh._upButtonItems[0]->Leveluped = 0;
    gh._upButtonItems[1]->Leveluped = 1;
    gh._upButtonItems[1]->TotalExp = 12;
    Wait(10.1);
    EXPECT_EQ(prefs().GetFloat("HeroExp"), 5);
    EXPECT_FALSE(prefs().HasKey("Item1Exp"));
    EXPECT_EQ(prefs().GetFloat("Item2Exp"), 12);
    EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "ExpSaved"), 1);
}

// The save bodies run when the scene is left, the app quits or pauses; never on a reload
// (prestige) or after StopSaves (save wipe).
TEST_F(SpineTest, SaveBodiesRunOnLeavingButNotOnReload) {
    // The actions have no captures, so they fit a plain function pointer and the table needs no
    // other setup.
    struct Case {
        const char* what;
        void (*act)(World&, GameHelper&);
        bool saved;
    };
    const Case cases[] = {
        {"scene change", [](World& w, GameHelper&) { w.LoadScene("menu"); }, true},
        {"quit", [](World& w, GameHelper&) { w.Quit(); }, true},
        {"pause", [](World& w, GameHelper&) { w.Pause(true); }, true},
        {"resume", [](World& w, GameHelper&) { w.Pause(false); }, false},
        {"reload", [](World& w, GameHelper&) { w.ReloadScene(); }, false},
        {"stopped, then quit", [](World& w, GameHelper& g) { g.StopSaves(); w.Quit(); }, false},
        {"stopped, then scene change", [](World& w, GameHelper& g) { g.StopSaves(); w.LoadScene("menu"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Store and log are emptied for each case, since a key or line from the one before would
        // make the check meaningless.
        prefs().DeleteAll();
        ts.log.lines.clear();
        world = std::make_unique<World>(ts.services);
        LoadHub();
        hub().PlayerGold = 321;
        // No frame runs between the action and the checks, so the save has to happen inside the
        // call itself.
        c.act(*world, hub());
        EXPECT_EQ(prefs().HasKey("PlayerGold"), c.saved);
        if (c.saved) {
            EXPECT_EQ(prefs().GetString("PlayerGold"), "321");
        }
        // The whole bodies run, their log lines included.
        const int rounds = c.saved ? 1 : 0;
        EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "GoldSaved"), rounds);
        EXPECT_EQ(std::count(ts.log.lines.begin(), ts.log.lines.end(), "ExpSaved"), rounds);
    }
}

TEST_F(SpineTest, StoppedSavesNoLongerRunPeriodically) {
    LoadHub();
    hub().StopSaves();
    // Long enough for two save periods to pass.
    Wait(25);
    EXPECT_FALSE(prefs().HasKey("PlayerGold"));
}

TEST_F(SpineTest, PanelTogglesFlipTheirPanel) {
    LoadHub();
    GameHelper& gh = hub();
    gh.InfoPanel_ShowAndHide();
    EXPECT_TRUE(Shown("InfoPanel"));
    gh.InfoPanel_ShowAndHide();
    EXPECT_FALSE(Shown("InfoPanel"));
    // This call does two things: it flips the panel and opens the store page.
    gh.OcenPanelSsilka();
    EXPECT_TRUE(Shown("OcenPanel"));
    ASSERT_EQ(ts.links.opened.size(), 1u);
    EXPECT_EQ(ts.links.opened[0], "https://tapdelve.example/store");
    gh.ShowLadderUI();
    EXPECT_EQ(ts.games.leaderboardScreens, 1);
    gh.DonPanel_ShowAndHide();  // absent panel: nothing happens
}

// At stage 1 the multiplier is 1.55, so the free reward is 1.55 * 120 = 186 and the advert offer
// 1.55 * 450 = 697.5. Claiming pays the gold and also closes the panel.
TEST_F(SpineTest, LiteGoldPaysMultiplierTimes120) {
    LoadHub();
    GameHelper& gh = hub();
    gh.GoldLitePanel_ShowAndHide();
    EXPECT_TRUE(Shown("GoldLitePanel"));
    EXPECT_EQ(TextOf("GoldLiteText"), "Free gold +186");
    gh.profitbonus = 3;  // no potion or realm factor applies to this reward
    gh.LiteGoldClaim();
    EXPECT_DOUBLE_EQ(gh.PlayerGold, 1.55 * 120);
    EXPECT_FALSE(Shown("GoldLitePanel"));
    gh.GoldPanel_ShowAndHide();
    EXPECT_EQ(TextOf("GoldAdText"), "Gold for an advert +697.5");
}

// Only a flag of exactly 1 pays: 1.55 * 450 * 1.5 * 2 = 2092.5. The handler then lowers the flag
// to 0, so the second call adds nothing. A flag of 2 is neither paid nor cleared.
TEST_F(SpineTest, WheelGoldIsPaidOncePerRaisedFlag) {
    LoadHub();
    GameHelper& gh = hub();
    gh.profitbonus = 2;
    gh.Golden_Belt_ArtifactGoldMultiplier = 1.5;
    struct Case { int flag; double paid; int flagAfter; };
    for (Case c : {Case{0, 0, 0}, Case{2, 0, 2}, Case{1, 1.55 * 450 * 1.5 * 2, 0}}) {
        gh.PlayerGold = 0;
        gh.RuletcaGoldReward = c.flag;
        gh.RuletcaGoldRewardHandler();
        gh.RuletcaGoldRewardHandler();
        EXPECT_DOUBLE_EQ(gh.PlayerGold, c.paid) << c.flag;
        EXPECT_EQ(gh.RuletcaGoldReward, c.flagAfter);
    }
}

TEST_F(SpineTest, BestStageIsReportedAtSixThenTwelve) {
    LoadHub();
    GameHelper& gh = hub();
    std::vector<int64_t> reportedAt;
    for (int stage = 2; stage <= 13; ++stage) {
        gh.StageAdvance();
        ASSERT_EQ(gh.Count, stage);
        // A longer list of scores means that this advance sent a report, so the stage is noted.
        if (ts.games.scores.size() > reportedAt.size()) reportedAt.push_back(stage);
    }
    EXPECT_EQ(reportedAt, (std::vector<int64_t>{6, 12}));
    ASSERT_EQ(ts.games.scores.size(), 2u);
    EXPECT_EQ(ts.games.scores[1].score, 12);
    EXPECT_EQ(ts.games.scores[1].board, "best_stage");
    EXPECT_EQ(prefs().GetFloat("LadderScore"), 12);
    // The hub keeps the last reported stage here and measures the next report against it.
    EXPECT_EQ(inv().RarevExploredCount, 12);
}

// The text is (total - 1) * 100 * pellamor. For 4 and 2 that is 3 * 100 * 2 = 600%; multiplying
// the two factors first would give 700%. Large values are shortened, so 200000 becomes 200K.
TEST_F(SpineTest, ArtifactBonusText) {
    LoadHub();
    GameHelper& gh = hub();
    struct Case { double total, pellamor; const char* text; };
    for (Case c : {Case{1, 1, "0%"}, Case{1.5, 1, "50%"}, Case{4, 2, "600%"}, Case{2001, 1, "200K%"}}) {
        gh.TotalArtifactDamageMultiplier = c.total;
        gh.TotalPellamorKoef = c.pellamor;
        gh.TotalArtifactDamageMultiplierTextUpdate();
        EXPECT_EQ(TextOf("TotalArtifactDamageMultiplierText"), c.text) << c.total;
    }
}

TEST_F(SpineTest, DragonIsRemovedOneSecondAfterStart) {
    LoadJson(R"({ "objects": [
      { "name": "Dragon", "tag": "Kruum" },
      { "name": "GameHelper", "components": [ { "type": "GameHelper" } ] } ] })");
    // The checks at 0.9 s and 1.1 s bracket the removal.
    Wait(0.9);
    EXPECT_NE(world->FindFirstWithTag("Kruum"), nullptr);
    Wait(0.2);
    EXPECT_EQ(world->FindFirstWithTag("Kruum"), nullptr);
}

// The two bonuses are added and then multiplied by the realm factor, (3 + 2) * 2 = 10, so 10 gold
// becomes 100 and 1 more adds 10. Multiplying all three would give a factor of 12.
TEST_F(SpineTest, GoldCreditsApplyTheirFactors) {
    LoadHub();
    GameHelper& gh = hub();
    gh.profitbonus = 3;
    gh.raiderbonus = 2;
    inv().OrbivaleGoldLvl = 2;
    gh.TakeSkillGold(10);
    EXPECT_DOUBLE_EQ(gh.PlayerGold, 100);
    gh.TakeGold(1);
    EXPECT_DOUBLE_EQ(gh.PlayerGold, 110);
}

TEST_F(SpineTest, SoulsAndResourcesAreCreditedAndWrittenAtOnce) {
    LoadHub();
    GameHelper& gh = hub();
    gh.gloomcore = 2;
    gh.barsetka = 3;
    gh.AoDActivationBonus = 1.5;
    // Counted before the first credit, so that the effects can be told apart from the scene's own
    // objects.
    const size_t objects = world->Objects().size();
    gh.TakeSoul(2);
    EXPECT_EQ(world->Objects().size(), objects + 1);  // the gain effect, for one second
    EXPECT_DOUBLE_EQ(inv().PlayerSoul, 6);
    // No frame has run since the credit, so the store was written inside the call and does not
    // wait for a periodic save.
    EXPECT_EQ(prefs().GetFloat("PlayerSoul"), 6);
    for (const ResourceInfo& r : InvHelper::Resources()) {
        // Each resource grows by 2 * 3 * 1.5 = 9. Going through the table checks that a resource's
        // id, field and key belong together.
        gh.TakeResource(r.id, 2);
        EXPECT_EQ(inv().*r.field, 9) << r.key;
        EXPECT_EQ(prefs().GetFloat(r.key), 9) << r.key;
    }
    gh.TakeWood(1);
    // Wood already holds 9 from the loop, and 1 * 3 * 1.5 = 4.5 more makes 13.5.
    EXPECT_EQ(inv().Wood, 13.5f);
    Wait(1.1);
    EXPECT_EQ(world->Objects().size(), objects);
}

}  // namespace
}  // namespace td::spine
