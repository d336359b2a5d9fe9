// Prestige on the real battle scene: the button's gate, the reward, what the restart deletes.
#include "core/GameHelper.h"
#include "core/InvHelper.h"
#include "core/Prestige.h"
#include "engine/Engine.h"
#include "rewards/AchivHelper.h"
#include "upgrades/UpgradeRow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace td {
namespace {

// Loads the full battle scene from a stored stage. The accessors look their object up on every
// call because a prestige reloads the scene and replaces the hub and the rows, so a kept reference
// to those would dangle.
class PrestigeTest : public ::testing::Test {
protected:
    TestServices ts;
    std::unique_ptr<World> world = std::make_unique<World>(ts.services);
    Prefs& prefs() { return ts.services.prefs; }

    void Load(double stage) {
        // The stage goes into the store before the load, because the hub reads it while starting.
        // The frame afterwards lets state that is refreshed per frame, such as the button, settle.
        prefs().SetFloat("Count", static_cast<float>(stage));
        world->LoadSceneNow("battle");
        world->StartPending();
        world->Frame(1.0 / 60);
    }
    GameHelper& gh() { return *world->FindSingle<GameHelper>(); }
    Prestige& prestige() { return *world->FindSingle<Prestige>(); }
    UpgradeRow& item(int n) { return *world->Find("UpButtonItem " + std::to_string(n))->GetComponent<UpButtonItems>(); }
    // Level 1 is below the threshold of each row, so after this the levels add nothing to the
    // reward.
    void ResetLevels() {
        world->FindSingle<UpButtonHelper>()->ExpLvl = 1;
        for (int n = 1; n <= 30; ++n) item(n).ExpLvl = 1;
    }
};

TEST_F(PrestigeTest, ButtonOpensFromStageNinety) {
    Load(89);
    EXPECT_FALSE(prestige().PrestigeButton->interactable);
    // Changing Count does not touch the button by itself; the next frame reopens the gate. 89 is
    // the last closed stage.
    gh().Count = 90;
    world->Frame(1.0 / 60);
    EXPECT_TRUE(prestige().PrestigeButton->interactable);
}

// The reward is (levels above their thresholds + stage part) * 1.5. The stages used fit a stage
// part of ((stage - 75) / 15) to the power 1.7: 0 at 75, 1 at 90 and 15^1.7 at 300. Thresholds
// fall along the rows, from 9 for the tap row and item 18 to 8 for items 19 and 24, 7 for 25 and
// 28, and 6 for 29 and 30.
TEST_F(PrestigeTest, RewardFromLevelsAboveTheirThresholdsAndTheStage) {
    Load(90);
    struct Case { double stage; int row; double level; double reward; };  // row 0: the tap row
    const Case cases[] = {
        {90, 1, 9, 1.5},                                 // nothing above its threshold
        {300, 1, 1, std::pow(15.0, 1.7) * 1.5},          // about 149.78
        {90, 0, 20, (11 + 1) * 1.5},                     // the tap row: 20 - 9
        {90, 30, 20, (14 + 1) * 1.5},                    // item 30: 20 - 6
        {90, 18, 10, (1 + 1) * 1.5}, {90, 19, 9, (1 + 1) * 1.5}, {90, 24, 9, (1 + 1) * 1.5},
        {90, 25, 8, (1 + 1) * 1.5},  {90, 28, 8, (1 + 1) * 1.5}, {90, 29, 7, (1 + 1) * 1.5},
        {75, 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Without the reset, the level raised by the previous case would still count in this one.
        ResetLevels();
        gh().Count = c.stage;
        (c.row == 0 ? static_cast<UpgradeRow&>(*world->FindSingle<UpButtonHelper>()) : item(c.row)).ExpLvl = c.level;
        gh().PrestigeCalc();
        EXPECT_NEAR(gh().PrestigeReward, c.reward, 1e-9) << "stage " << c.stage << " row " << c.row;
    }
    ResetLevels();
    gh().Count = 300;
    // The two bonuses multiply the finished reward, so 149.78 becomes three times as much (2 *
    // 1.5).
    gh().Orb_Of_Souls_Bonus = 2;
    world->FindSingle<InvHelper>()->OrbivaleSoulLvl = 1.5f;
    gh().PrestigeCalc();
    EXPECT_NEAR(gh().PrestigeReward, std::pow(15.0, 1.7) * 1.5 * 2 * 1.5, 1e-9);
}

TEST_F(PrestigeTest, ConfirmationDeletesTheRunAndKeepsTheRest) {
    const std::vector<std::string> kept = {"LadderScore", "Crystals", "Wood", "FirstUp", "AchivKillMonster100",
                                           "OfflineGoldTime", "AchivDungeon10"};
    // Only the presence of most keys matters, so any text will do. The two numeric ones are
    // written again below with their own types.
    for (const std::string& k : kept) prefs().SetString(k, "1");
    prefs().SetFloat("LadderScore", 120);
    prefs().SetInt("AchivDungeon10", 10);
    prefs().SetInt("AchivDungeon100", 40);
    for (int n = 1; n <= 5; ++n) prefs().SetString("Skill" + std::to_string(n) + "CD", "5");
    Load(120);
    gh().PlayerGold = 1e12;
    world->FindSingle<UpButtonItems>()->ButtonPriceCount = 0;
    // A real purchase gives the run upgrade state to lose; after the reload item 3 must be back at
    // a count of 0.
    item(3).UpClick();
    AchivHelper& achiv = *world->FindSingle<AchivHelper>();
    InvHelper& inv = *world->FindSingle<InvHelper>();
    const double souls = inv.PlayerSoul;

    // Activation opens the panel and works out SoulReward; Confirmation then pays that amount, so
    // the order matters.
    prestige().PrestigeActivation();
    ASSERT_TRUE(prestige().PrestigeSesc->activeSelf());
    const double reward = prestige().SoulReward;
    EXPECT_GT(reward, 0);
    prestige().Confirmation();
    prestige().Confirmation();  // a second press before the reload does nothing

    EXPECT_EQ(inv.PlayerSoul, souls + reward);
    // The store keeps floats, so the expected double is narrowed before the comparison.
    EXPECT_EQ(prefs().Float("PlayerSoul"), static_cast<float>(souls + reward)) << "stored before anything is deleted";
    // One prestige advances both counters by one. A value of 2 would mean that the second press
    // had counted.
    EXPECT_EQ(prefs().Int("AchivPrestige1"), 1);
    EXPECT_EQ(prefs().Int("AchivPrestige5"), 1);
    std::vector<std::string> deleted = {"Count", "PlayerGold", "HeroUpCount", "HeroExp", "AchivDungeon100"};
    for (int n = 1; n <= 5; ++n) {
        deleted.push_back("Skill" + std::to_string(n) + "CD");
        deleted.push_back("Skill" + std::to_string(n) + "Lvl");
    }
    for (int n = 1; n <= 30; ++n) {
        deleted.push_back("Item" + std::to_string(n) + "UpCount");
        deleted.push_back("Item" + std::to_string(n) + "Exp");
    }
    for (const std::string& k : deleted) EXPECT_FALSE(prefs().HasKey(k)) << k;
    for (const std::string& k : kept) EXPECT_TRUE(prefs().HasKey(k)) << k;
    EXPECT_EQ(achiv.AchivDungeon100, 0);
    // The reload is only pending here, so the deletions above are checked before the new scene can
    // write its own keys.
    EXPECT_TRUE(world->SceneChangePending());

    // The reload: the old run writes nothing back, the new one starts from its defaults.
    world->Frame(1.0 / 60);
    // The second frame lets the new scene run after the change. The hub found from here on is a
    // new object.
    world->Frame(1.0 / 60);
    EXPECT_FALSE(prefs().HasKey("Count"));
    EXPECT_FALSE(prefs().HasKey("PlayerGold"));
    EXPECT_EQ(gh().Count, 1);
    EXPECT_EQ(gh().PlayerGold, 0);
    EXPECT_EQ(item(3).ButtonPriceCount, 0);
    EXPECT_EQ(world->FindSingle<UpButtonHelper>()->ButtonPriceCount, 1);
    // The inventory object survives the reload, which is why the reference taken before it may
    // still be used and the paid souls are still there.
    EXPECT_EQ(world->FindSingle<InvHelper>(), &inv) << "the inventory hub lives on";
    EXPECT_EQ(inv.PlayerSoul, souls + reward);
}

}  // namespace
}  // namespace td
