#pragma once
// Scene objects and the component base every behaviour derives from.
#include "engine/Math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace td {

class World;
class GameObject;
class Collider2D;
struct Services;
struct TemplateDef;
struct TypeInfo;
namespace detail { struct Lifecycle; }

// A template: a named object description that is never a scene object itself (it matches no
// lookup); World::Instantiate makes live copies of it. Empty when def is null.
struct Prefab {
    const TemplateDef* def = nullptr;
    explicit operator bool() const { return def != nullptr; }
    const std::string& name() const;
    friend bool operator==(Prefab, Prefab) = default;
};

// A finger or the mouse. Positions are in canvas units (1080 x 1920, origin top-left).
struct Pointer {
    int id = 0;
    Vec2 position;
};

using RoutineId = uint64_t;

// Base of every behaviour and widget. Lifecycle calls, in the engine's frame order:
//   Awake      at creation (or at first activation when created inactive)
//   OnEnable   when the object becomes active in the hierarchy (after Awake)
//   Start      once, before the first Update; ordered by the type's start phase
//   Update     every frame while the object is active and the component enabled
//   OnTap      a press on the object's collider reached it (topmost world collider)
//   OnTriggerEnter2D  a sensor contact began (dispatched after the physics step)
//   OnDisable  when the object stops being active in the hierarchy
//   OnDestroy  when the object is destroyed or its scene unloaded
//   OnSceneLeaving    a scene change or reload was just requested and this component's
//                     scene is the outgoing one (persistent objects are not told); the last
//                     chance to write what it holds: nothing of that scene runs afterwards
//   OnApplicationPause(true/false)  the app goes to the background / comes back
//   OnApplicationQuit  the app is quitting; the store is flushed right after
class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTap(const Pointer&) {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnSceneLeaving(bool /*reload*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *object_; }
    World& world() const;
    Services& services() const;
    const TypeInfo* type() const { return type_; }  // null for types not in the registry
    float deltaTime() const;                          // this frame's clamped game time

    // A disabled component gets no Update (its object's other components still run).
    bool enabled = true;

    // Routines on game time, owned by this component: cancelled when its object is destroyed
    // or deactivated, and not resumed when it is shown again. A wait of zero or less resumes
    // next frame.
    RoutineId Invoke(double seconds, std::function<void()> fn);
    // First run after firstDelay, then every period (a period <= 0 runs every frame).
    RoutineId Repeat(double firstDelay, double period, std::function<void()> fn);
    void CancelRoutine(RoutineId id);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineId id) const;

    // The single instance of T in the world (persistent objects included), or null.
    template <class T> T* FindSingle() const;

private:
    friend class World;
    friend class GameObject;
    friend struct detail::Lifecycle;
    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool awoken_ = false, started_ = false;
    bool enableSent_ = false;  // OnEnable ran and OnDisable has not followed yet
    bool queued_ = false;      // waiting in the world's pending Starts
    uint64_t serial_ = 0;      // creation order (start order within a phase)
};

class GameObject {
public:
    ~GameObject();
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string tag = "Untagged";

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);
    // Destroyed objects are invisible to every lookup at once; memory goes at frame end.
    bool destroyed() const { return destroyed_; }

    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* parent);
    const std::vector<GameObject*>& children() const { return children_; }
    GameObject* Child(const std::string& name) const;        // a live direct child
    GameObject* FindDescendant(const std::string& path) const;  // "A/B" below this object
    std::string Path() const;                                // "Root/Parent/Child"

    // Transform, relative to the parent. Euler angles in degrees.
    Vec3 localPosition;
    Vec3 localEulerAngles;
    Vec3 localScale{1, 1, 1};
    // World position: the parent's world position plus its scale times localPosition
    // (rotation does not compose through parents).
    Vec3 position() const;
    void SetPosition(Vec3 world);
    // Moves along the object's own axes: a half turn about y (localEulerAngles.y == 180)
    // mirrors x.
    void Translate(Vec3 delta);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // This object first, then its descendants depth-first in child order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* AddComponent();
    // Adds a registered type by name; null when the name is unknown.
    Component* AddComponent(const std::string& typeName);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    World& world() const { return *world_; }
    bool persistent() const { return persistent_; }

private:
    friend class World;
    friend struct detail::Lifecycle;
    explicit GameObject(World& w) : world_(&w) {}
    Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type);

    World* world_;
    std::string name_;
    bool active_ = true, destroyed_ = false, persistent_ = false;
    bool activeH_ = false;  // cached activeInHierarchy, kept by the world
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t serial_ = 0;  // creation order
};

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* ch : children_)
        if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (destroyed_ || (!includeInactive && !activeInHierarchy())) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto* ch : children_)
        for (auto* t : ch->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(std::make_unique<T>(), nullptr));
}

}  // namespace td
