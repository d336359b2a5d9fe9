// The battle scene's tutorial cursors at creation.
#include "fight_fixture.h"

namespace td::fight {
namespace {

// Both tests look at the cursors straight after loading, before anything is tapped.
class TutorialTest : public FightTest {};

TEST_F(TutorialTest, TapCursorOnTheFirstVisitOnly) {
    Load();
    EXPECT_TRUE(Shown("TapCursor"));
    EXPECT_EQ(prefs().GetString("FirstTap"), "1");

    // A new World on the same services is a second visit: the objects are new but the stored
    // FirstTap key remains, and that key alone keeps the cursor hidden.
    world = std::make_unique<World>(ts.services);
    Load();
    EXPECT_FALSE(Shown("TapCursor")) << "even though no monster was killed";
}

TEST_F(TutorialTest, CreationHidesTheUpgradeItemsAndBackCursors) {
    // The cursors are switched on in the scene text first, since ones that start inactive would
    // pass without being hidden. The search must match the fixture's text exactly, or the
    // assertion stops the test.
    std::string scene = FightScene();
    for (const char* name : {"UpCursor", "ArtCursor", "BackCursor", "BackBlockCursor"}) {
        const std::string from = std::string(R"("name": ")") + name + R"(", "rect": [0, 0, 10, 10], "active": false)";
        const auto at = scene.find(from);
        ASSERT_NE(at, std::string::npos) << name;
        scene.replace(at, from.size(), std::string(R"("name": ")") + name + R"(", "rect": [0, 0, 10, 10])");
    }
    LoadJson(scene);
    EXPECT_FALSE(Shown("UpCursor"));
    EXPECT_FALSE(Shown("ArtCursor"));
    EXPECT_FALSE(Shown("BackCursor"));
    EXPECT_TRUE(Shown("BackBlockCursor")) << "only the three cursors are hidden";
}

}  // namespace
}  // namespace td::fight
