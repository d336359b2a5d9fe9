/*
 * Gives tests a world they can step by hand, with a fixed frame length and services that record
 * what the game sends out. A test loads a scene, which also runs the start-up, sets fields on the
 * hubs, then advances time with Frames, Wait or Kill and reads the objects back by name. The store
 * and the logs belong to the services, not to the world, so a test can replace the world and keep
 * what was saved. Loading runs no frame, so anything refreshed per frame needs one before it is
 * checked.
 */
#pragma once
// A world with the recording services, and a small battle scene: the battle hub with its HUD
// texts and panels, an inventory hub, plain monsters (10 health, 1 gold) and five backgrounds.
#include "core/GameHelper.h"
#include "core/HealthHelper.h"
#include "core/InvHelper.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace td::spine {

// The hub's fields refer to objects by name, and the tests look them up by the same names, so a
// rename has to be made in all places. Both unique prefabs are the plain Mob, so a low spawn roll
// changes nothing that the tests see. Boss and fail panels start hidden and the boss counter
// shown, as at the start of a stage. There is no panel for DonPanel_ShowAndHide, which one test
// relies on.
inline const char* kHubScene = R"({
  "templates": [
    { "name": "Mob", "tag": "Monster", "components": [
      { "type": "HealthHelper", "MaxBaseHealth": 10, "BaseHealth": 10, "BaseGold": 1, "SuperHiddenBal": 1, "Name": "Mob" } ] },
    { "name": "Boss", "tag": "miniBoss", "components": [
      { "type": "HealthHelper", "MaxBaseHealth": 50, "BaseHealth": 50, "BaseGold": 5, "HiddenBal": 1, "SuperHiddenBal": 1, "Name": "Boss" } ] },
    { "name": "Puff" }
  ],
  "objects": [
    { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] },
    { "name": "StartPosition", "position": [0, 1, 0] },
    { "name": "BG1" }, { "name": "BG2", "active": false }, { "name": "BG3", "active": false },
    { "name": "BG4", "active": false }, { "name": "BG5", "active": false },
    { "name": "Hud", "rect": [0, 0, 1080, 1920], "components": [ { "type": "Canvas" } ], "children": [
      { "name": "PlayerGoldUI", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "SoulText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "CrystalsText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "BossDie", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "DamageText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "timertext", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "GoldLiteText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "GoldAdText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "CurrentMobsTillBoss", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "MaxMobsTillBoss", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "TotalArtifactDamageMultiplierText", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "BossCounter", "rect": [0, 0, 10, 10] },
      { "name": "BossPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "BossFailPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "GoldLitePanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "GoldPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "OcenPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "InfoPanel", "rect": [0, 0, 10, 10], "active": false }
    ] },
    { "name": "GameHelper", "components": [ { "type": "GameHelper",
      "MonstersPrefabs": ["Mob"], "UniqPrefabs": ["Mob", "Mob"], "BossPrefabs": ["Boss"], "RaidPrefabs": ["Mob"],
      "StartPosition": "StartPosition", "BGS": ["BG1", "BG2", "BG3", "BG4", "BG5"],
      "SoulPrefab": "Puff", "WoodPrefab": "Puff",
      "PlayerGoldUI": "PlayerGoldUI", "SoulText": "SoulText", "CrystalsText": "CrystalsText",
      "BossDie": "BossDie", "DamageText": "DamageText", "timertext": "timertext",
      "GoldLiteText": "GoldLiteText", "GoldAdText": "GoldAdText",
      "CurrentMobsTillBoss": "CurrentMobsTillBoss", "MaxMobsTillBoss": "MaxMobsTillBoss",
      "TotalArtifactDamageMultiplierText": "TotalArtifactDamageMultiplierText",
      "BossCounter": "BossCounter", "BossPanel": "BossPanel", "BossFailPanel": "BossFailPanel",
      "GoldLitePanel": "GoldLitePanel", "GoldPanel": "GoldPanel", "OcenPanel": "OcenPanel", "InfoPanel": "InfoPanel",
      "LeaderboardId": "best_stage", "StoreUrl": "https://tapdelve.example/store" } ] }
  ]
})";

class SpineTest : public ::testing::Test {
protected:
    // Must stay above world, which is built from these services: members are created in this order
    // and destroyed in reverse, so the services outlive the world.
    TestServices ts;
    std::unique_ptr<World> world = std::make_unique<World>(ts.services);
    // The world is given a reference to the parsed scene, so the fixture keeps ownership of it
    // while the test runs.
    std::vector<std::shared_ptr<const SceneDef>> defs;

    Prefs& prefs() { return ts.services.prefs; }
    std::string ScenesDir() const { return ts.services.dataDir + "/scenes"; }

    void LoadJson(const std::string& json) {
        defs.push_back(ParseScene(json, "fixture.json", ScenesDir()));
        world->LoadSceneNow(*defs.back());
        // Runs the start-up of the new objects at once, so a test can use the hub and the first
        // monster right after loading.
        world->StartPending();
    }
    void LoadHub() { LoadJson(kHubScene); }
    void LoadScene(const std::string& name) {
        world->LoadSceneNow(name);
        world->StartPending();
    }

    void Frames(int n) {
        // The fixed step makes the timings repeatable: 60 calls are one second of game time.
        for (int i = 0; i < n; ++i) world->Frame(1.0 / 60);
    }
    // Runs whole frames until at least that much game time has passed.
    void Wait(double seconds) {
        // The small allowance absorbs the rounding error of adding 1/60 many times; without it a
        // wait could run one frame too long. Wait(0.1) comes to six frames.
        const double until = world->time() + seconds - 1e-9;
        while (world->time() < until) world->Frame(1.0 / 60);
    }

    // Looked up anew on each call, because a test may load another scene or replace the world. The
    // scene must contain the object, since the result is dereferenced unchecked.
    GameHelper& hub() { return *world->FindSingle<GameHelper>(); }
    InvHelper& inv() { return *world->FindSingle<InvHelper>(); }
    std::string TextOf(const std::string& name) {
        GameObject* obj = world->Find(name);
        Text* t = obj ? obj->GetComponent<Text>() : nullptr;
        // A missing object or Text gives a readable marker, so the comparison fails with the name
        // instead of crashing.
        return t ? t->text : "<missing " + name + ">";
    }
    bool Shown(const std::string& name) {
        GameObject* obj = world->Find(name);
        // An absent object counts as not shown, so a false result alone does not prove that the
        // object exists.
        return obj && obj->activeSelf();
    }
    // Finds any live HealthHelper, the boss included, and is meant for scenes with one monster at
    // a time.
    HealthHelper* Monster() { return world->FindSingle<HealthHelper>(); }
    // A killing hit, then the death wait.
    void Kill(HealthHelper& m) {
        // 1e300 is far above any health in these scenes, as the multiplier is about 2e200 at stage
        // 3000. The wait lets the death finish and the next monster spawn, so references to the
        // old one must not be used afterwards.
        m.GetHit(1e300);
        Wait(0.1);
    }
    void Kill() {
        HealthHelper* m = Monster();
        // A failure here ends only this helper, not the calling test.
        ASSERT_NE(m, nullptr);
        Kill(*m);
    }
};

}  // namespace td::spine
