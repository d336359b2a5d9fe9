// Scene data: values of every kind, references, templates with overrides, includes, bindings
// and the messages of scenes that fail validation.
#include "engine/Engine.h"
#include "engine/SceneDef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace td;

namespace {

// Test component that makes effects visible as a number: scene fields and template overrides write
// Total directly, event bindings change it through Add and Bump, and the tests read the result
// back.
class CoreCounter : public Component {
public:
    double Total = 0;
    void Add(double v) { Total += v; }
    void Bump() { Total += 1; }
    // The strings given here are the keys the scene JSON uses, as in "Total": 1,
    // "CoreCounter.Total" or "call": "CoreCounter.Add". Changing one breaks the scenes and the
    // expected messages below. No method is registered as "Reset", and one of the bad scenes
    // depends on that.
    static void Describe(TypeBuilder<CoreCounter>& t) {
        t.field("Total", &CoreCounter::Total).method("Add", &CoreCounter::Add).method("Bump", &CoreCounter::Bump);
    }
};
TD_REGISTER(CoreCounter);

// A derived counter, used to show that a CoreCounter pointer or list accepts a component
// registered under another type name.
class CoreBigCounter : public CoreCounter {
public:
    // The inherited members are registered again under this type, through pointers to the base
    // members. That is what lets a binding call "CoreBigCounter.Bump". Add is not listed here.
    static void Describe(TypeBuilder<CoreBigCounter>& t) { t.field("Total", &CoreCounter::Total).method("Bump", &CoreCounter::Bump); }
};
TD_REGISTER(CoreBigCounter);

// Holds one field for each kind of value the scenes set: numbers, flag, text, vectors, colour,
// rectangle, lists, object, template and component references, and an event. A new kind of field
// needs a member here, a line in Describe, and a value and a check in the first test.
class CoreFields : public Component {
public:
    double Price = 0;
    float Scale = 0;
    int Count = 0;
    bool Flag = false;
    std::string Title;
    Vec2 V2;
    Vec3 V3;
    Color Tint;
    Rect Area;
    std::vector<double> Prices;
    std::vector<int> Levels;
    std::vector<bool> Flags;
    std::vector<std::string> Names;
    // References start as null, so a field the scene leaves out can be told from one that was
    // resolved.
    GameObject* Target = nullptr;
    std::vector<GameObject*> Targets;
    Prefab Row;
    std::vector<Prefab> Rows;
    CoreCounter* Counter = nullptr;
    std::vector<CoreCounter*> Counters;
    Event<> onFire;
    // Registered as a method too, but the test calls it directly to run the bindings the scene
    // attached to onFire.
    void Fire() { onFire.Invoke(); }
    static void Describe(TypeBuilder<CoreFields>& t) {
        // Each name matches its member exactly, because the error messages repeat it, as in "field
        // CoreFields.Scale".
        t.field("Price", &CoreFields::Price).field("Scale", &CoreFields::Scale).field("Count", &CoreFields::Count)
            .field("Flag", &CoreFields::Flag).field("Title", &CoreFields::Title).field("V2", &CoreFields::V2)
            .field("V3", &CoreFields::V3).field("Tint", &CoreFields::Tint).field("Area", &CoreFields::Area)
            .field("Prices", &CoreFields::Prices).field("Levels", &CoreFields::Levels).field("Flags", &CoreFields::Flags)
            .field("Names", &CoreFields::Names).field("Target", &CoreFields::Target).field("Targets", &CoreFields::Targets)
            .field("Row", &CoreFields::Row).field("Rows", &CoreFields::Rows).field("Counter", &CoreFields::Counter)
            .field("Counters", &CoreFields::Counters).field("onFire", &CoreFields::onFire).method("Fire", &CoreFields::Fire);
    }
};
TD_REGISTER(CoreFields);

// Folder of the scene files on disk. The include test loads from it, and the failing scenes pass
// it to ParseScene so that their includes are looked up there.
const std::string kScenes = std::string(TAPDELVE_TESTS_DIR) + "/engine/data/core_world/scenes";

class CoreScene : public ::testing::Test {
protected:
    // Must be declared before the world: members are built in order of declaration and destroyed
    // in reverse, so the services exist before w is constructed from them and outlast it.
    TestServices ts;
    World w{ts.services};

    // The parsed definition is a temporary that goes away at the end of this statement, so
    // whatever the tests read afterwards has to live in the world. A scene that does not validate
    // throws SceneError here and fails the calling test.
    void Load(const std::string& json) { w.LoadSceneNow(*ParseScene(json, "t.json")); }
    // The path must name an existing object, because the result of Find is dereferenced directly.
    // T selects the component, so On<CoreCounter>("C1")->Total reads the counter of C1.
    template <class T> T* On(const std::string& path) { return w.Find(path)->GetComponent<T>(); }
};

// Loads one scene that sets each field of CoreFields as well as the object's own keys, then
// compares them one by one. The numbers 1.5, 0.5 and 0.25 are exact in binary, so plain equality
// is enough for the float fields.
TEST_F(CoreScene, EveryKindOfValueReachesItsField) {
    Load(R"({
      "templates": [{"name": "Chip"}, {"name": "Coin"}],
      "objects": [
        {"name": "Panel", "children": [{"name": "Label"}]},
        {"name": "C1", "components": [{"type": "CoreCounter"}]},
        {"name": "Big", "components": [{"type": "CoreBigCounter"}]},
        {"name": "Box", "tag": "Loot", "active": false, "position": [1, 2], "rotation": [0, 180, 0],
         "scale": [2, 2, 2], "rect": [10, 20, 300, 40],
         "components": [{"type": "CoreFields", "Price": 1e250, "Scale": 1.5, "Count": -3, "Flag": true,
           "Title": "Sword", "V2": [1, 2], "V3": [1, 2, 3], "Tint": [0.5, 0.25, 0], "Area": [1, 2, 3, 4],
           "Prices": [1, 2.5], "Levels": [1, 2], "Flags": [true, false], "Names": ["a", "b"],
           "Target": "Panel/Label", "Targets": ["C1", null, "Box"], "Row": "Chip", "Rows": ["Coin", "Chip"],
           "Counter": "C1", "Counters": ["Big", null, "C1"],
           "onFire": [{"target": "C1", "call": "CoreCounter.Add", "args": [5]},
                      {"target": "Big", "call": "CoreBigCounter.Bump"},
                      {"target": "C1", "call": "CoreCounter.Bump"}]}]}]})");
    GameObject* box = w.Find("Box");
    auto* f = box->GetComponent<CoreFields>();
    EXPECT_EQ(box->tag, "Loot");
    // Find returned Box although the scene switched it off, so lookup by name covers inactive
    // objects.
    EXPECT_FALSE(box->activeSelf());
    // The scene gives only [1, 2]; the missing z becomes 0.
    EXPECT_EQ(box->localPosition, (Vec3{1, 2, 0}));
    EXPECT_EQ(box->localEulerAngles, (Vec3{0, 180, 0}));
    EXPECT_EQ(box->localScale, (Vec3{2, 2, 2}));
    // The scene lists no RectTransform among the components; the "rect" key alone is enough for
    // the object to carry one.
    EXPECT_EQ(box->GetComponent<RectTransform>()->rect, (Rect{10, 20, 300, 40}));
    // 1e250 is far beyond the range of a float, so this fails if the value passes through one on
    // its way to the double field.
    EXPECT_EQ(f->Price, 1e250);
    EXPECT_EQ(f->Scale, 1.5f);
    EXPECT_EQ(f->Count, -3);
    EXPECT_TRUE(f->Flag);
    EXPECT_EQ(f->Title, "Sword");
    EXPECT_EQ(f->V2, (Vec2{1, 2}));
    EXPECT_EQ(f->V3, (Vec3{1, 2, 3}));
    // Three numbers are given, so alpha takes its default of 1.
    EXPECT_EQ(f->Tint, (Color{0.5f, 0.25f, 0, 1}));
    EXPECT_EQ(f->Area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(f->Prices, (std::vector<double>{1, 2.5}));
    EXPECT_EQ(f->Levels, (std::vector<int>{1, 2}));
    EXPECT_EQ(f->Flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(f->Names, (std::vector<std::string>{"a", "b"}));
    // The scene wrote the path "Panel/Label" and the test looks up the bare name; both must lead
    // to the same object.
    EXPECT_EQ(f->Target, w.Find("Label"));
    // A null entry keeps its slot, so the list has three entries and positions still match the
    // JSON. The last one shows that a component may refer to the object it sits on.
    EXPECT_EQ(f->Targets, (std::vector<GameObject*>{w.Find("C1"), nullptr, box}));
    EXPECT_EQ(f->Row, w.FindTemplate("Chip"));
    // The order is that of the list in the scene, not the order in which the templates were
    // declared.
    EXPECT_EQ(f->Rows, (std::vector<Prefab>{w.FindTemplate("Coin"), w.FindTemplate("Chip")}));
    EXPECT_EQ(f->Row.name(), "Chip");
    EXPECT_EQ(f->Counter, On<CoreCounter>("C1"));
    // A list of a base type takes derived components.
    EXPECT_EQ(f->Counters, (std::vector<CoreCounter*>{On<CoreBigCounter>("Big"), nullptr, On<CoreCounter>("C1")}));

    // Box was loaded inactive, so it is switched on before its event is fired.
    box->SetActive(true);
    f->Fire();
    // C1 is bound twice: Add with the argument 5 and Bump for 1 give 6. Big is bound only to Bump
    // and ends at 1.
    EXPECT_EQ(On<CoreCounter>("C1")->Total, 6);
    EXPECT_EQ(On<CoreCounter>("Big")->Total, 1);
}

// Names inside a template are looked up in the copy first and in the scene after that. The scene
// has its own root object Title as a decoy: a copy that searched the whole scene first could pick
// it up instead of its own child. Shop does not occur in the template, so that name reaches the
// scene object.
TEST_F(CoreScene, CopiesOfATemplateTakeTheirOwnFieldsAndResolveWithinThemselves) {
    Load(R"({
      "templates": [
        {"name": "Badge", "components": [{"type": "CoreCounter", "Total": 1}]},
        {"name": "Row", "components": [{"type": "CoreCounter", "Total": 1}],
         "children": [
           {"name": "Title", "components": [{"type": "CoreCounter"}]},
           {"name": "Price", "components": [{"type": "CoreFields", "Target": "Title", "Counter": "Row",
                                             "Targets": ["Row/Title", "Shop"], "Row": "Badge"}]},
           {"template": "Badge", "fields": {"CoreCounter.Total": 2}}]}],
      "objects": [
        {"name": "Title"},
        {"name": "Shop", "children": [
          {"template": "Row", "name": "Row 1"},
          {"template": "Row", "name": "Row 2", "position": [0, -100, 0],
           "fields": {"CoreCounter.Total": 5, "Title/CoreCounter.Total": 7, "Price/CoreFields.Price": 500,
                      "Badge/CoreCounter.Total": 9}},
          {"template": "Row", "name": "Row 3", "active": false}]}]})");
    for (const char* row : {"Shop/Row 1", "Shop/Row 2", "Shop/Row 3"}) {
        GameObject* r = w.Find(row);
        auto* price = r->Child("Price")->GetComponent<CoreFields>();
        EXPECT_EQ(price->Target, r->Child("Title")) << row;
        // The template wrote "Counter": "Row", yet the copies are called Row 1 to Row 3. The
        // template's own name therefore still stands for the root of a renamed copy.
        EXPECT_EQ(price->Counter, r->GetComponent<CoreCounter>()) << row;
        EXPECT_EQ(price->Targets, (std::vector<GameObject*>{r->Child("Title"), w.Find("Shop")})) << row;
    }
    // Row 1 has no overrides and keeps the template's 1, while Row 2 replaces it with 5. An
    // override on one copy must not leak into the template or its other copies.
    EXPECT_EQ(On<CoreCounter>("Row 1")->Total, 1);
    EXPECT_EQ(On<CoreCounter>("Row 2")->Total, 5);
    // The template sets no Total for Title, so Row 1 shows the member's default of 0. Row 2
    // reaches the child through the path in "Title/CoreCounter.Total".
    EXPECT_EQ(On<CoreCounter>("Row 1/Title")->Total, 0);
    EXPECT_EQ(On<CoreCounter>("Row 2/Title")->Total, 7);
    EXPECT_EQ(On<CoreFields>("Row 1/Price")->Price, 0);
    EXPECT_EQ(On<CoreFields>("Row 2/Price")->Price, 500);
    // Three layers meet here: Badge itself says 1, the copy inside Row overrides that with 2, and
    // Row 2 overrides it again with 9. The outermost override wins.
    EXPECT_EQ(On<CoreCounter>("Row 1/Badge")->Total, 2);
    EXPECT_EQ(On<CoreCounter>("Row 2/Badge")->Total, 9);
    EXPECT_EQ(w.Find("Row 2")->localPosition, (Vec3{0, -100, 0}));
    EXPECT_FALSE(w.Find("Row 3")->activeSelf());
    // Has to stay ahead of the run-time copy below, which is itself named Row and would be found.
    EXPECT_EQ(w.Find("Row"), nullptr);  // templates are not scene objects

    // A run-time copy under a parent, at a world position.
    w.Find("Shop")->localPosition = {100, 0, 0};
    GameObject* copy = w.Instantiate(w.FindTemplate("Row"), Vec3{150, 10, 0}, w.Find("Shop"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Row");
    EXPECT_EQ(copy->parent(), w.Find("Shop"));
    // Shop was moved to x = 100, so a position taken as local to the parent would come out at x =
    // 250 rather than 150.
    EXPECT_EQ(copy->position(), (Vec3{150, 10, 0}));
    EXPECT_EQ(copy->Child("Price")->GetComponent<CoreFields>()->Target, copy->Child("Title"));
    // An unknown template name gives a null object from Instantiate, not an exception.
    EXPECT_EQ(w.Instantiate(w.FindTemplate("Nope")), nullptr);
}

// The inner block ends the test's hold on the first definition before the template is used. The
// second scene declares no templates, so the final copy with Total 3 can only come from what the
// Prefab handle still refers to.
TEST_F(CoreScene, TemplatesOutliveTheDefinitionTheyCameFrom) {
    {
        auto def = ParseScene(R"({"templates": [{"name": "Chip", "components": [{"type": "CoreCounter", "Total": 3}]}]})",
                              "t.json");
        w.LoadSceneNow(*def);
    }
    Prefab chip = w.FindTemplate("Chip");
    ASSERT_TRUE(chip);
    w.LoadSceneNow(*ParseScene(R"({"objects": []})", "other.json"));
    EXPECT_EQ(w.Instantiate(chip)->GetComponent<CoreCounter>()->Total, 3);
    // The active scene is named after the file name given to ParseScene, without its extension.
    EXPECT_EQ(w.ActiveScene(), "other");
}

// Reads real files from the scenes folder, starting at core_parts. Comparing the whole list of
// root names checks order and duplicates together: a second A from the repeated include would make
// it longer.
TEST_F(CoreScene, IncludedFilesJoinTheSceneOnce) {
    auto def = LoadSceneFile(kScenes, "core_parts");
    w.LoadSceneNow(*def);
    // core_part_b includes core_part_a again: its objects exist once, before the including file's.
    std::vector<std::string> names;
    for (GameObject* o : w.Roots()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Main"}));
    EXPECT_EQ(On<CoreFields>("Main")->Target, w.Find("A"));
    EXPECT_TRUE(w.FindTemplate("Chip"));
}

// Each scene is broken in one way and must give exactly the expected text: file, object, field,
// then the problem. An object is named by its path, as in Hud/Gold, or by its index when it has no
// name, as in object #0.
TEST_F(CoreScene, BadScenesNameFileObjectAndField) {
    struct Case {
        const char* what;
        std::string json;
        std::string message;  // the exact message, or its start when it ends in "..."
    } cases[] = {
        {"malformed JSON", "{\n \"objects\": [\n  {\"name\": \"A\",}\n ]\n}", "bad.json: line 3, column 16: malformed JSON: ..."},
        {"not an object", "[]", "bad.json: a scene file holds one JSON object"},
        {"unknown section", R"({"objcts": []})", "bad.json: field objcts: unknown key (expected include, templates, objects)"},
        {"object without name", R"({"objects": [{"tag": "x"}]})", "bad.json: object #0: field name: missing"},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "bad.json: object A: field colour: unknown key"},
        {"unknown component type", R"({"objects": [{"name": "Gold", "components": [{"type": "Txet"}]}]})",
         "bad.json: object Gold: field components[0].type: unknown component type \"Txet\""},
        {"unknown field", R"({"objects": [{"name": "Gold", "components": [{"type": "CoreCounter", "Totl": 1}]}]})",
         "bad.json: object Gold: field CoreCounter.Totl: unknown field of CoreCounter"},
        {"text for a number", R"({"objects": [{"name": "Gold", "components": [{"type": "CoreCounter", "Total": "lots"}]}]})",
         "bad.json: object Gold: field CoreCounter.Total: expected a number, got \"lots\""},
        {"fraction for an int", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "Count": 1.5}]}]})",
         "bad.json: object A: field CoreFields.Count: expected a whole number, got 1.5"},
        {"float out of range", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "Scale": 1e300}]}]})",
         "bad.json: object A: field CoreFields.Scale: out of range for a float: 1e+300"},
        {"short vector", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "V2": [1]}]}]})",
         "bad.json: object A: field CoreFields.V2: expected [x, y], got [1]"},
        {"bad list entry", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "Levels": [1, "x"]}]}]})",
         "bad.json: object A: field CoreFields.Levels: entry 1: expected a whole number, got \"x\""},
        {"missing object", R"({"objects": [{"name": "Hud", "children": [{"name": "Gold", "components": [{"type": "CoreFields", "Target": "Gld"}]}]}]})",
         "bad.json: object Hud/Gold: field CoreFields.Target: no object named \"Gld\""},
        {"missing template reference", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "Rows": ["Nope"]}]}]})",
         "bad.json: object A: field CoreFields.Rows: no template named \"Nope\""},
        {"copy of a missing template", R"({"objects": [{"template": "Nope", "name": "R"}]})",
         "bad.json: object R: field template: no template named \"Nope\""},
        {"copy with components", R"({"templates": [{"name": "Row"}], "objects": [{"template": "Row", "components": []}]})",
         "bad.json: object Row: field components: a template copy takes its components from the template"},
        {"override below nothing", R"({"templates": [{"name": "Row"}], "objects": [{"template": "Row", "name": "R", "fields": {"Titl/CoreCounter.Total": 1}}]})",
         "bad.json: object R: field Titl/CoreCounter.Total: no object \"Titl\" in template \"Row\""},
        {"override of a type not carried", R"({"templates": [{"name": "Row"}], "objects": [{"template": "Row", "name": "R", "fields": {"CoreCounter.Total": 1}}]})",
         "bad.json: object R: field CoreCounter.Total: object \"R\" carries no CoreCounter"},
        {"override of an unknown field", R"({"templates": [{"name": "Row", "components": [{"type": "CoreCounter"}]}], "objects": [{"template": "Row", "fields": {"CoreCounter.Sum": 1}}]})",
         "bad.json: object Row: field CoreCounter.Sum: unknown field of CoreCounter"},
        {"template reference outside the scene", R"({"templates": [{"name": "Row", "components": [{"type": "CoreFields", "Target": "Gone"}]}]})",
         "bad.json: object Row: field CoreFields.Target: no object named \"Gone\""},
        {"two templates of one name", R"({"templates": [{"name": "Row"}, {"name": "Row"}]})",
         "bad.json: object Row: field name: a second template named \"Row\""},
        {"template inside itself", R"({"templates": [{"name": "Row", "children": [{"template": "Row"}]}]})",
         "bad.json: object Row: field template: the template contains a copy of itself"},
        {"binding to a missing object", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "onFire": [{"target": "Nobody", "call": "CoreCounter.Bump"}]}]}]})",
         "bad.json: object A: field CoreFields.onFire[0].target: no object named \"Nobody\""},
        {"binding to an unregistered method", R"({"objects": [{"name": "A", "components": [{"type": "CoreCounter"}, {"type": "CoreFields", "onFire": [{"target": "A", "call": "CoreCounter.Reset"}]}]}]})",
         "bad.json: object A: field CoreFields.onFire[0].call: \"CoreCounter.Reset\" is not a registered method"},
        {"binding to a type the target lacks", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "onFire": [{"target": "A", "call": "CoreCounter.Bump"}]}]}]})",
         "bad.json: object A: field CoreFields.onFire[0].target: object \"A\" carries no CoreCounter"},
        {"binding with too many arguments", R"({"objects": [{"name": "A", "components": [{"type": "CoreCounter"}, {"type": "CoreFields", "onFire": [{"target": "A", "call": "CoreCounter.Add", "args": [1, 2]}]}]}]})",
         "bad.json: object A: field CoreFields.onFire[0].args: \"CoreCounter.Add\" takes 1 argument"},
        {"binding without a call", R"({"objects": [{"name": "A", "components": [{"type": "CoreFields", "onFire": [{"target": "A"}]}]}]})",
         "bad.json: object A: field CoreFields.onFire[0].call: expected \"Type.Method\""},
        {"component reference to an object without it",
         R"({"objects": [{"name": "Plain"}, {"name": "Gold", "components": [{"type": "CoreFields", "Counter": "Plain"}]}]})",
         "bad.json: object Gold: field CoreFields.Counter: object \"Plain\" carries no CoreCounter"},
        {"include outside the scenes folder", R"({"include": ["../secret.json"]})",
         "bad.json: field include: not a file of the scenes folder: \"../secret.json\""},
        {"missing include", R"({"include": ["core_none.json"]})", "bad.json: field include: cannot read \"core_none.json\""},
        {"include loop", R"({"include": ["core_loop_a.json"]})", "core_loop_b.json: field include: including \"core_loop_a.json\" again makes a loop"},
    };
    for (auto& c : cases) {
        // The same world serves all the cases, so the object count is taken afresh for each one.
        size_t before = w.Objects().size();
        // Stays empty when nothing is thrown, which then differs from the expected message and
        // fails the case.
        std::string got;
        try {
            // Parsing and loading share one try block, so a case passes whichever of the two steps
            // reports the problem.
            w.LoadSceneNow(*ParseScene(c.json, "bad.json", kScenes));
        } catch (const SceneError& e) {
            got = e.what();
        }
        if (c.message.ends_with("...")) {
            // Drops the three dots, leaving the part before the JSON parser's own wording, which
            // is not compared.
            std::string start = c.message.substr(0, c.message.size() - 3);
            // substr shortens the count when got is shorter than start, so an empty or short
            // message shows up as a mismatch and does not throw.
            EXPECT_EQ(got.substr(0, start.size()), start) << c.what;
        } else {
            EXPECT_EQ(got, c.message) << c.what;
        }
        EXPECT_EQ(w.Objects().size(), before) << c.what << ": a failed build leaves nothing";
    }
}

}  // namespace
