#pragma once
// Scene data: JSON scenes and templates in data/scenes.
//
// A scene file (data/scenes/NAME.json):
//   { "include": ["other.json", ...],     // files whose templates and objects join this scene
//     "templates": [ OBJECT, ... ],        // named by their "name"; never scene objects
//     "objects":   [ OBJECT, ... ] }
// A file listed only in "include" has the same shape (a library of templates, or a part of
// a scene owned by one subsystem). Includes name files of data/scenes; each file joins once,
// and its objects come before those of the file that includes it (creation order).
// data/scenes/build.json lists scene names by build index.
//
// OBJECT:
//   { "name": "Gold", "tag": "Untagged", "active": true,
//     "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z],   // local transform
//     "rect": [x, y, w, h],        // a UI object: adds a RectTransform (canvas units, in the
//                                  // parent's rect, origin top-left)
//     "components": [ { "type": "Text", "text": "0", "fontSize": 48 },
//                     { "type": "GameHelper", "PlayerGoldUI": "Gold", "BossSpawn": 10,
//                       "MonstersPrefabs": ["Slime", "Bat"] } ],
//     "children": [ OBJECT, ... ] }
// or a copy of a template, with overrides:
//   { "template": "ItemRow", "name": "UpButtonItem 7", "position": [...], "rect": [...],
//     "fields": { "UpButtonItems.ButtonBasePrice": 5000,       // a component of the copy's root
//                 "Title/Text.text": "Sword" } }               // one on a descendant, by path
// A copy may also set "tag", "active", "rotation" and "scale"; its components and children
// come from the template (an override names the first component of that type there).
//
// Values: numbers, true/false, strings, arrays for Vec2/Vec3/Color ([r, g, b, a], 0..1) and
// lists ([x, y] for a Vec3 leaves z at 0; [r, g, b] leaves a at 1). An object or component
// reference names an object (or "Parent/Child", or "/Root/Child" from a root); inside a
// template, names resolve first within the template's own objects (its root also answers to
// the template's name when the copy is renamed), then among all objects, oldest first. A
// template reference names a template. null leaves a reference empty.
// Events: "onClick": [ { "target": "GameHelper", "call": "GameHelper.LiteGoldClaim",
//                        "args": [ ... ] } ]; a Toggle's and a Slider's "onValueChanged"
// likewise (the new value is passed when "args" is absent).
//
// Validation stops at the first fault with "FILE: object OBJECT: field FIELD: what is wrong".
#include "engine/Object.h"

#include <stdexcept>
#include <string>

namespace td {

class SceneError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SceneDef;  // a parsed, validated scene (SceneData.cpp)

// Reads and validates data/scenes/NAME.json with its includes. Throws SceneError.
std::shared_ptr<const SceneDef> LoadSceneFile(const std::string& scenesDir, const std::string& name);
// Parses scene JSON text (tests). file names the text in messages; includes resolve in scenesDir.
std::shared_ptr<const SceneDef> ParseScene(const std::string& jsonText, const std::string& file,
                                           const std::string& scenesDir = {});

}  // namespace td
