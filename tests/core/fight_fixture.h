#pragma once
// A small battle scene for the fight: the battle hub with the texts a monster writes, the
// inventory hub, achievements, tutorial cursors, analytics, a camera, the pop-up pools, tap
// effects and the coin. Templates: "Mob" (10 health, armor 1), "Tough" (100 health), the
// uniques "Rare1"/"Rare2", the boss "Boss" (50 health), the raid monster "Raider", and a
// "Hero" object only where a test adds it; "Golden" has living gold.
#include "spine_fixture.h"

#include "core/ClickShower.h"
#include "core/GameHelper.h"
#include "core/HealthHelper.h"
#include "core/HeroHelper.h"
#include "core/HitHelper.h"
#include "core/InvHelper.h"
#include "engine/Engine.h"
#include "rewards/AchivHelper.h"
#include "shell/TutorialMain.h"

#include <string>
#include <vector>

namespace td::fight {

inline std::string MonsterTemplate(const std::string& name, const std::string& tag, double health,
                                   const std::string& extra = {}) {
    return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "components": [
      { "type": "Animator" }, { "type": "BoxCollider2D", "size": [2, 2] },
      { "type": "HealthHelper", "Name": ")" + name + R"(", "MaxBaseHealth": )" + std::to_string(health) +
           R"(, "BaseHealth": )" + std::to_string(health) + R"(, "BaseGold": 1, "BaseExp": 2,
        "SuperHiddenBal": 1)" + extra + R"( },
      { "type": "HitHelper" } ] })";
}

inline std::string FightScene(const std::string& moreObjects = {}) {
    std::string templates = MonsterTemplate("Mob", "Monster", 10) + "," +
                            MonsterTemplate("Tough", "Monster", 100) + "," +
                            MonsterTemplate("Rare1", "Monster", 10) + "," +
                            MonsterTemplate("Rare2", "Monster", 10, R"(, "jadnich": 1)") + "," +
                            MonsterTemplate("Boss", "miniBoss", 50, R"(, "HiddenBal": 1)") + "," +
                            MonsterTemplate("Raider", "RaidMob", 10) + "," +
                            MonsterTemplate("Golden", "Monster", 10, R"(, "living_gold": 1)");
    return R"({
  "templates": [ )" + templates + R"(,
    { "name": "Pop", "rect": [0, 0, 100, 40], "components": [ { "type": "Text" }, { "type": "ClickShower" } ] },
    { "name": "Spark", "components": [ { "type": "SpriteRenderer" } ] },
    { "name": "Coin", "components": [ { "type": "GoldFly" } ] },
    { "name": "Puff" },
    { "name": "Shot", "components": [ { "type": "BulletHelper" } ] }
  ],
  "objects": [
    { "name": "Main Camera", "components": [ { "type": "Camera", "orthographicSize": 5 } ] },
    { "name": "InvHelper", "tag": "InvHelper", "components": [ { "type": "InvHelper" } ] },
    { "name": "AchivHelper", "components": [ { "type": "AchivHelper" } ] },
    { "name": "AnalyticsScript", "components": [ { "type": "AnalyticsScript" } ] },
    { "name": "StartPosition", "position": [0, 0, 0] },
    { "name": "GoldTargetPosition", "position": [-2, 4, 0] },
    { "name": "x10GoldSound", "components": [ { "type": "AudioSource", "clip": "x10Gold" } ] },
    { "name": "BG1" }, { "name": "BG2", "active": false }, { "name": "BG3", "active": false },
    { "name": "BG4", "active": false }, { "name": "BG5", "active": false },
    { "name": "Hud", "rect": [0, 0, 1080, 1920], "components": [ { "type": "Canvas" } ], "children": [
      { "name": "MobName", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "CurrentHealth", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "ArmorShower", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "CurrentHealthBar", "rect": [0, 0, 10, 10], "components": [ { "type": "Image" } ] },
      { "name": "BossDie", "rect": [0, 0, 10, 10], "components": [ { "type": "Text" } ] },
      { "name": "BossCounter", "rect": [0, 0, 10, 10] },
      { "name": "BossPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "BossFailPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "OcenPanel", "rect": [0, 0, 10, 10], "active": false },
      { "name": "Arts", "rect": [0, 0, 10, 10], "components": [ { "type": "Button" } ] },
      { "name": "ClickTextSpawn", "rect": [500, 500, 0, 0] },
      { "name": "CritClickTextSpawn", "rect": [500, 400, 0, 0] },
      { "name": "TapCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "UpCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "UpBlockCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "ArtCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "ArtBlockCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "BackCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "BackBlockCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "SoulsCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "SoulsBlockCursor", "rect": [0, 0, 10, 10], "active": false },
      { "name": "ShopCursor", "rect": [0, 0, 10, 10], "active": false }
    ] },
    { "name": "TutorialMain", "components": [ { "type": "TutorialMain",
      "TapCursor": "TapCursor", "UpCursor": "UpCursor", "UpBlockCursor": "UpBlockCursor",
      "ArtCursor": "ArtCursor", "ArtBlockCursor": "ArtBlockCursor", "BackCursor": "BackCursor",
      "BackBlockCursor": "BackBlockCursor", "SoulsCursor": "SoulsCursor",
      "SoulsBlockCursor": "SoulsBlockCursor", "ShopCursor": "ShopCursor" } ] },
    { "name": "GameHelper", "components": [ { "type": "GameHelper",
      "MonstersPrefabs": ["Mob"], "UniqPrefabs": ["Rare1", "Rare2"], "BossPrefabs": ["Boss"],
      "RaidPrefabs": ["Raider"], "StartPosition": "StartPosition", "GoldTargetPosition": "GoldTargetPosition",
      "BGS": ["BG1", "BG2", "BG3", "BG4", "BG5"], "x10GoldSound": "x10GoldSound",
      "HitObjectToSpawn": "Spark", "CritObjectToSpawn": "Spark", "GoldFlyToSpawn": "Coin",
      "ClickTextPrefab": "Pop", "CritClickTextPrefab": "Pop",
      "ClickTextSpawn": "ClickTextSpawn", "CritClickTextSpawn": "CritClickTextSpawn",
      "SoulPrefab": "Puff", "WoodPrefab": "Puff", "OrePrefab": "Puff", "IronPrefab": "Puff",
      "MobName": "MobName", "CurrentHealth": "CurrentHealth", "ArmorShower": "ArmorShower",
      "CurrentHealthBar": "CurrentHealthBar", "BossDie": "BossDie", "BossCounter": "BossCounter",
      "BossPanel": "BossPanel", "BossFailPanel": "BossFailPanel", "OcenPanel": "OcenPanel", "Arts": "Arts" } ] }
    )" + moreObjects + R"(
  ]
})";
}

// The battle hub's test fixture with this scene in place of the hub's own.
class FightTest : public spine::SpineTest {
protected:
    // The first monster is a plain "Mob" with crit roll 50 unless draws say otherwise.
    void Load(const std::string& moreObjects = {}, std::initializer_list<int> draws = {50, 0, 50}) {
        ts.random.PushInts(draws);
        LoadJson(FightScene(moreObjects));
    }
    AchivHelper& achiv() { return *world->FindSingle<AchivHelper>(); }
    std::vector<HealthHelper*> Monsters() { return world->FindAll<HealthHelper>(); }
    // A tap on the monster's collider as the engine delivers it.
    void Tap(HealthHelper& m) { m.gameObject().GetComponent<HitHelper>()->OnTap(Pointer{0, {540, 960}}); }
    // Spawns the next monster with the given draws queued first and starts it.
    HealthHelper& Spawn(std::initializer_list<int> draws = {}) {
        ts.random.PushInts(draws);
        hub().SpawnMonster();
        world->StartPending();
        return *Monsters().back();
    }
    // Spawns a normal monster of that template.
    HealthHelper& SpawnTemplate(const std::string& name) {
        hub().MonstersPrefabs = {world->FindTemplate(name)};
        return Spawn({50, 0});
    }
    // Kills m with the draws forced: its next crit roll, the tenfold-gold roll, a plain
    // "Mob" as the next monster, then drops (what the death rolls after the spawn), then the
    // next monster's crit roll.
    void KillWith(HealthHelper& m, int goldRoll, std::vector<int> drops = {}) {
        std::vector<int> draws{50, goldRoll, 50, 0};
        draws.insert(draws.end(), drops.begin(), drops.end());
        draws.push_back(50);
        for (int d : draws) ts.random.PushInts({d});
        Kill(m);
    }
    int Count(const std::string& name) {
        int n = 0;
        for (GameObject* o : world->Objects())
            if (o->name() == name && !o->destroyed()) ++n;
        return n;
    }
};

}  // namespace td::fight
