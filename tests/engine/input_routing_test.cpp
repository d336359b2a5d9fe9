/*
 * Sends pointer events into small scenes of overlapping canvases, widgets and world colliders and
 * checks which object reacts. Pointer calls are queued on the world and delivered by Dispatch, so
 * a test can send several events together or change the scene between press and release. In the
 * routing scene, click listeners and the rock's probe write to one list, whose content and order
 * show who got the input. Scenes are rebuilt for each test or table row, so one row's changes
 * cannot leak into the next. Screen coordinates are canvas pixels with y growing downwards.
 */
#include "widgets_fixture.h"

#include <functional>
#include <map>
#include <vector>

using namespace td;

namespace {

using Objects = std::map<std::string, GameObject*>;

// Records every tap on its object as "tap:NAME".
class TapProbe : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<Pointer> taps;
    void OnTap(const Pointer& p) override {
        taps.push_back(p);
        if (log) log->push_back("tap:" + gameObject().name());
    }
};

// Two canvases over a world rock that fills the view:
//   Low (order 0): Under and Over share the centre (Over is the later sibling); Panel with a
//     child Inner in the top-left; LowBtn under HighBtn; a Label text and a Shade image.
//   High (order 5): HighBtn.
struct RoutingScene : Stage {
    std::vector<std::string> fired;
    Objects obj;
    Canvas *low = nullptr, *high = nullptr;
    TapProbe* rock = nullptr;

    // The rectangle is relative to the parent: Inner at (50, 50) inside Panel at (100, 100) covers
    // 150 to 250 on both axes. The listener copies the name because the parameter is gone by the
    // time a click arrives.
    Button* MakeButton(const std::string& name, GameObject* parent, Rect r) {
        GameObject* o = Ui(name, parent, r);
        obj[name] = o;
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([this, name] { fired.push_back(name); });
        return b;
    }

    // Creation order is part of the layout, because later siblings lie on top: Over must follow
    // Under, and Deco must follow Shade.
    RoutingScene() {
        MakeCamera();
        GameObject* r = world.Create("Rock");
        r->AddComponent<BoxCollider2D>()->size = {20, 20};
        rock = r->AddComponent<TapProbe>();
        rock->log = &fired;

        low = MakeCanvas("Low", 0);
        MakeButton("Under", &low->gameObject(), {440, 860, 200, 200});
        MakeButton("Over", &low->gameObject(), {440, 860, 200, 200});
        Button* panel = MakeButton("Panel", &low->gameObject(), {100, 100, 200, 200});
        MakeButton("Inner", &panel->gameObject(), {50, 50, 100, 100});
        MakeButton("LowBtn", &low->gameObject(), {700, 100, 200, 200});
        GameObject* label = Ui("Label", &low->gameObject(), {0, 1400, 1080, 200});
        label->AddComponent<Text>()->text = "not a widget";
        GameObject* shade = Ui("Shade", &low->gameObject(), {0, 1600, 1080, 200});
        shade->AddComponent<Image>()->raycastTarget = true;
        // Reaches 120 pixels further down than Shade, so a press at y 1700 tests Shade through
        // Deco and one at y 1850 tests Deco alone.
        GameObject* deco = Ui("Deco", &low->gameObject(), {0, 1600, 1080, 320});
        deco->AddComponent<Image>();  // drawn over Shade but lets presses through

        high = MakeCanvas("High", 5);
        MakeButton("HighBtn", &high->gameObject(), {700, 100, 200, 200});
        obj["Low"] = &low->gameObject();
        obj["High"] = &high->gameObject();
    }
};

class RoutingTest : public ::testing::Test, public RoutingScene {};

// An empty setup leaves the layout as built. An empty expected list means the press was swallowed,
// since one that falls through to the world is logged as tap:Rock.
struct RouteCase {
    const char* what;
    std::function<void(Objects&)> setup;
    Vec2 at;
    std::vector<std::string> expected;
};

TEST(InputRouting, PressGoesToTheTopmostReachableTarget) {
    auto button = [](GameObject* o) { return o->GetComponent<Button>(); };
    // Blocking differs from reacting: a non-interactable Over still takes the press, so Under
    // stays silent, while a hidden Over, or one whose Button is disabled, drops out and Under
    // fires. The point (110, 110) is inside Panel but short of Inner, which starts at 150, so the
    // parent gets it.
    const std::vector<RouteCase> cases = {
        {"later sibling on top", {}, {540, 960}, {"Over"}},
        {"deeper child on top", {}, {200, 200}, {"Inner"}},
        {"parent outside its child", {}, {110, 110}, {"Panel"}},
        {"higher canvas on top", {}, {800, 200}, {"HighBtn"}},
        {"disabled canvas takes nothing", [](Objects& o) { o["High"]->GetComponent<Canvas>()->enabled = false; },
         {800, 200}, {"LowBtn"}},
        {"disabled button swallows the press", [&](Objects& o) { button(o["Over"])->interactable = false; },
         {540, 960}, {}},
        {"hidden button takes nothing", [](Objects& o) { o["Over"]->SetActive(false); }, {540, 960}, {"Under"}},
        {"switched-off button component is no widget", [&](Objects& o) { button(o["Over"])->enabled = false; },
         {540, 960}, {"Under"}},
        {"hidden parent hides its children", [](Objects& o) { o["Panel"]->SetActive(false); }, {200, 200},
         {"tap:Rock"}},
        {"text never blocks", {}, {540, 1500}, {"tap:Rock"}},
        {"image that is a raycast target blocks", {}, {540, 1700}, {}},
        {"image that is no raycast target lets through", {}, {540, 1850}, {"tap:Rock"}},
        {"empty canvas space reaches the world", {}, {1000, 600}, {"tap:Rock"}},
        {"hidden canvas object takes nothing", [](Objects& o) { o["Low"]->SetActive(false); }, {540, 960},
         {"tap:Rock"}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        RoutingScene sc;
        if (c.setup) c.setup(sc.obj);
        sc.Tap(0, c.at);
        EXPECT_EQ(sc.fired, c.expected);
    }
}

// Presses are tracked per pointer id. Finger 1 goes up first, so HighBtn is logged before Over
// although Over was pressed first.
TEST_F(RoutingTest, TwoFingersAtOnceEachPressTheirOwnWidget) {
    world.PointerDown(0, {540, 960});
    world.PointerDown(1, {800, 200});
    world.PointerUp(1, {800, 200});
    world.PointerUp(0, {540, 960});
    Dispatch();
    EXPECT_EQ(fired, (std::vector<std::string>{"HighBtn", "Over"}));
}

// Releasing at (800, 200) must fire neither Over, which was pressed, nor HighBtn, which lies
// there. The second gesture shifts 20 pixels on each axis and stays inside Over, which spans x 440
// to 640 and y 860 to 1060, so it still clicks.
TEST_F(RoutingTest, ButtonFiresOnReleaseOverTheSameWidgetOnly) {
    world.PointerDown(0, {540, 960});
    Dispatch();
    EXPECT_TRUE(fired.empty()) << "a press alone does not click";
    world.PointerUp(0, {800, 200});  // released over another button
    Dispatch();
    EXPECT_TRUE(fired.empty());

    world.PointerDown(2, {540, 960});
    world.PointerMove(2, {560, 980});
    world.PointerUp(2, {560, 980});
    Dispatch();
    EXPECT_EQ(fired, std::vector<std::string>{"Over"});
}

// The press is dispatched before the change, so Over is already the held target when it stops
// being usable. The empty list also rules out the release falling through to Under, which shares
// the same rectangle.
TEST(InputRouting, ReleaseRechecksTheTarget) {
    const std::vector<std::pair<const char*, std::function<void(RoutingScene&)>>> changes = {
        {"made non-interactable", [](RoutingScene& s) { s.obj["Over"]->GetComponent<Button>()->interactable = false; }},
        {"hidden", [](RoutingScene& s) { s.obj["Over"]->SetActive(false); }},
        {"canvas disabled", [](RoutingScene& s) { s.low->enabled = false; }},
        {"destroyed", [](RoutingScene& s) { s.world.Destroy(s.obj["Over"]); }},
    };
    for (auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        RoutingScene sc;
        sc.world.PointerDown(0, {540, 960});
        sc.Dispatch();
        change(sc);
        sc.world.PointerUp(0, {540, 960});
        sc.Dispatch();
        EXPECT_TRUE(sc.fired.empty());
    }
}

TEST_F(RoutingTest, WorldTapReachesEveryComponentAtPress) {
    auto* second = world.Find("Rock")->AddComponent<TapProbe>();
    world.PointerDown(3, {1000, 600});
    Dispatch();
    ASSERT_EQ(rock->taps.size(), 1u);
    EXPECT_EQ(second->taps.size(), 1u);
    EXPECT_EQ(rock->taps[0].id, 3);
    EXPECT_EQ(rock->taps[0].position, (Vec2{1000, 600}));
    world.PointerUp(3, {1000, 600});
    Dispatch();
    EXPECT_EQ(rock->taps.size(), 1u) << "the release taps nothing";
}

// The pressed flag lasts for one Dispatch: the next one clears it although finger 0 is still down.
// Finger 1 then sets it again while finger 0 stays held.
TEST_F(RoutingTest, PointerStateForTheGame) {
    EXPECT_FALSE(world.PointerPressedThisFrame());
    world.PointerDown(0, {10, 20});
    Dispatch();
    EXPECT_TRUE(world.PointerPressedThisFrame());
    EXPECT_EQ(world.PointerPosition(), (Vec2{10, 20}));
    world.PointerMove(0, {30, 40});
    Dispatch();
    EXPECT_FALSE(world.PointerPressedThisFrame()) << "only the frame of the press";
    EXPECT_EQ(world.PointerPosition(), (Vec2{30, 40}));
    world.PointerDown(1, {50, 60});  // a finger counts as a press too
    Dispatch();
    EXPECT_TRUE(world.PointerPressedThisFrame());
}

TEST_F(RoutingTest, ToggleFlipsAndSliderFollowsThePointer) {
    GameObject* t = Ui("Sound", &low->gameObject(), {0, 400, 100, 100});
    auto* toggle = t->AddComponent<Toggle>();
    std::vector<bool> values;
    toggle->onValueChanged.AddListener([&](bool on) { values.push_back(on); });
    Tap(0, {50, 450});
    Tap(0, {50, 450});
    EXPECT_EQ(values, (std::vector<bool>{true, false}));

    GameObject* s = Ui("Bar", &low->gameObject(), {40, 500, 1000, 100});
    auto* slider = s->AddComponent<Slider>();
    // The value follows x along the bar, which starts at 40 and is 1000 wide: at 540 it is (540 -
    // 40) / 1000 * 500 = 250. At 2000 it is clamped to 500, and later x 40 would give 0 if the
    // slider were still interactable.
    slider->maxValue = 500;
    world.PointerDown(0, {540, 550});
    Dispatch();
    EXPECT_FLOAT_EQ(slider->value(), 250);
    world.PointerMove(0, {2000, 900});  // dragging past the end keeps the slider
    Dispatch();
    EXPECT_FLOAT_EQ(slider->value(), 500);
    slider->interactable = false;
    world.PointerMove(0, {40, 550});
    Dispatch();
    EXPECT_FLOAT_EQ(slider->value(), 500);
    world.PointerUp(0, {40, 550});
    Dispatch();
}

// Over itself stays visible and interactable, so the empty list shows that a release needs the
// remembered press and does not simply click what lies under the finger.
TEST_F(RoutingTest, ForgottenTargetIsNotReleased) {
    world.PointerDown(0, {540, 960});
    Dispatch();
    ForgetInputTarget(world.impl().input, obj["Over"]->GetComponent<Button>());
    world.PointerUp(0, {540, 960});
    Dispatch();
    EXPECT_TRUE(fired.empty());
}

// Overlapping world colliders: the one drawn on top takes the tap.
TEST(WorldTap, GoesToTheTopmostCollider) {
    struct Body {
        int sortingOrder;
        float z;
    };
    struct Case {
        const char* what;
        std::vector<Body> bodies;
        int expected;
    };
    // Sorting order decides first, then the smaller z, then the later creation. In the last row z
    // -5 is nearer, but order 1 beats order 0, so index 1 wins.
    const std::vector<Case> cases = {
        {"higher sorting order", {{3, 0}, {1, 0}, {2, 0}}, 0},
        {"nearer z at equal order", {{1, 2}, {1, -1}, {1, 0}}, 1},
        {"later creation at equal order and z", {{0, 0}, {0, 0}, {0, 0}}, 2},
        {"order before z", {{0, -5}, {1, 5}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage st;
        st.MakeCamera();
        std::vector<TapProbe*> probes;
        for (size_t i = 0; i < c.bodies.size(); ++i) {
            GameObject* o = st.world.Create("Body" + std::to_string(i));
            o->localPosition = {0, 0, c.bodies[i].z};
            o->AddComponent<CircleCollider2D>();
            o->AddComponent<SpriteRenderer>()->sortingOrder = c.bodies[i].sortingOrder;
            probes.push_back(o->AddComponent<TapProbe>());
        }
        st.Tap(0, {540, 960});
        for (size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(probes[i]->taps.size(), i == static_cast<size_t>(c.expected) ? 1u : 0u) << i;
    }
}

class WorldTapTest : public ::testing::Test, public Stage {};

// The collider is enabled again before the object is hidden, so each condition is tested alone.
// Only the third of the four taps may count.
TEST_F(WorldTapTest, MissesHiddenAndDisabledColliders) {
    MakeCamera();
    GameObject* o = world.Create("Coin");
    auto* col = o->AddComponent<BoxCollider2D>();
    auto* probe = o->AddComponent<TapProbe>();
    col->enabled = false;
    Tap(0, {540, 960});
    col->enabled = true;
    o->SetActive(false);
    Tap(0, {540, 960});
    EXPECT_TRUE(probe->taps.empty());
    o->SetActive(true);
    Tap(0, {540, 960});
    Tap(0, {540, 100});  // well above the coin
    EXPECT_EQ(probe->taps.size(), 1u);
}

}  // namespace

namespace {

// A viewport 400 high over a list of six 200-high rows (800 below the fold at the top).
struct ScrollScene : Stage {
    std::vector<std::string> fired;
    ScrollRect* area = nullptr;
    GameObject* rows[6] = {};
    ScrollScene() {
        Canvas* c = MakeCanvas("Canvas", 0);
        GameObject* view = Ui("List", &c->gameObject(), {0, 1000, 1080, 400});
        area = view->AddComponent<ScrollRect>();
        GameObject* content = Ui("Content", view, {0, 0, 1080, 1200});
        for (int i = 0; i < 6; ++i) {
            std::string name = "Row" + std::to_string(i);
            rows[i] = Ui(name, content, {0, 200.0f * i, 1080, 200});
            rows[i]->AddComponent<Button>()->onClick.AddListener([this, name] { fired.push_back(name); });
        }
    }
    // The whole gesture is queued before one Dispatch, so a drag must be recognised from the event
    // order and distance, not from frames passing.
    void Drag(Vec2 from, Vec2 to) {
        world.PointerDown(0, from);
        world.PointerMove(0, to);
        world.PointerUp(0, to);
        Dispatch();
    }
};

// The position runs from 1 at the top to 0 at the bottom over the 800 hidden pixels. Dragging up
// by 200 gives 1 - 200 / 800 = 0.75 and moves Row2 from y 1400 to 1200, so a tap at 1100 now meets
// Row1. At the bottom Row5 covers 1200 to 1400.
TEST(ScrollArea, DraggingScrollsTheContentInsteadOfPressing) {
    ScrollScene sc;
    sc.Tap(0, {540, 1100});
    sc.Tap(0, {540, 1500});  // Row2 lies there, below the viewport
    EXPECT_EQ(sc.fired, std::vector<std::string>{"Row0"});

    sc.Drag({540, 1300}, {540, 1100});
    EXPECT_EQ(sc.fired.size(), 1u) << "the drag pressed nothing";
    EXPECT_FLOAT_EQ(sc.area->verticalPosition, 0.75f);
    EXPECT_EQ(sc.rows[2]->GetComponent<RectTransform>()->ScreenRect(), (Rect{0, 1200, 1080, 200}));
    sc.Tap(0, {540, 1100});
    EXPECT_EQ(sc.fired.back(), "Row1");

    sc.Drag({540, 1300}, {540, -5000});
    EXPECT_EQ(sc.area->verticalPosition, 0) << "clamped at the bottom";
    sc.Tap(0, {540, 1300});
    EXPECT_EQ(sc.fired.back(), "Row5");
}

// A move of 10 pixels is too short to become a drag and still clicks. With vertical off even 140
// pixels clicks, because 1050 and 1190 both lie in Row0.
TEST(ScrollArea, SmallMovesAndSwitchedOffScrollingStillPress) {
    ScrollScene sc;
    sc.Drag({540, 1100}, {540, 1110});
    EXPECT_EQ(sc.fired, std::vector<std::string>{"Row0"});
    sc.area->vertical = false;
    sc.Drag({540, 1050}, {540, 1190});
    EXPECT_EQ(sc.fired, (std::vector<std::string>{"Row0", "Row0"}));
    EXPECT_EQ(sc.area->verticalPosition, 1);
}

}  // namespace
