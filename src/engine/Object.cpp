/*
 * Implements the object tree, its transforms, and the timed routines that components own. Routines
 * live in one table in the world, keyed by id and tagged with their owner, so each component can
 * cancel or query only its own. Changes to activity or parent go through Lifecycle, which has to
 * refresh the cached active state that activeInHierarchy reads. Positions are worked out on demand
 * by walking up the parents, multiplying scales but ignoring parent rotation.
 */
#include "engine/Object.h"

#include "engine/Registry.h"
#include "engine/SceneDef.h"
#include "engine/WorldImpl.h"

#include <cmath>

namespace td {

using detail::Lifecycle;

const std::string& Prefab::name() const {
    // The function returns a reference, so an empty prefab needs a string that outlives the call.
    static const std::string none;
    return def ? def->name : none;
}

// ---- Component ----------------------------------------------------------------------------

Component::~Component() = default;

World& Component::world() const { return object_->world(); }
Services& Component::services() const { return object_->world().services(); }
float Component::deltaTime() const { return object_->world().deltaTime(); }

namespace {

RoutineId Schedule(Component& c, double wait, double period, std::function<void()> fn) {
    GameObject& o = c.gameObject();
    // Routines of hidden or destroyed objects would never run: they are not started at all.
    if (o.destroyed() || !o.activeInHierarchy()) return 0;
    World& w = o.world();
    auto& impl = Lifecycle::impl(w);
    RoutineId id = impl.nextRoutine++;
    World::Impl::Routine r;
    r.owner = &c;
    r.due = w.time() + (wait > 0 ? wait : 0);
    r.period = period;
    // A routine is due no earlier than the next frame, even with a wait of 0, so a callback that
    // schedules another cannot keep the same frame busy.
    r.minFrame = w.frameCount() + 1;
    r.fn = std::move(fn);
    impl.routines.emplace(id, std::move(r));
    return id;
}

}  // namespace

// The period of -1 sets a single run apart from Repeat, which turns negative periods into 0 and so
// never passes one below zero.
RoutineId Component::Invoke(double seconds, std::function<void()> fn) { return Schedule(*this, seconds, -1, std::move(fn)); }

RoutineId Component::Repeat(double firstDelay, double period, std::function<void()> fn) {
    return Schedule(*this, firstDelay, period > 0 ? period : 0, std::move(fn));
}

void Component::CancelRoutine(RoutineId id) {
    auto& rs = Lifecycle::impl(world()).routines;
    auto it = rs.find(id);
    if (it == rs.end() || it->second.owner != this) return;
    // A callback may cancel its own routine. Erasing the entry then would destroy the function
    // while it is executing, so a running one is only marked.
    if (it->second.running) it->second.cancelled = true;
    else rs.erase(it);
}

void Component::StopAllRoutines() { Lifecycle::CancelRoutinesOf(world(), this); }

bool Component::IsRoutineRunning(RoutineId id) const {
    auto& rs = Lifecycle::impl(world()).routines;
    auto it = rs.find(id);
    return it != rs.end() && it->second.owner == this && !it->second.cancelled;
}

// ---- GameObject ---------------------------------------------------------------------------

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const { return activeH_ && !destroyed_; }

void GameObject::SetActive(bool active) {
    if (active_ == active || destroyed_) return;
    active_ = active;
    Lifecycle::UpdateActivity(*this);
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_ || destroyed_ || (parent && parent->destroyed_)) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        // The child takes over the persistence of its new parent. Detaching to the root skips
        // this, so the object keeps the flag it had.
        Lifecycle::SetPersistent(*this, parent->persistent_);
    }
    Lifecycle::UpdateActivity(*this);
}

GameObject* GameObject::Child(const std::string& name) const {
    for (GameObject* c : children_)
        if (!c->destroyed_ && c->name_ == name) return c;
    return nullptr;
}

GameObject* GameObject::FindDescendant(const std::string& path) const {
    const GameObject* at = this;
    size_t start = 0;
    // Each pass looks up one name. For "A/B" start goes 0, 2, 4 and the loop ends past size 3; a
    // missing name makes at null and ends it early. An empty path or a trailing slash looks for a
    // child with an empty name.
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        at = at->Child(path.substr(start, slash - start));
        start = slash + 1;
    }
    return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

namespace {

Vec3 WorldScale(const GameObject* o) {
    Vec3 s{1, 1, 1};
    for (; o; o = o->parent()) s = {s.x * o->localScale.x, s.y * o->localScale.y, s.z * o->localScale.z};
    return s;
}

// Exact at quarter turns, so a half turn mirrors without rounding noise.
void SinCos(float degrees, float& s, float& c) {
    double d = std::fmod(static_cast<double>(degrees), 360.0);
    // fmod keeps the sign, so -90 becomes 270 here and still meets the exact cases below.
    if (d < 0) d += 360;
    if (d == 0) { s = 0; c = 1; return; }
    if (d == 90) { s = 1; c = 0; return; }
    if (d == 180) { s = 0; c = -1; return; }
    if (d == 270) { s = -1; c = 0; return; }
    double r = d * 3.14159265358979323846 / 180.0;
    s = static_cast<float>(std::sin(r));
    c = static_cast<float>(std::cos(r));
}

// Rotation by Euler angles in degrees: about z, then x, then y.
Vec3 Rotate(Vec3 v, Vec3 euler) {
    float s, c;
    SinCos(euler.z, s, c);
    v = {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
    SinCos(euler.x, s, c);
    v = {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
    SinCos(euler.y, s, c);
    v = {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
    return v;
}

}  // namespace

// With a parent at x 10 and scale 2, a localPosition.x of 3 gives 10 + 2 * 3 = 16.
Vec3 GameObject::position() const {
    if (!parent_) return localPosition;
    Vec3 s = WorldScale(parent_);
    Vec3 p = parent_->position();
    return {p.x + s.x * localPosition.x, p.y + s.y * localPosition.y, p.z + s.z * localPosition.z};
}

void GameObject::SetPosition(Vec3 world) {
    if (!parent_) {
        localPosition = world;
        return;
    }
    Vec3 s = WorldScale(parent_);
    Vec3 d = world - parent_->position();
    // On an axis with scale 0 each local value lands on the parent's position, so 0 is used
    // instead of dividing by zero.
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    localPosition = {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

// Only this object's own angles turn the delta, and its length is in world units, whatever the
// parent's scale.
void GameObject::Translate(Vec3 delta) { SetPosition(position() + Rotate(delta, localEulerAngles)); }

Component* GameObject::AddComponent(const std::string& typeName) {
    const TypeInfo* info = TypeRegistry::Get().Find(typeName);
    if (!info) return nullptr;
    return Attach(info->make(), info);
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
    Component* raw = c.get();
    raw->object_ = this;
    // The template AddComponent passes no type, so it is looked up by the dynamic class; raw must
    // already be a complete object for typeid to see it.
    raw->type_ = type ? type : TypeRegistry::Get().Find(std::type_index(typeid(*raw)));
    auto& impl = Lifecycle::impl(*world_);
    raw->serial_ = impl.nextSerial++;
    components_.push_back(std::move(c));
    Lifecycle::Changed(*world_);
    // Waking comes last, because Awake may use the object, the type and its sibling components.
    // While building is set, or on an inactive object, the component is only attached here.
    if (!impl.building && !destroyed_ && activeInHierarchy()) Lifecycle::WakeComponent(*raw);
    return raw;
}

}  // namespace td
