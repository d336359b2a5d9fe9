// The window's frame loop in-process (offscreen): app events, quitting and the mouse.
#include "engine/Engine.h"
#include "sdl/GameWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Records the application callbacks it receives, so that a test can compare their order and number
// after the loop has ended.
class AppEvents : public td::Component {
public:
    std::vector<bool> pauses;
    int quits = 0, updates = 0, quitAfterUpdates = 0;
    void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
    void OnApplicationQuit() override { ++quits; }
    void Update() override {
        // The counter is raised before the comparison and so starts at 1; the default
        // quitAfterUpdates of 0 therefore never asks to quit.
        if (++updates == quitAfterUpdates) world().RequestQuit();
    }
};

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

class GameWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads these variables when video starts, so they must be set before Open. The last
        // argument replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
        std::string error;
        window = td::sdl::GameWindow::Open(TAPDELVE_ROOT "/assets", ts.log, &error);
        ASSERT_NE(window, nullptr) << error;
        // Pumping first moves pending system events into the queue, so that the flush removes them
        // too. Left there, they could reach the loop along with the events a test pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own start-up events
        events = world.Create("App")->AddComponent<AppEvents>();
    }
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    // The world uses the services and the window is given their log, so the services are declared
    // first and destroyed last.
    td::TestServices ts;
    td::World world{ts.services};
    std::unique_ptr<td::sdl::GameWindow> window;
    AppEvents* events = nullptr;
};

TEST_F(GameWindowTest, MinimizingPausesAndRestoringResumes) {
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    Push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));  // told twice, paused once
    Push(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    SDL_Event bg{};
    bg.type = SDL_APP_WILLENTERBACKGROUND;
    Push(bg);
    window->Run(world, 3);
    // Four events give three callbacks: the second minimize changes nothing, restoring resumes,
    // and going to the background pauses again.
    EXPECT_EQ(events->pauses, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(world.frameCount(), 3u);
    EXPECT_EQ(events->quits, 1) << "leaving the loop quits the world";
}

TEST_F(GameWindowTest, ClosingTheWindowQuitsBeforeAnotherFrame) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // The quit event is already queued when the loop starts, so none of the 100 allowed frames may
    // run.
    window->Run(world, 100);
    EXPECT_EQ(world.frameCount(), 0u);
    EXPECT_EQ(events->quits, 1);
}

TEST_F(GameWindowTest, TheGameAskingToQuitEndsTheLoop) {
    events->quitAfterUpdates = 4;
    // Only the request made in the fourth update can end this loop; a fifth update would mean the
    // request was acted on too late.
    window->Run(world);  // no frame limit
    EXPECT_EQ(events->updates, 4);
    EXPECT_EQ(events->quits, 1);
}

TEST_F(GameWindowTest, MouseClicksReachButtonsThroughTheWindowScale) {
    td::GameObject* canvas = world.Create("Canvas");
    canvas->AddComponent<td::Canvas>();
    td::GameObject* b = world.Create("Button", canvas);
    b->AddComponent<td::RectTransform>()->rect = {800, 1700, 200, 100};  // window 400..500 x 850..900
    b->AddComponent<td::Image>()->raycastTarget = true;
    int clicks = 0;
    b->AddComponent<td::Button>()->onClick.AddListener([&] { ++clicks; });

    // Press and release are given in window pixels. The window is half the canvas size, so 450,
    // 875 becomes 900, 1750, the middle of the button.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 450;
        e.button.y = 875;
        Push(e);
    }
    window->Run(world, 2);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
