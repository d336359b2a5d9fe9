/*
 * Builds the scene text for the upgrade tests and loads it into a World that each test drives.
 * UpgradeScene joins the row templates from RowWidgets, the toggles from ToggleObject and the tab
 * pages into one JSON string; the UpgradeTest fixture parses it, loads it and runs the start-up.
 * The accessors look components up in the current world, so tests work on live objects. The store
 * belongs to the fixture's services and lasts across reloads within a test, while the world is
 * replaced.
 */
#pragma once
// A small battle: the two hubs, the hero, the tap row and three item rows with their widgets,
// both toggles and the tab bar with its pages.
#include "core/GameHelper.h"
#include "core/HeroHelper.h"
#include "core/InvHelper.h"
#include "engine/Engine.h"
#include "upgrades/NizToggle.h"
#include "upgrades/Toggler.h"
#include "upgrades/UpgradeRow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace td::upgrades {

// Returns one row template as JSON, for the tap row or an item row. Each widget is added twice, as
// a child object and as a field of the row component that points to it, so both always carry the
// same name.
inline std::string RowWidgets(bool tap) {
    const char* names[][2] = {{"UpButtonsItems", "UpButtonsHelper"}, {"DamageItemsText", "DamageText"},
                              {"PriceItemsText", "PriceText"},       {"ItemsLevelUped", "LevelUped"},
                              {"ItemsLeveltoup", "Leveltoup"}};
    std::string kids, wiring;
    auto add = [&](const std::string& name, const char* type) {
        kids += R"({ "name": ")" + name + R"(", "rect": [0, 0, 10, 10], "components": [ { "type": ")" + type + R"(" } ] },)";
        wiring += R"(, ")" + name + R"(": ")" + name + R"(")";
    };
    for (auto& n : names) {
        const std::string name = n[tap ? 1 : 0];
        // rfind limited to position 0 is a starts-with test, so the UpButtons pair becomes a
        // Button and the other names become Text.
        add(name, name.rfind("UpButtons", 0) == 0 ? "Button" : "Text");
    }
    for (const char* name : {"ProgCount", "ProgInfo", "ExpLvltext", "ExpPercent"}) add(name, "Text");
    for (const char* name : {"ProgBar", "CurrentExpBar"}) add(name, "Image");
    if (!tap) add("DamageOfsingleButtonText", "Text");
    // Each child ends with a comma, and the last one has to go or the children array would not be
    // valid JSON. wiring needs no such step, as its commas lead.
    kids.pop_back();
    return R"({ "name": ")" + std::string(tap ? "TapRow" : "ItemRow") + R"(", "rect": [0, 0, 1080, 60], "components": [ { "type": ")" +
           (tap ? "UpButtonHelper" : "UpButtonItems") + R"(", "ButtonBasePrice": 10, "ButtonBaseDamage": 1, "ProggressBarMax": 5, "BaseExp": 10)" +
           wiring + R"( } ], "children": [ )" + kids + " ] }";
}

// kind serves as object name, component type and path prefix. Both toggles have children with the
// same names, so the fields use full paths such as Toggler/TogglerPanel.
inline std::string ToggleObject(const std::string& kind) {
    return R"({ "name": ")" + kind + R"(", "rect": [0, 0, 100, 100], "components": [ { "type": ")" + kind +
           R"(", "TogglerPanel": ")" + kind + R"(/TogglerPanel", "CurrentState": ")" + kind + R"(/CurrentState" } ], "children": [
        { "name": "TogglerPanel", "rect": [0, 0, 10, 10], "active": false },
        { "name": "CurrentState", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] } ] })";
}

inline std::string UpgradeScene() {
    std::string pages;
    for (const char* page : {"PlayerCanvas", "ItemsCanvas", "ArtCanvas", "AdvancedItems", "BestItems", "ItemsTop"})
        pages += R"(, { "name": ")" + std::string(page) + R"(", "rect": [0, 0, 1080, 600], "components": [ { "type": "Canvas" } ] })";
    // The template values apply as they are to the tap row and item 1; rows 2 and 3 override price
    // and damage through fields, which gives the items base prices of 10, 100 and 1000.
    return R"({
  "templates": [ )" + RowWidgets(true) + ", " + RowWidgets(false) + R"( ],
  "objects": [
    { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] },
    { "name": "Hero", "components": [ { "type": "HeroHelper", "BaseAttackSpeed": 1000 } ] },
    { "name": "GameHelper", "components": [ { "type": "GameHelper", "UpCanvas": "UpCanvas", "UpScrollRect": "UpScrollRect",
      "ItemCanvas": "ItemCanvas", "SoulCanvas": "SoulCanvas" } ] },
    { "name": "TutorialMain", "components": [ { "type": "TutorialMain", "UpCursor": "UpCursor", "UpBlockCursor": "UpBlockCursor",
      "ArtCursor": "ArtCursor", "ArtBlockCursor": "ArtBlockCursor", "SoulsCursor": "SoulsCursor", "SoulsBlockCursor": "SoulsBlockCursor" } ],
      "children": [ { "name": "UpCursor", "active": false }, { "name": "UpBlockCursor", "active": false },
                    { "name": "ArtCursor", "active": false }, { "name": "ArtBlockCursor", "active": false },
                    { "name": "SoulsCursor", "active": false }, { "name": "SoulsBlockCursor", "active": false } ] },
    { "name": "UpCanvas", "rect": [0, 1200, 1080, 700], "components": [ { "type": "Canvas" } ], "children": [
      { "name": "ItemCanvas", "rect": [0, 0, 10, 10], "components": [ { "type": "Canvas" } ] },
      { "name": "SoulCanvas", "rect": [0, 0, 10, 10], "components": [ { "type": "Canvas" } ] },
      { "name": "UpScrollRect", "rect": [0, 100, 1080, 600], "components": [ { "type": "ScrollRect" } ], "children": [
        { "template": "TapRow", "name": "UpButtonHelper" },
        { "template": "ItemRow", "name": "UpButtonItem 1" },
        { "template": "ItemRow", "name": "UpButtonItem 2", "fields": { "UpButtonItems.ButtonBasePrice": 100, "UpButtonItems.ButtonBaseDamage": 8 } },
        { "template": "ItemRow", "name": "UpButtonItem 3", "fields": { "UpButtonItems.ButtonBasePrice": 1000, "UpButtonItems.ButtonBaseDamage": 50 } },
        )" + ToggleObject("Toggler") + ", " + ToggleObject("TogglerItems") + R"( ] } ] },
    { "name": "NizToggle", "components": [ { "type": "NizToggle", "PlayerCanvas": "PlayerCanvas", "ItemsCanvas": "ItemsCanvas",
      "ArtCanvas": "ArtCanvas", "AdvancedItems": "AdvancedItems", "BestItems": "BestItems", "ItemsTop": "ItemsTop" } ] }
    )" + pages + R"(
  ]
})";
}

class UpgradeTest : public ::testing::Test {
protected:
    // Declared before world, so it is destroyed after it; the world is built on these services.
    TestServices ts;
    std::unique_ptr<World> world;
    std::shared_ptr<const SceneDef> def;

    void SetUp() override { Load(); }
    // (Re)loads the scene into a fresh world over the same store, as a restart would.
    void Load() {
        // Destroys the old world before the new one is built; assignment alone would do it the
        // other way round. References taken from the old world are dead after this.
        world.reset();
        world = std::make_unique<World>(ts.services);
        // Parsed on the first call only; reloads share the same definition.
        if (!def) def = ParseScene(UpgradeScene(), "upgrades.json", ts.services.dataDir + "/scenes");
        world->LoadSceneNow(*def);
        world->StartPending();
    }
    Prefs& prefs() { return ts.services.prefs; }
    // This and the lookups below search again on each call, so they follow a reload. The component
    // has to exist in the loaded scene, since the result is dereferenced directly.
    GameHelper& gh() { return *world->FindSingle<GameHelper>(); }
    HeroHelper& hero() { return *world->FindSingle<HeroHelper>(); }
    InvHelper& inv() { return *world->FindSingle<InvHelper>(); }
    UpButtonHelper& tap() { return *world->FindSingle<UpButtonHelper>(); }
    UpButtonItems& item(int n) { return *world->Find("UpButtonItem " + std::to_string(n))->GetComponent<UpButtonItems>(); }
    Toggler& toggler() { return *world->FindSingle<Toggler>(); }
    TogglerItems& togglerItems() { return *world->FindSingle<TogglerItems>(); }
    std::string TextOf(const std::string& path) {
        GameObject* o = world->Find(path);
        // A wrong path yields a marker string, so a failed comparison prints the path instead of
        // crashing.
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<missing " + path + ">";
    }
    bool Interactable(const std::string& path) { return world->Find(path)->GetComponent<Button>()->interactable; }
};

}  // namespace td::upgrades
