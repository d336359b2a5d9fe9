// The engine demo scene end to end: input, routines, templates and physics change what the
// offscreen screenshot shows.
#include "DemoComponents.h"
#include "Pixels.h"
#include "TempDir.h"

#include "app/runner/Runner.h"
#include "engine/Engine.h"
#include "sdl/LateLibs.h"
#include "sdl/Screenshot.h"
#include "shared/Format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pixels::Rgb;

// A free function, so that the fixture can build its runner in a member initializer with the data
// folder already set.
td::RunnerOptions DemoOptions() {
    td::RunnerOptions o;
    o.dataDir = TAPDELVE_TESTS_DIR "/data";
    return o;
}

// The scene runs in the runner, as scenario scripts drive scenes.
class EngineDemo : public ::testing::Test {
protected:
    // Finds the board in the freshly loaded world. The fatal check keeps a test body from running
    // with a null board.
    void SetUp() override {
        runner.Execute("load engine_demo");
        board = runner.world().FindSingle<demo::DemoBoard>();
        ASSERT_NE(board, nullptr);
    }

    // Renders the current frame to a PNG and loads it back.
    SDL_Surface* Shot() {
        std::string file = dir / "shot.png";
        runner.Execute("screenshot " + file);
        // The caller owns the returned surface and must free it. A failed load is only a non-fatal
        // failure here and still returns null, so callers assert on the result before reading
        // pixels.
        SDL_Surface* s = td::sdl::ImageLib()->LoadFile(file);
        EXPECT_NE(s, nullptr) << SDL_GetError();
        return s;
    }

    // Members are destroyed in reverse order, so the runner goes away before the folder its
    // screenshots are written to.
    TempDir dir;
    td::Runner runner{DemoOptions()};
    demo::DemoBoard* board = nullptr;
};

struct Spot {
    const char* what;
    int x, y;
    Rgb expected;
};

TEST_F(EngineDemo, ScreenshotIsFullSizeWithCanvasOverWorldSprites) {
    runner.Execute("frames 5");
    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 1080);
    EXPECT_EQ(s->h, 1920);

    // Each spot is a point inside one flat area of the picture, and its text names that area when
    // the colour is off.
    const Spot spots[] = {
        {"header image", 1000, 20, pixels::Of({0.8f, 0.1f, 0.1f, 1})},
        {"world sprite through the camera", 400, 800, pixels::Of({0.1f, 0.8f, 0.2f, 1})},
        {"canvas image over the world sprite", 540, 960, {255, 255, 255}},
        {"first template copy", 110, 650, pixels::Of({1, 0.5f, 0, 1})},
        {"second template copy", 610, 650, pixels::Of({0.5f, 0, 0.8f, 1})},
        {"filled half of the bar", 200, 1530, pixels::Of({0.95f, 0.85f, 0.1f, 1})},
        {"unfilled half of the bar", 900, 1530, pixels::Of({0.2f, 0.2f, 0.2f, 1})},
        {"toggle off: no checkmark", 160, 510, pixels::Of({0.5f, 0.5f, 0.5f, 1})},
        {"camera background", 1050, 1900, pixels::Of({0.1f, 0.3f, 0.3f, 1})},
    };
    for (const Spot& spot : spots)
        EXPECT_TRUE(pixels::Near(pixels::At(s, spot.x, spot.y), spot.expected))
            << spot.what << " at " << spot.x << "," << spot.y << ": " << pixels::At(s, spot.x, spot.y)
            << " instead of " << spot.expected;
    EXPECT_TRUE(pixels::Placeholder(pixels::At(s, 980, 310))) << "a missing sprite shows as checks";
    SDL_FreeSurface(s);
}

TEST_F(EngineDemo, PlayerActionsReachTheSceneAndTheScreenshot) {
    // The lines run in order against one world. The frame between the two presses keeps them
    // apart, and the long run at the end gives the timed parts room to happen.
    for (const char* line : {"press PressButton", "frames 1", "press PressButton", "toggle FlagToggle on",
                             "tap Target", "call LevelSlider Slider.SetValue 0.25",
                             "frames 90"})  // the ball falls through the goal; the routine ticks
        runner.Execute(line);

    EXPECT_EQ(board->Presses, 2);
    EXPECT_EQ(runner.Print("text Counter"), "2");
    EXPECT_TRUE(board->Flag);
    EXPECT_EQ(runner.Print("active Checkmark"), "1");
    // DemoTarget::OnTap sets the animator trigger and calls Tapped, so one tap has to show up both
    // here and in the trigger count below.
    EXPECT_EQ(board->Taps, 1);
    EXPECT_EQ(runner.world().Find("Target")->GetComponent<td::Animator>()->TriggerCount("Hit"), 1);
    // With the default TickSeconds of 0.25, five ticks take 1.25 seconds of scene time. A lower
    // bound is enough, because the label check builds its text from the live count.
    EXPECT_GE(board->Ticks, 5);
    EXPECT_EQ(runner.Print("text TickLabel"), "ticks " + td::Pattern(static_cast<double>(board->Ticks), "0"));
    // DemoProbe hands over the tag of the collider it entered, which becomes the end of the label
    // text.
    EXPECT_EQ(board->Triggers, 1);
    EXPECT_EQ(runner.Print("text TriggerLabel"), "entered Goal");
    EXPECT_EQ(runner.Print("text Badge A/Label"), "Alpha");
    EXPECT_EQ(runner.Print("text Badge B/Label"), "Beta");

    SDL_Surface* s = Shot();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(pixels::Near(pixels::At(s, 160, 510), {255, 255, 255})) << "checkmark shown";
    // The bar is now a quarter full, so the edge of the fill has to lie between x 250 and x 400.
    EXPECT_TRUE(pixels::Near(pixels::At(s, 250, 1530), pixels::Of({0.95f, 0.85f, 0.1f, 1})));
    EXPECT_TRUE(pixels::Near(pixels::At(s, 400, 1530), pixels::Of({0.2f, 0.2f, 0.2f, 1})))
        << "bar follows the slider";
    SDL_FreeSurface(s);
}

TEST_F(EngineDemo, ScreenshotIntoAMissingFolderFailsWithAMessage) {
    std::string error;
    // The folder does not exist, so writing must return false and name the target file in the
    // message.
    EXPECT_FALSE(td::sdl::RenderScreenshot(runner.world(), dir / "no/such/folder/shot.png", &error));
    EXPECT_NE(error.find("shot.png"), std::string::npos) << error;
}

}  // namespace
