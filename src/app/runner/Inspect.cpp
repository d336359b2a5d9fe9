/*
 * Turns names typed in a script into live objects and components of a world, and turns component
 * fields into text. A lookup goes from a type name through the registry to a TypeInfo, then over
 * the world's objects to a match, passing over destroyed ones. Fields are read through the address
 * and kind in their FieldInfo, so no component class needs code here. A name that leads nowhere
 * throws RunnerError with the offending text, while an empty reference inside a printed field
 * becomes the word "null". Nothing here changes the world.
 */
#include "app/runner/Inspect.h"

#include "app/runner/Runner.h"
#include "shared/Format.h"

namespace td::runner {
namespace {

// A destroyed object reads the same as no object, so a stale pointer in a field prints as "null".
std::string ObjectName(const GameObject* o) {
    return o && !o->destroyed() ? o->name() : "null";
}

std::string PrefabName(Prefab t) { return t ? t.name() : "null"; }

// Puts ", " between items and none at the ends; no items give an empty text. Items are not quoted,
// so a string that itself contains ", " looks like two.
template <class R, class F> std::string Join(const R& items, F&& text) {
    std::string out;
    bool first = true;
    for (const auto& item : items) {
        if (!first) out += ", ";
        first = false;
        out += text(item);
    }
    return out;
}

std::string FloatsText(std::initializer_list<float> values) { return Join(values, FloatText); }

// The components a reference field holds, null entries included. Values come through the
// field's own typed accessor; the raw vector only tells where the nulls are.
std::vector<const Component*> ReferencedComponents(Component& c, const FieldInfo& f) {
    std::vector<const Component*> set;
    // The callback answers false for each reference, so this pass collects them and drops none.
    if (f.dropRefs) f.dropRefs(c, [&](const Component* r) { set.push_back(r); return false; });
    if (f.kind == FieldKind::ComponentRef) {
        // A single reference always yields exactly one entry or more, which ReferencedObject
        // relies on when it takes element 0.
        if (set.empty()) set.push_back(nullptr);
        return set;
    }
    const auto& raw = *static_cast<const std::vector<void*>*>(f.address(c));
    std::vector<const Component*> out;
    size_t next = 0;
    // Puts the nulls back in their places: next moves on only at a non-null slot. With raw slots
    // A, null, B and collected A, B, the result is A, null, B. The size test covers a slot with no
    // collected partner, which becomes null.
    for (void* p : raw) out.push_back(p && next < set.size() ? set[next++] : nullptr);
    return out;
}

std::string ComponentOwner(const Component* c) { return c ? ObjectName(&c->gameObject()) : "null"; }

// Follows a field to one object; a component reference leads to the object that carries the
// component. Lists are refused because they name no single object, and an empty or destroyed
// target throws, so callers get a usable pointer.
GameObject* ReferencedObject(Component& c, const FieldInfo& f, std::string_view target) {
    GameObject* o = nullptr;
    if (f.kind == FieldKind::Object) {
        o = *static_cast<GameObject**>(f.address(c));
    } else if (f.kind == FieldKind::ComponentRef) {
        if (const Component* r = ReferencedComponents(c, f)[0]) o = &r->gameObject();
    } else {
        throw RunnerError("'" + std::string(target) + "' is not a reference to an object");
    }
    if (!o || o->destroyed()) throw RunnerError("'" + std::string(target) + "' refers to nothing");
    return o;
}

}  // namespace

// An ordinary function, so it can be handed to Join by name for float lists and vectors.
std::string FloatText(float value) { return ShortestText(value); }

const TypeInfo& TypeNamed(std::string_view name) {
    const TypeInfo* t = TypeRegistry::Get().Find(std::string(name));
    if (!t) throw RunnerError("unknown type '" + std::string(name) + "'");
    return *t;
}

// Matches by registered type or by exact C++ class. typeid gives the object's most derived class,
// so that second test does not find a derived component under its base's name.
bool IsOfType(const Component& c, const TypeInfo& type) {
    return c.type() == &type || std::type_index(typeid(c)) == type.cpp;
}

// Depth first: the object's own components, then each child's whole subtree in order, so the
// nearest match along the first branch wins, not the shallowest overall. Inactive objects count; a
// destroyed child is skipped with everything below it.
Component* ComponentOn(const GameObject& obj, const TypeInfo& type) {
    for (auto& c : obj.components())
        if (IsOfType(*c, type)) return c.get();
    for (GameObject* child : obj.children())
        if (!child->destroyed())
            if (Component* c = ComponentOn(*child, type)) return c;
    return nullptr;
}

// Prefers a component on an active object and returns the first one found. The first inactive
// match is only remembered, and returned if the whole scan finds no active one; null means there
// is none at all.
Component* SingleInstance(const World& world, const TypeInfo& type) {
    Component* inactive = nullptr;
    for (GameObject* o : world.Objects()) {
        if (o->destroyed()) continue;
        for (auto& c : o->components()) {
            if (!IsOfType(*c, type)) continue;
            if (o->activeInHierarchy()) return c.get();
            if (!inactive) inactive = c.get();
        }
    }
    return inactive;
}

// Splits at the first dot, so "A.b.c" gives "A" and "b.c". Text without a dot, or with nothing
// before or after it, is refused.
std::pair<std::string, std::string> SplitMember(std::string_view text) {
    size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
        throw RunnerError("expected TYPE.NAME, not '" + std::string(text) + "'");
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

// Tries three forms in turn: "@Type" for the first object carrying that component, "Type.Field"
// for the object a field refers to, and otherwise an object's name. Unlike SingleInstance, the "@"
// form takes the first match in the world's order, whether active or not.
GameObject* ResolveTarget(const World& world, std::string_view target) {
    if (target.empty()) throw RunnerError("missing target");
    if (target[0] == '@') {
        const TypeInfo& type = TypeNamed(target.substr(1));
        for (GameObject* o : world.Objects()) {
            if (o->destroyed()) continue;
            for (auto& c : o->components())
                if (IsOfType(*c, type)) return o;
        }
        throw RunnerError("no object carries " + std::string(target.substr(1)));
    }
    if (size_t dot = target.find('.'); dot != std::string_view::npos) {
        const TypeInfo* type = TypeRegistry::Get().Find(std::string(target.substr(0, dot)));
        const FieldInfo* field = type ? type->Field(std::string(target.substr(dot + 1))) : nullptr;
        // Only a known type with a known field counts as a field reference. Otherwise the text
        // falls through to the name search, so an object whose own name contains a dot can still
        // be found. Once the field is recognised, an empty reference is an error and no name is
        // tried.
        if (field) {
            Component* c = SingleInstance(world, *type);
            if (!c) throw RunnerError("no " + type->name + " in the scene");
            return ReferencedObject(*c, *field, target);
        }
    }
    if (GameObject* o = world.Find(std::string(target)); o && !o->destroyed()) return o;
    throw RunnerError("no target '" + std::string(target) + "'");
}

// The kind decides which type the untyped address is cast to, so it must match the member's real
// type. A new FieldKind needs its own case here.
std::string FieldText(Component& c, const FieldInfo& f) {
    void* p = f.address(c);
    switch (f.kind) {
    case FieldKind::Double: return ShortestText(*static_cast<double*>(p));
    case FieldKind::Float: return FloatText(*static_cast<float*>(p));
    case FieldKind::Int: return ShortestText(*static_cast<int*>(p));
    case FieldKind::Bool: return *static_cast<bool*>(p) ? "1" : "0";
    case FieldKind::String: return *static_cast<std::string*>(p);
    case FieldKind::Vec2: {
        auto v = *static_cast<Vec2*>(p);
        return FloatsText({v.x, v.y});
    }
    case FieldKind::Vec3: {
        auto v = *static_cast<Vec3*>(p);
        return FloatsText({v.x, v.y, v.z});
    }
    case FieldKind::Color: {
        auto v = *static_cast<Color*>(p);
        return FloatsText({v.r, v.g, v.b, v.a});
    }
    case FieldKind::Rect: {
        auto v = *static_cast<Rect*>(p);
        return FloatsText({v.x, v.y, v.w, v.h});
    }
    case FieldKind::Object: return ObjectName(*static_cast<GameObject**>(p));
    case FieldKind::Template: return PrefabName(*static_cast<Prefab*>(p));
    case FieldKind::ComponentRef:
    // A single reference is handled as a list of one, so it prints its owner's name or "null",
    // while an empty list prints nothing.
    case FieldKind::ComponentRefList: return Join(ReferencedComponents(c, f), ComponentOwner);
    case FieldKind::DoubleList:
        return Join(*static_cast<std::vector<double>*>(p), [](double v) { return ShortestText(v); });
    case FieldKind::FloatList: return Join(*static_cast<std::vector<float>*>(p), FloatText);
    case FieldKind::IntList:
        return Join(*static_cast<std::vector<int>*>(p), [](int v) { return ShortestText(v); });
    case FieldKind::BoolList:
        return Join(*static_cast<std::vector<bool>*>(p), [](bool b) { return std::string(b ? "1" : "0"); });
    case FieldKind::StringList:
        return Join(*static_cast<std::vector<std::string>*>(p), [](const std::string& s) { return s; });
    case FieldKind::ObjectList: return Join(*static_cast<std::vector<GameObject*>*>(p), ObjectName);
    case FieldKind::TemplateList: return Join(*static_cast<std::vector<Prefab>*>(p), PrefabName);
    case FieldKind::Event:
        // Written as "Type.method", the same shape SplitMember takes apart.
        return Join(*static_cast<std::vector<Binding>*>(p),
                    [](const Binding& b) { return b.type + "." + b.method; });
    }
    // Reached only by a kind without a case above, which prints as empty text.
    return {};
}

}  // namespace td::runner
