#pragma once
// The type registry: each component type declares its fields, its callable methods and its
// start phase once. Scene loading, button bindings and the runner's `print field` and `call`
// use it.
//
//   class Coin : public td::Component {
//   public:
//       double Value = 1;
//       td::Text* Label = nullptr;
//       void Collect();
//       static void Describe(td::TypeBuilder<Coin>& t) {
//           t.field("Value", &Coin::Value).field("Label", &Coin::Label).method("Collect", &Coin::Collect);
//       }
//   };
//   TD_REGISTER(Coin);   // in Coin.cpp
//
// Field kinds follow the member's C++ type: double, float, int, bool, std::string, Vec2, Vec3,
// Color, Rect, GameObject* (an object by name or path), Prefab (a template by name), T* for any
// registered component or widget type (the object carrying it, by name or path), and
// std::vector of any of these, and widget events (Event<...>, scene data lists bindings). Methods take up to three numeric (double, float, int, bool)
// arguments; their result, if any, is ignored.
#include "engine/Event.h"
#include "engine/Object.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

namespace td {

enum class FieldKind {
    Double, Float, Int, Bool, String, Vec2, Vec3, Color,
    Object, Template, ComponentRef,
    DoubleList, FloatList, IntList, BoolList, StringList, ObjectList, TemplateList, ComponentRefList,
    Event,  // a widget event (Event<...>): its scene bindings
    Rect,   // a Rect: [x, y, w, h] in scene data
};

// A field value as scene data and the runner see it.
using FieldValue = std::variant<std::monostate, double, bool, std::string>;

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::type_index refType = typeid(void);  // for ComponentRef(List): the component type
    // Accessors work on the component; the engine's scene loader and runner use them.
    std::function<void*(Component&)> address;  // points at the member (Event: its bindings vector)
    // ComponentRef(List) only. setRefs stores each target's component of the referenced type
    // (a single reference takes targets[0], a list is replaced; a null target stores null) and
    // is false when a target carries none. dropRefs nulls every stored reference that drop
    // picks (the engine forgets destroyed objects with it).
    std::function<bool(Component&, std::span<GameObject* const> targets)> setRefs;
    std::function<void(Component&, const std::function<bool(const Component*)>& drop)> dropRefs;
};

struct MethodInfo {
    std::string name;
    int arity = 0;
    std::function<void(Component&, std::span<const double>)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    int startPhase = 0;
    std::function<std::unique_ptr<Component>()> make;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    const FieldInfo* Field(const std::string& n) const;
    const MethodInfo* Method(const std::string& n) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    void Add(std::unique_ptr<TypeInfo> info);
    const TypeInfo* Find(const std::string& name) const;
    const TypeInfo* Find(std::type_index cpp) const;
    std::vector<const TypeInfo*> All() const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, const TypeInfo*> byCpp_;
};

namespace detail {
template <class M> struct FieldTraits;  // maps a member type to its FieldKind (Registry.inl)
}

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    // Start phase: lower phases start first; within a phase, creation order. Default 0.
    TypeBuilder& phase(int p) { info_.startPhase = p; return *this; }
    // B is T or a base of T (rows that share a base class declare its fields once).
    template <class M, class B> TypeBuilder& field(const char* name, M B::*member);
    template <class R, class B, class... A> TypeBuilder& method(const char* name, R (B::*fn)(A...));
    TypeInfo& info() { return info_; }

private:
    TypeInfo& info_;
};

template <class T> void RegisterType(TypeRegistry& registry, const char* name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = typeid(T);
    info->make = [] { return std::make_unique<T>(); };
    TypeBuilder<T> b(*info);
    T::Describe(b);
    registry.Add(std::move(info));
}

// The engine's own widgets and facades; TypeRegistry::Get() runs it once, before any
// other registration (defined next to the widgets so the linker always keeps them).
void RegisterEngineTypes(TypeRegistry& registry);

template <class T> struct Registrar {
    explicit Registrar(const char* name) { RegisterType<T>(TypeRegistry::Get(), name); }
};

#define TD_REGISTER(Type) static const ::td::Registrar<Type> td_registrar_##Type(#Type)
// For a type whose registered name differs from the C++ name.
#define TD_REGISTER_AS(Type, Name, Tag) static const ::td::Registrar<Type> td_registrar_##Tag(Name)

}  // namespace td

#include "engine/Registry.inl"
