#pragma once
// Template parts of the type registry.
#include <type_traits>

namespace td {

namespace detail {

template <class M> struct FieldTraits {
    static constexpr bool isComponentPtr =
        std::is_pointer_v<M> && std::is_base_of_v<Component, std::remove_pointer_t<M>>;
    static_assert(isComponentPtr, "unsupported field type for the type registry");
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static std::type_index ref() { return typeid(std::remove_pointer_t<M>); }
};
#define TD_FIELD_KIND(CppType, Kind)                                   \
    template <> struct FieldTraits<CppType> {                          \
        static constexpr FieldKind kind = FieldKind::Kind;             \
        static std::type_index ref() { return typeid(void); }          \
    };
TD_FIELD_KIND(double, Double)
TD_FIELD_KIND(float, Float)
TD_FIELD_KIND(int, Int)
TD_FIELD_KIND(bool, Bool)
TD_FIELD_KIND(std::string, String)
TD_FIELD_KIND(Vec2, Vec2)
TD_FIELD_KIND(Vec3, Vec3)
TD_FIELD_KIND(Color, Color)
TD_FIELD_KIND(Rect, Rect)
TD_FIELD_KIND(GameObject*, Object)
TD_FIELD_KIND(Prefab, Template)
TD_FIELD_KIND(std::vector<double>, DoubleList)
TD_FIELD_KIND(std::vector<float>, FloatList)
TD_FIELD_KIND(std::vector<int>, IntList)
TD_FIELD_KIND(std::vector<bool>, BoolList)
TD_FIELD_KIND(std::vector<std::string>, StringList)
TD_FIELD_KIND(std::vector<GameObject*>, ObjectList)
TD_FIELD_KIND(std::vector<Prefab>, TemplateList)
#undef TD_FIELD_KIND

template <class E> struct FieldTraits<std::vector<E*>> {
    static_assert(std::is_base_of_v<Component, E>, "unsupported list type for the type registry");
    static constexpr FieldKind kind = FieldKind::ComponentRefList;
    static std::type_index ref() { return typeid(E); }
};

template <class... E> struct FieldTraits<Event<E...>> {
    static constexpr FieldKind kind = FieldKind::Event;
    static std::type_index ref() { return typeid(void); }
};

template <class M> void* FieldAddress(M& member) {
    if constexpr (FieldTraits<M>::kind == FieldKind::Event) return &member.bindings;
    else return &member;
}

template <class E> bool SetRefs(E*& ref, std::span<GameObject* const> targets) {
    ref = nullptr;
    if (targets.empty() || !targets[0]) return true;
    ref = targets[0]->GetComponent<E>();
    return ref != nullptr;
}

template <class E> bool SetRefs(std::vector<E*>& refs, std::span<GameObject* const> targets) {
    refs.clear();
    bool ok = true;
    for (GameObject* t : targets) {
        refs.push_back(t ? t->GetComponent<E>() : nullptr);
        if (t && !refs.back()) ok = false;
    }
    return ok;
}

template <class E> void DropRefs(E*& ref, const std::function<bool(const Component*)>& drop) {
    if (ref && drop(ref)) ref = nullptr;
}

template <class E> void DropRefs(std::vector<E*>& refs, const std::function<bool(const Component*)>& drop) {
    for (E*& r : refs)
        if (r && drop(r)) r = nullptr;
}

template <class A> std::decay_t<A> ArgFrom(double v) {
    using D = std::decay_t<A>;
    static_assert(std::is_arithmetic_v<D>, "registered methods take numeric arguments only");
    if constexpr (std::is_same_v<D, bool>) return v != 0;
    else return static_cast<D>(v);
}

template <class B, class R, class... A, std::size_t... I>
void CallWith(B& obj, R (B::*fn)(A...), std::span<const double> args, std::index_sequence<I...>) {
    (obj.*fn)(ArgFrom<A>(I < args.size() ? args[I] : 0.0)...);
}

}  // namespace detail

template <class T>
template <class M, class B>
TypeBuilder<T>& TypeBuilder<T>::field(const char* name, M B::*member) {
    static_assert(std::is_base_of_v<B, T>, "field of an unrelated class");
    FieldInfo f;
    f.name = name;
    f.kind = detail::FieldTraits<M>::kind;
    f.refType = detail::FieldTraits<M>::ref();
    f.address = [member](Component& c) -> void* {
        return detail::FieldAddress(static_cast<B&>(static_cast<T&>(c)).*member);
    };
    if constexpr (detail::FieldTraits<M>::kind == FieldKind::ComponentRef ||
                  detail::FieldTraits<M>::kind == FieldKind::ComponentRefList) {
        f.setRefs = [member](Component& c, std::span<GameObject* const> targets) {
            return detail::SetRefs(static_cast<B&>(static_cast<T&>(c)).*member, targets);
        };
        f.dropRefs = [member](Component& c, const std::function<bool(const Component*)>& drop) {
            detail::DropRefs(static_cast<B&>(static_cast<T&>(c)).*member, drop);
        };
    }
    info_.fields.push_back(std::move(f));
    return *this;
}

template <class T>
template <class R, class B, class... A>
TypeBuilder<T>& TypeBuilder<T>::method(const char* name, R (B::*fn)(A...)) {
    static_assert(std::is_base_of_v<B, T>, "method of an unrelated class");
    static_assert(sizeof...(A) <= 3, "registered methods take at most three arguments");
    MethodInfo m;
    m.name = name;
    m.arity = static_cast<int>(sizeof...(A));
    m.call = [fn](Component& c, std::span<const double> args) {
        detail::CallWith(static_cast<B&>(static_cast<T&>(c)), fn, args, std::index_sequence_for<A...>{});
    };
    info_.methods.push_back(std::move(m));
    return *this;
}

}  // namespace td
