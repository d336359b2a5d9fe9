/*
 * Checks the widgets' rules: when a change fires an event, how values are clamped or cut, and when
 * a bound call is dropped. Most tests use WidgetsTest, which adds a canvas and a target with a
 * WidgetProbe to the shared Stage. The probe is registered by name, so a Binding can reach its
 * methods and the test can read back the arguments. The last tests go through the type registry,
 * setting a slider by its field address and from a parsed scene.
 */
#include "widgets_fixture.h"

#include "engine/SceneData.h"

#include <optional>
#include <vector>

using namespace td;

namespace {

// A bound target: records each call with its arguments.
class WidgetProbe : public Component {
public:
    std::vector<std::vector<double>> calls;
    // The int parameter makes the call convert one of the binding's doubles; it is stored as a
    // double again so that one list can hold every kind of call.
    void Add(double a, int b) { calls.push_back({a, static_cast<double>(b)}); }
    void Set(float v) { calls.push_back({v}); }
    // The empty entry still counts, so a call without arguments shows in calls.size().
    void Ping() { calls.push_back({}); }
    // The strings given here are the ones a Binding uses to pick a method.
    static void Describe(TypeBuilder<WidgetProbe>& t) {
        t.method("Add", &WidgetProbe::Add).method("Set", &WidgetProbe::Set).method("Ping", &WidgetProbe::Ping);
    }
};
TD_REGISTER(WidgetProbe);

// Stage is a base class, so its world exists before the members below create objects in it.
class WidgetsTest : public ::testing::Test, public Stage {
protected:
    Canvas* canvas = MakeCanvas("Canvas", 0);
    GameObject* target = world.Create("Target");
    // Uses target, so it must stay declared after it.
    WidgetProbe* probe = target->AddComponent<WidgetProbe>();

    Binding Bind(const char* method, std::vector<double> args = {}) { return {target, "WidgetProbe", method, std::move(args)}; }
};

TEST_F(WidgetsTest, ToggleFiresOnAChangeOnlyAlsoFromCode) {
    struct Case {
        const char* what;
        bool start;
        std::vector<bool> sets;
        std::vector<bool> fired;
    };
    const std::vector<Case> cases = {
        {"same value is silent", false, {false, false}, {}},
        {"each change fires once", false, {true, true, false, true}, {true, false, true}},
        {"starting on", true, {true, false}, {false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* o = Ui(c.what, &canvas->gameObject(), {0, 0, 10, 10});
        auto* t = o->AddComponent<Toggle>();
        // The starting state goes in before the listener is added, so fired holds just what the
        // sets below cause.
        t->SetIsOnWithoutNotify(c.start);
        std::vector<bool> fired;
        t->onValueChanged.AddListener([&](bool on) { fired.push_back(on); });
        // From off, the sets true, true, false, true fire true, false, true: the second true
        // equals the current state and is dropped.
        for (bool v : c.sets) t->SetIsOn(v);
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(t->isOn, c.sets.back());
    }
}

TEST_F(WidgetsTest, SliderClampsAndFiresOnAChange) {
    struct Case {
        float min, max, set, expected;
        bool fires;
    };
    // A new slider holds 0, so -3 in 0..500 clamps to 0 and changes nothing, while 0 in 10..20
    // becomes 10 and counts as a change. NAN leaves the value at 0 and is silent.
    const std::vector<Case> cases = {
        {0, 500, 250, 250, true}, {0, 500, -3, 0, false}, {0, 500, 9000, 500, true},
        {10, 20, 0, 10, true},    {0, 1, NAN, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " set " << c.set);
        auto* s = world.Create("Slider")->AddComponent<Slider>();
        s->minValue = c.min;
        s->maxValue = c.max;
        int fired = 0;
        s->onValueChanged.AddListener([&](float) { ++fired; });
        s->SetValue(c.set);
        EXPECT_EQ(s->value(), c.expected);
        EXPECT_EQ(fired, c.fires ? 1 : 0);
        // The raw input is repeated, so 9000 clamps to 500 once more and has to be compared after
        // clamping to stay silent.
        s->SetValue(c.set);
        EXPECT_EQ(fired, c.fires ? 1 : 0) << "setting the same value again is silent";
    }
}

TEST_F(WidgetsTest, BindingsCallRegisteredMethodsWithTheirArgs) {
    auto* button = Ui("Buy", &canvas->gameObject(), {0, 0, 10, 10})->AddComponent<Button>();
    button->onClick.bindings = {Bind("Add", {2.5, 7}), Bind("Ping")};
    std::vector<std::string> order;
    // Notes how many calls the probe holds at the moment the listener runs; 2 means both bindings
    // were already done.
    button->onClick.AddListener([&] { order.push_back("listener after " + std::to_string(probe->calls.size())); });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(probe->calls, (std::vector<std::vector<double>>{{2.5, 7}, {}}));
    EXPECT_EQ(order, std::vector<std::string>{"listener after 2"}) << "bindings run before listeners";

    // Value widgets pass their new value unless the binding has fixed args.
    probe->calls.clear();
    auto* toggle = world.Create("Music")->AddComponent<Toggle>();
    // Set has no args and receives the toggle's true as 1, while Add keeps its own 1 and 2.
    toggle->onValueChanged.bindings = {Bind("Set"), Bind("Add", {1, 2})};
    toggle->SetIsOn(true);
    auto* slider = world.Create("Bar")->AddComponent<Slider>();
    slider->maxValue = 10;
    slider->onValueChanged.bindings = {Bind("Set")};
    slider->SetValue(4.5f);
    EXPECT_EQ(probe->calls, (std::vector<std::vector<double>>{{1}, {1, 2}, {4.5}}));
}

TEST_F(WidgetsTest, BindingToAGoneTargetDoesNothing) {
    struct Case {
        const char* what;
        std::function<void(GameObject*)> change;
        const char* type = "WidgetProbe";
        const char* method = "Ping";
        bool hasTarget = true;
    };
    // The first three cases change the target's state; the last three leave it alone and break the
    // binding itself.
    const std::vector<Case> cases = {
        {"inactive target", [](GameObject* t) { t->SetActive(false); }},
        {"inactive parent", [&](GameObject* t) { t->SetParent(world.Create("Hidden")); t->parent()->SetActive(false); }},
        {"destroyed target", [&](GameObject* t) { world.Destroy(t); }},
        {"no target", [](GameObject*) {}, "WidgetProbe", "Ping", false},
        {"unknown method", [](GameObject*) {}, "WidgetProbe", "Nope"},
        {"type not on the target", [](GameObject*) {}, "Button", "Click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own target, since change may hide or destroy it. The binding holds a
        // pointer, so the fixture's object of the same name does not get in the way.
        GameObject* t = world.Create("Target");
        auto* p = t->AddComponent<WidgetProbe>();
        c.change(t);
        InvokeBinding({c.hasTarget ? t : nullptr, c.type, c.method, {}}, {});
        EXPECT_TRUE(p->calls.empty());
    }
}

TEST_F(WidgetsTest, ButtonNeverFiresHiddenOrDisabled) {
    struct Case {
        const char* what;
        std::function<void(Button&)> change;
    };
    const std::vector<Case> cases = {
        {"not interactable", [](Button& b) { b.interactable = false; }},
        {"component switched off", [](Button& b) { b.enabled = false; }},
        {"object hidden", [](Button& b) { b.gameObject().SetActive(false); }},
        {"parent hidden", [](Button& b) { b.gameObject().parent()->SetActive(false); }},
        {"canvas not drawn", [&](Button&) { canvas->enabled = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One case switches the shared canvas off, so it is turned on again before each build.
        canvas->enabled = true;
        // The panel sits between canvas and button so that a parent can be hidden while the canvas
        // stays active.
        GameObject* panel = Ui("Panel", &canvas->gameObject(), {0, 0, 100, 100});
        auto* b = Ui("Ok", panel, {0, 0, 10, 10})->AddComponent<Button>();
        int clicks = 0;
        b->onClick.AddListener([&] { ++clicks; });
        c.change(*b);
        EXPECT_FALSE(b->Click());
        EXPECT_EQ(clicks, 0);
        // In the hidden and undrawn cases enabled and interactable are still true, so WidgetShown
        // alone must report false there.
        EXPECT_FALSE(WidgetShown(b->gameObject()) && b->enabled && b->interactable);
    }
}

TEST_F(WidgetsTest, InputFieldCutsToTheLimitInCharacters) {
    struct Case {
        int limit;
        std::string in, out;
    };
    // A limit of 0 means no limit. Otherwise whole UTF-8 characters are counted, not bytes: limit
    // 2 keeps three bytes in the fourth case, and limit 3 keeps nine of twelve in the last.
    const std::vector<Case> cases = {
        {0, "no limit at all", "no limit at all"},
        {3, "abcdef", "abc"},
        {3, "ab", "ab"},
        {2, "h\xc3\xa9llo", "h\xc3\xa9"},
        {3, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x83\x86", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        auto* f = world.Create("Code")->AddComponent<InputField>();
        f->characterLimit = c.limit;
        int ends = 0;
        f->onEndEdit.AddListener([&] { ++ends; });
        f->SetText(c.in);
        EXPECT_EQ(f->text, c.out);
        // One SetText ends one edit, whether or not the text was cut.
        EXPECT_EQ(ends, 1);
    }
}

TEST_F(WidgetsTest, ScreenRectComposesThroughParentRects) {
    GameObject* panel = Ui("Panel", &canvas->gameObject(), {100, 200, 500, 500});
    GameObject* plain = world.Create("Group", panel);  // no rect: adds nothing
    GameObject* row = Ui("Row", plain, {10, 20, 300, 40});
    // 100 + 10 and 200 + 20 put the row at 110, 220; width and height remain the row's own.
    EXPECT_EQ(row->GetComponent<RectTransform>()->ScreenRect(), (Rect{110, 220, 300, 40}));
}

TEST(EngineTypes, EveryBuiltInTypeIsRegisteredWithItsFields) {
    // Scene data names types and fields by these strings, so renaming one breaks the scenes that
    // use it. Animator has an empty list, so just its registration is checked.
    const std::vector<std::pair<const char*, std::vector<const char*>>> types = {
        {"Canvas", {"enabled", "sortingOrder", "overrideSorting"}},
        {"RectTransform", {"rect"}},
        {"Text", {"text", "fontSize", "color", "alignment"}},
        {"Image", {"sprite", "fillAmount", "color", "raycastTarget"}},
        {"Button", {"interactable", "onClick"}},
        {"Toggle", {"interactable", "isOn", "onValueChanged"}},
        {"Slider", {"interactable", "minValue", "maxValue", "value", "onValueChanged"}},
        {"InputField", {"interactable", "text", "characterLimit", "onEndEdit"}},
        {"ScrollRect", {"vertical", "verticalPosition"}},
        {"SpriteRenderer", {"sprite", "size", "color", "sortingOrder", "textureOffset"}},
        {"Animator", {}},
        {"AudioSource", {"clip", "loop", "playOnAwake", "volume"}},
        {"Camera", {"orthographicSize", "background"}},
        {"Rigidbody2D", {"bodyType", "gravityScale", "mass"}},
        {"BoxCollider2D", {"isTrigger", "offset", "size"}},
        {"CircleCollider2D", {"isTrigger", "offset", "radius"}},
    };
    for (auto& [name, fields] : types) {
        SCOPED_TRACE(name);
        const TypeInfo* info = TypeRegistry::Get().Find(name);
        // Ends the test on a missing type, because the next line dereferences info.
        ASSERT_NE(info, nullptr);
        for (const char* f : fields) EXPECT_NE(info->Field(f), nullptr) << f;
    }
    EXPECT_EQ(TypeRegistry::Get().Find("RectTransform")->Field("rect")->kind, FieldKind::Rect);
    EXPECT_EQ(TypeRegistry::Get().Find("Button")->Field("onClick")->kind, FieldKind::Event);
}

TEST_F(WidgetsTest, SceneDataSetsTheSliderValueThroughTheRegistry) {
    auto* s = world.Create("Bar")->AddComponent<Slider>();
    s->maxValue = 500;
    const FieldInfo* f = TypeRegistry::Get().Find("Slider")->Field("value");
    // The cast below is valid only if the field really is a float, so the kind is asserted first.
    ASSERT_EQ(f->kind, FieldKind::Float);
    *static_cast<float*>(f->address(*s)) = 250;
    EXPECT_EQ(s->value(), 250);
}

// Scene data may give the value before the range, and code may narrow the range later.
TEST(SliderRange, TheValueStaysInsideTheRangeWhateverTheOrder) {
    Stage st;
    // value comes before maxValue in the text, yet 900 must end as 500, neither kept whole nor cut
    // to the range the slider had before maxValue was applied.
    st.world.LoadSceneNow(*ParseScene(R"({"objects": [{"name": "Bar", "components": [
        {"type": "Slider", "value": 900, "maxValue": 500}]}]})", "bar.json"));
    auto* s = st.world.FindSingle<Slider>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->value(), 500);
    const FieldInfo* field = TypeRegistry::Get().Find("Slider")->Field("value");
    // Reads the raw field too, because clamping just the number that value() returns would leave
    // 900 stored.
    EXPECT_EQ(*static_cast<float*>(field->address(*s)), 500) << "the stored value, as the runner prints it";
    int fired = 0;
    s->onValueChanged.AddListener([&](float) { ++fired; });
    s->SetValue(500);
    EXPECT_EQ(fired, 0);
    s->maxValue = 100;
    EXPECT_EQ(s->value(), 100);
    s->SetValue(40);
    // One event in total: the equal set of 500 and the narrowing to 100 were both silent.
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(s->value(), 40);
}

}  // namespace
