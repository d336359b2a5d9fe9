#pragma once
// Parsed, validated scene data (engine-internal): what SceneData.cpp reads and the world builds.
#include "engine/Registry.h"
#include "engine/SceneData.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace td {

using Json = nlohmann::ordered_json;

// One field value, already checked against the field's kind (references by name only).
struct FieldSet {
    const FieldInfo* field = nullptr;
    Json value;
    std::string label;  // "Type.Field", for messages
};

struct ComponentDef {
    const TypeInfo* type = nullptr;
    std::vector<FieldSet> fields;
};

struct ObjectDef {
    std::string file;   // the file it is written in
    std::string label;  // its path in that file, for messages
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    bool hasName = false, hasTag = false, hasActive = false;
    std::optional<Vec3> position, rotation, scale;
    std::optional<Rect> rect;
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;

    // A copy of a template (components and children come from it).
    std::string templateName;
    std::shared_ptr<const TemplateDef> templ;
    struct Override {
        std::string path;  // below the copy's root; empty: the root
        const TypeInfo* type = nullptr;
        FieldSet set;
    };
    std::vector<Override> overrides;

    bool isCopy() const { return !templateName.empty(); }
};

struct TemplateDef {
    std::string name;
    ObjectDef root;
};

struct SceneDef {
    std::string name;
    std::vector<std::shared_ptr<const TemplateDef>> templates;
    std::vector<ObjectDef> objects;
    std::shared_ptr<const TemplateDef> FindTemplate(const std::string& name) const;
};

// Pieces of scene error messages.
inline std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }
inline std::string Num(long long v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
// The whole text of a file; nullopt when it cannot be read.
std::optional<std::string> ReadText(const std::string& path);

// Fields whose values name objects or templates: set once every object of a build exists.
bool IsReference(FieldKind kind);
// Writes a plain (non-reference) value into the component's field.
void ApplyValue(Component& c, const FieldSet& set);

// A reference by name ("Gold"), by path ("Panel/Gold") or anchored at a root ("/Canvas/Gold").
struct PathRef {
    std::vector<std::string_view> segments;
    bool anchored = false;
    explicit PathRef(std::string_view text);
};

// Whether node ends the path. parent(n) gives the parent or null; named(n, s) whether n is
// named s. Matching never climbs above stop (when given): the path then has to fit below it.
template <class N, class Parent, class Named>
bool EndsPath(N node, const PathRef& ref, N stop, Parent parent, Named named) {
    N n = node;
    for (size_t i = ref.segments.size(); i-- > 0;) {
        if (!n || !named(n, ref.segments[i])) return false;
        if (i == 0) break;
        if (stop && n == stop) return false;
        n = parent(n);
    }
    return !ref.anchored || !parent(n);
}

// Whether the object ends the path, with no object to stop at.
inline bool EndsObjectPath(const GameObject* o, const PathRef& ref) {
    return EndsPath<const GameObject*>(
        o, ref, nullptr, [](const GameObject* n) { return n->parent(); },
        [](const GameObject* n, std::string_view s) { return n->name() == s; });
}

}  // namespace td
