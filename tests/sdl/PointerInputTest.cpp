// SDL mouse and touch events becoming the world's pointers.
#include "engine/Engine.h"
#include "sdl/PointerInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The which value tells a real mouse, 0 here, from the SDL_TOUCH_MOUSEID that SDL puts on mouse
// events it makes from touches.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Finger positions are fractions of the window, here of a window as large as the canvas.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float canvasX, float canvasY) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // Canvas x 1075 of 1080 becomes about 0.995, which is the form SDL reports finger positions
    // in.
    e.tfinger.x = canvasX / td::kCanvasWidth;
    e.tfinger.y = canvasY / td::kCanvasHeight;
    return e;
}

class PointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        td::GameObject* canvas = world.Create("Canvas");
        canvas->AddComponent<td::Canvas>();
        for (int i = 0; i < 2; ++i) {
            td::GameObject* b = world.Create(i == 0 ? "Left" : "Right", canvas);
            // The buttons share the middle edge: the left one covers x 0 to 540, the right one 540
            // to 1080, and both cover y 0 to 400.
            b->AddComponent<td::RectTransform>()->rect = {i * 540.0f, 0, 540, 400};
            b->AddComponent<td::Image>()->raycastTarget = true;
            b->AddComponent<td::Button>()->onClick.AddListener([this, i] { ++clicks[i]; });
        }
    }
    // Hands over all events before running a single frame, so a press and its release arrive
    // within the same frame. Handle must return true even for pointer events that lead to no
    // click, such as the right button.
    void Feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) EXPECT_TRUE(input.Handle(e, world));
        world.Frame(1.0 / 60.0);
    }

    td::TestServices ts;
    td::World world{ts.services};
    td::sdl::PointerInput input;
    int clicks[2] = {0, 0};
};

TEST_F(PointerInputTest, MouseClicksWithTheLeftButtonOnly) {
    // The left click is counted first; the right click that follows at the same place must leave
    // the count at 1.
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 100, 100)});
    Feed({Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, 0, SDL_BUTTON_RIGHT),
          Mouse(SDL_MOUSEBUTTONUP, 100, 100, 0, SDL_BUTTON_RIGHT)});
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 0);
}

TEST_F(PointerInputTest, MouseEventsMadeFromTouchesAreIgnored) {
    // Each finger event is followed by its mouse twin at the same spot, as SDL sends them.
    // Counting both would give two clicks.
    Feed({Finger(SDL_FINGERDOWN, 77, 100, 100), Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID),
          Finger(SDL_FINGERUP, 77, 100, 100), Mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(clicks[0], 1);
}

TEST_F(PointerInputTest, EveryFingerIsItsOwnPointer) {
    // Two fingers down at once on two buttons, released in the opposite order.
    Feed({Finger(SDL_FINGERDOWN, 1001, 100, 100), Finger(SDL_FINGERDOWN, 2002, 800, 100),
          Finger(SDL_FINGERMOTION, 1001, 120, 110), Finger(SDL_FINGERUP, 2002, 800, 100),
          Finger(SDL_FINGERUP, 1001, 120, 110)});
    // Finger 1001 moved by 20, 10 but stayed on the left button, so its release still clicks.
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1);
    EXPECT_EQ(input.fingersDown(), 0);

    // A release never seen going down is dropped; a lifted finger's id is reused.
    Feed({Finger(SDL_FINGERUP, 5, 100, 100)});
    Feed({Finger(SDL_FINGERDOWN, 9, 800, 100), Finger(SDL_FINGERUP, 9, 800, 100)});
    // Counts carry over from the first part: the stray release leaves the left button at 1, and
    // the new tap brings the right one to 2.
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 2);
}

TEST_F(PointerInputTest, FingersLandAtTheirCanvasPositions) {
    const struct { float x, y; int left, right; } taps[] = {
        {1075, 395, 0, 1},  // inside the right button's far corner
        {535, 395, 1, 0},   // just left of the middle
        {1075, 405, 0, 0},  // just below both
    };
    for (const auto& t : taps) {
        // Clicks add up over the fixture's life, so they are cleared before each tap.
        clicks[0] = clicks[1] = 0;
        Feed({Finger(SDL_FINGERDOWN, 3, t.x, t.y), Finger(SDL_FINGERUP, 3, t.x, t.y)});
        EXPECT_EQ(clicks[0], t.left) << t.x << "," << t.y;
        EXPECT_EQ(clicks[1], t.right) << t.x << "," << t.y;
    }
}

TEST_F(PointerInputTest, WindowPositionsScaleIntoTheLetterboxedCanvas) {
    // The canvas is scaled to fit and centred. In the 1000 x 960 window the scale is 0.5 and the
    // canvas 540 wide, leaving bars of 230: x 232 maps to canvas 4, and x 228 to -4, outside. In
    // the 1160 high window the bars are 100, so y 102 maps to 4.
    const struct { const char* what; float w, h; int x, y; int left, right; } cases[] = {
        {"half-size window", 540, 960, 537, 198, 0, 1},   // canvas 1074, 396
        {"half-size window, below", 540, 960, 537, 202, 0, 0},
        {"wide window with bars", 1000, 960, 232, 100, 1, 0},  // canvas x 4
        {"in the left bar", 1000, 960, 228, 100, 0, 0},
        {"tall window with bars", 540, 1160, 10, 102, 1, 0},   // canvas y 4
    };
    for (const auto& c : cases) {
        input.SetWindowSize(c.w, c.h);
        clicks[0] = clicks[1] = 0;
        Feed({Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y), Mouse(SDL_MOUSEBUTTONUP, c.x, c.y)});
        EXPECT_EQ(clicks[0], c.left) << c.what;
        EXPECT_EQ(clicks[1], c.right) << c.what;
    }
    // The last case left a window with bars; this size has none, so finger fractions map straight
    // onto the canvas.
    input.SetWindowSize(540, 960);
    clicks[0] = clicks[1] = 0;
    Feed({Finger(SDL_FINGERDOWN, 4, 1075, 395), Finger(SDL_FINGERUP, 4, 1075, 395)});
    EXPECT_EQ(clicks[1], 1) << "fingers are fractions of the window";
}

TEST_F(PointerInputTest, OtherEventsAreLeftToTheWindow) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // False tells the caller that the event was not a pointer event and is still its own to
    // handle.
    EXPECT_FALSE(input.Handle(e, world));
}

}  // namespace
