/*
 * Keeps the game's objects alive, sends them their callbacks and moves time forward frame by
 * frame. A frame runs pending Starts, input, Starts again, fixed physics steps, Updates, routines
 * and analytics callbacks, and then the end work: delayed destroys, freeing, a requested scene
 * change and the prefs commit. The impl owns the objects while order_ lists the live ones;
 * destroying takes an object out of order_ at once but leaves its memory until FreeDestroyed, so
 * passes that hold raw pointers can go on. A scene request records the next definition and tells
 * the outgoing scene; LoadNow later unloads and builds. Callbacks may create, hide or destroy
 * objects at nearly any point, which is why passes copy their lists first and test the state again
 * before a call.
 */
#include "engine/World.h"

#include "engine/Registry.h"
#include "engine/SceneDef.h"
#include "engine/WorldImpl.h"
#include "platform/Services.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace td {

using detail::Lifecycle;

namespace {

// Game time is a sum of frame times: a routine due "at 1 s" must not slip a frame on rounding.
constexpr double kTimeSlack = 1e-9;

// A routine running right now is only marked: its caller still holds the node.
template <class F> void CancelRoutinesWhere(World::Impl& im, F&& ownedBy) {
    for (auto it = im.routines.begin(); it != im.routines.end();) {
        if (!ownedBy(it->second.owner)) {
            ++it;
        } else if (it->second.running) {
            // RunRoutines looks at this flag when the routine returns and erases the node then.
            it->second.cancelled = true;
            ++it;
        } else {
            it = im.routines.erase(it);
        }
    }
}

// Visits an object before its children, so the list Destroy gathers has parents ahead of their
// descendants.
template <class F> void ForSubtree(GameObject& o, F&& f) {
    f(o);
    for (size_t i = 0; i < o.children().size(); ++i) ForSubtree(*o.children()[i], f);
}

}  // namespace

// ---- Lifecycle ----------------------------------------------------------------------------

GameObject* Lifecycle::NewObject(World& w, const std::string& name, GameObject* parent) {
    auto& impl = *w.impl_;
    std::unique_ptr<GameObject> o(new GameObject(w));
    o->name_ = name;
    o->serial_ = impl.nextSerial++;
    // A destroyed parent counts as none: the new object becomes a root, so it is not tied to
    // memory that is about to be freed.
    if (parent && !parent->destroyed_) {
        o->parent_ = parent;
        parent->children_.push_back(o.get());
        // Unload goes by each object's own flag, so a child made under a persistent object has to
        // inherit it to survive a scene load.
        o->persistent_ = parent->persistent_;
    }
    // A child made under a hidden parent starts hidden; RefreshActivity then sees a change when
    // the parent is shown and puts it on the list to wake.
    o->activeH_ = !o->parent_ || o->parent_->activeH_;
    GameObject* raw = o.get();
    impl.owned.push_back(std::move(o));
    w.order_.push_back(raw);
    Changed(w);
    return raw;
}

void Lifecycle::Queue(Component& c) {
    c.queued_ = true;
    impl(c.world()).pendingStart.push_back(&c);
}

// While RunStarts works through a batch it has swapped the list out, so the erase finds nothing
// there; clearing queued_ is what makes the batch skip the component.
void Lifecycle::Unqueue(Component& c) {
    if (!c.queued_) return;
    std::erase(impl(c.world()).pendingStart, &c);
    c.queued_ = false;
}

// Awake is sent once in a component's life, OnEnable once per activation, and Start is queued
// until it has run. Each flag is set before its callback, so a callback that leads back here does
// not trigger itself again.
void Lifecycle::WakeComponent(Component& c) {
    GameObject& o = *c.object_;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have hidden the object. awoken_ stays set, so the next wake carries on with
    // OnEnable.
    if (!o.activeInHierarchy()) return;
    if (!c.enableSent_) {
        c.enableSent_ = true;
        c.OnEnable();
    }
    // OnEnable may have hidden or destroyed the object again.
    if (!c.started_ && !c.queued_ && o.activeInHierarchy()) Queue(c);
}

// Loops by index and reads the size anew on each turn, because a callback may add components and
// move the vector's storage. The activity test stops the rest from waking once a callback has
// hidden the object.
void Lifecycle::Wake(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.activeInHierarchy()) return;
        WakeComponent(*o.components_[i]);
    }
}

// Undoes a wake: a waiting Start and the routines are dropped, and OnDisable goes to those that
// had OnEnable. started_ is left alone, so a component that has started gets OnEnable but no
// second Start when it is shown again.
void Lifecycle::Sleep(GameObject& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        Unqueue(c);
        CancelRoutinesOf(o.world(), &c);
        if (c.enableSent_) {
            c.enableSent_ = false;
            c.OnDisable();
        }
    }
}

// Updates the flags of a subtree and sorts the changed objects into the two lists without calling
// back. Hiding a parent whose child A is active and child B is switched off itself lists the
// parent and A; B was hidden already, so its branch is skipped.
void Lifecycle::RefreshActivity(GameObject& o, std::vector<GameObject*>& on, std::vector<GameObject*>& off) {
    bool now = !o.destroyed_ && o.active_ && (!o.parent_ || o.parent_->activeH_);
    if (now == o.activeH_) return;  // nothing below changes either
    // Set before the recursion, since the children work out their own state from it.
    o.activeH_ = now;
    (now ? on : off).push_back(&o);
    Changed(o.world());
    for (GameObject* c : o.children_) RefreshActivity(*c, on, off);
}

// The flags of the whole subtree are settled before the first callback, so OnDisable and OnEnable
// do not see a half-updated hierarchy.
void Lifecycle::UpdateActivity(GameObject& o) {
    std::vector<GameObject*> on, off;
    RefreshActivity(o, on, off);
    for (GameObject* x : off) Sleep(*x);
    for (GameObject* x : on) Wake(*x);
}

void Lifecycle::CancelRoutinesOf(World& w, const Component* owner) {
    CancelRoutinesWhere(impl(w), [owner](const Component* c) { return c == owner; });
}

// Flags the whole subtree because NotifyLeaving and Unload test objects one by one, not their
// root.
void Lifecycle::SetPersistent(GameObject& o, bool on) {
    ForSubtree(o, [on](GameObject& x) { x.persistent_ = on; });
}

// Works in two stages: the subtree is first marked and taken out of the start queue, order_, the
// delayed destroys and the routines, and only then do callbacks run. OnDisable and OnDestroy thus
// find the whole subtree already gone from lookups, while its memory is still there.
void Lifecycle::Destroy(World& w, GameObject& root) {
    if (root.destroyed_) return;
    auto& im = impl(w);
    std::vector<GameObject*> gone;
    ForSubtree(root, [&](GameObject& x) {
        // Parts destroyed earlier stay linked until they are freed; leaving them out keeps them
        // from getting their callbacks twice.
        if (!x.destroyed_) gone.push_back(&x);
    });
    std::unordered_set<const Component*> owners;
    for (GameObject* x : gone) {
        x->destroyed_ = true;
        for (auto& c : x->components_) {
            owners.insert(c.get());
            Unqueue(*c);
        }
    }
    std::erase_if(w.order_, [](GameObject* x) { return x->destroyed_; });
    // These entries are raw pointers that EndFrame would otherwise follow after the objects are
    // freed.
    std::erase_if(im.delayedDestroy, [](const World::Impl::DelayedDestroy& d) { return d.obj->destroyed_; });
    CancelRoutinesWhere(im, [&owners](const Component* c) { return owners.count(c) > 0; });
    im.anyDestroyed = true;
    Changed(w);
    for (GameObject* x : gone) {
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component& c = *x->components_[i];
            ForgetInputTarget(im.input, &c);
            if (c.enableSent_) {
                c.enableSent_ = false;
                c.OnDisable();
            }
        }
        // Comes after the object's OnDisable calls. A component that was never awake, on an object
        // that was never active, gets no OnDestroy.
        for (size_t i = 0; i < x->components_.size(); ++i)
            if (x->components_[i]->awoken_) x->components_[i]->OnDestroy();
    }
}

// Releases what Destroy marked. The order matters: unlink from live parents, clear references held
// by live components, then free. It must not run while a frame pass still holds component
// pointers.
void Lifecycle::FreeDestroyed(World& w) {
    auto& im = impl(w);
    if (!im.anyDestroyed) return;
    im.anyDestroyed = false;
    std::unordered_set<const GameObject*> dead;
    for (auto& o : im.owned)
        if (o->destroyed_) dead.insert(o.get());
    if (dead.empty()) return;
    for (const GameObject* d : dead) {
        GameObject* p = d->parent_;
        // A destroyed parent is freed along with the child, so only a live one needs its list
        // mended.
        if (p && !p->destroyed_) std::erase(p->children_, d);
    }
    // Registered references to freed objects become null rather than dangling.
    auto isDead = [&](const Component* c) { return dead.count(c->object_) > 0; };
    for (GameObject* o : w.order_) {
        for (auto& c : o->components_) {
            const TypeInfo* t = c->type_;
            if (!t) continue;
            // The reference fields of a type are picked out once and remembered, so later calls
            // skip its plain fields.
            auto it = im.refFields.find(t);
            if (it == im.refFields.end()) {
                std::vector<const FieldInfo*> refs;
                for (auto& f : t->fields)
                    if (f.kind == FieldKind::Object || f.kind == FieldKind::ObjectList || f.kind == FieldKind::ComponentRef ||
                        f.kind == FieldKind::ComponentRefList || f.kind == FieldKind::Event)
                        refs.push_back(&f);
                it = im.refFields.emplace(t, std::move(refs)).first;
            }
            for (const FieldInfo* f : it->second) {
                switch (f->kind) {
                case FieldKind::Object: {
                    auto* p = static_cast<GameObject**>(f->address(*c));
                    if (*p && dead.count(*p)) *p = nullptr;
                    break;
                }
                case FieldKind::ObjectList:
                    // Entries are set to null rather than removed, so the list keeps its length
                    // and the other entries their index.
                    for (auto& p : *static_cast<std::vector<GameObject*>*>(f->address(*c)))
                        if (p && dead.count(p)) p = nullptr;
                    break;
                case FieldKind::Event:
                    for (auto& b : *static_cast<std::vector<Binding>*>(f->address(*c)))
                        if (b.target && dead.count(b.target)) b.target = nullptr;
                    break;
                default:
                    // Component references are left to the field's own dropRefs. The isDead test
                    // reads the component's object_, so this has to come before the erase below.
                    if (f->dropRefs) f->dropRefs(*c, isDead);
                }
            }
        }
    }
    std::erase_if(im.owned, [](const std::unique_ptr<GameObject>& o) { return o->destroyed_; });
}

// Removes objects at once and without callbacks, unlike Destroy. It does not touch the start
// queue, routines or reference fields, so the objects must not be in use there.
void Lifecycle::Discard(World& w, const std::vector<GameObject*>& objs) {
    auto& im = impl(w);
    std::unordered_set<const GameObject*> mine(objs.begin(), objs.end());
    for (GameObject* o : objs)
        if (o->parent_ && !mine.count(o->parent_)) std::erase(o->parent_->children_, o);
    std::erase_if(w.order_, [&](GameObject* o) { return mine.count(o) > 0; });
    std::erase_if(im.owned, [&](const std::unique_ptr<GameObject>& o) { return mine.count(o.get()) > 0; });
    Changed(w);
}

// ---- World --------------------------------------------------------------------------------

World::World(Services& services) : services_(services), impl_(std::make_unique<Impl>()) {}

World::~World() {
    // No callbacks at teardown: the services may already be gone.
    impl_->routines.clear();
    order_.clear();
    impl_->owned.clear();
}

Physics2D& World::physics() { return impl_->physics; }
AudioSystem& World::audio() { return *impl_->audio; }
void World::SetAudio(std::unique_ptr<AudioSystem> audio) {
    // Null keeps the present system, because audio() dereferences the pointer without a check.
    if (audio) impl_->audio = std::move(audio);
}

GameObject* World::Create(const std::string& name, GameObject* parent) { return Lifecycle::NewObject(*this, name, parent); }

GameObject* World::Instantiate(const Prefab& prefab, GameObject* parent) {
    if (!prefab) return nullptr;
    return Lifecycle::BuildCopy(*this, *prefab.def, parent, nullptr);
}

GameObject* World::Instantiate(const Prefab& prefab, Vec3 worldPosition, GameObject* parent) {
    if (!prefab) return nullptr;
    return Lifecycle::BuildCopy(*this, *prefab.def, parent, &worldPosition);
}

// Looks in the active scene's definition; with no scene or no such name the result is an empty
// Prefab, for which Instantiate returns null. The Prefab is made from a bare pointer into the
// definition, which LoadNow keeps alive in keptDefs.
Prefab World::FindTemplate(const std::string& name) const {
    if (impl_->activeDef)
        if (auto t = impl_->activeDef->FindTemplate(name)) return Prefab{t.get()};
    return {};
}

void World::Destroy(GameObject* obj) {
    if (obj) Lifecycle::Destroy(*this, *obj);
}

// Called at time 2.0 with a delay of 0.5, the entry is due at 2.5 and taken by the first EndFrame
// that reaches it. If the object is destroyed sooner, Destroy drops the entry.
void World::Destroy(GameObject* obj, double delaySeconds) {
    if (!obj || obj->destroyed()) return;
    if (delaySeconds <= 0) return Destroy(obj);
    impl_->delayedDestroy.push_back({time_ + delaySeconds, obj});
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj || obj->destroyed()) return;
    if (obj->parent()) {
        // Only a root can outlive its scene: the object leaves its parent where it stands.
        Vec3 at = obj->position();
        // The world position is read before this line, as leaving the parent changes what it is
        // composed from. A root's local position is its world position, so it can be written
        // straight back.
        obj->SetParent(nullptr);
        obj->localPosition = at;
    }
    Lifecycle::SetPersistent(*obj, true);
}

GameObject* World::Find(const std::string& nameOrPath) const {
    PathRef ref(nameOrPath);
    for (GameObject* o : order_)
        if (EndsObjectPath(o, ref)) return o;
    return nullptr;
}

std::vector<GameObject*> World::FindWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : order_)
        if (o->activeInHierarchy() && o->tag == tag) out.push_back(o);
    return out;
}

GameObject* World::FindFirstWithTag(const std::string& tag) const {
    for (GameObject* o : order_)
        if (o->activeInHierarchy() && o->tag == tag) return o;
    return nullptr;
}

std::vector<GameObject*> World::Roots() const {
    std::vector<GameObject*> out;
    for (GameObject* o : order_)
        if (!o->parent()) out.push_back(o);
    return out;
}

// The answer is cached per type and activity mode and holds while the generation stands still: one
// stored at generation 7 is ignored at 8. The key does not include matches, so a given type must
// come with the same test each time.
Component* World::FindFirst(std::type_index type, bool includeInactive, bool (*matches)(const Component*)) const {
    auto& cache = impl_->findCache[includeInactive ? 1 : 0];
    auto it = cache.find(type);
    if (it != cache.end() && it->second.generation == impl_->generation) return it->second.found;
    Component* found = nullptr;
    for (GameObject* o : order_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (matches(c.get())) { found = c.get(); break; }
        if (found) break;
    }
    // A miss is stored as null too, so asking again for an absent type does not scan the objects
    // again.
    cache[type] = {impl_->generation, found};
    return found;
}

// ---- Frame --------------------------------------------------------------------------------

void Lifecycle::RunStarts(World& w) {
    auto& im = impl(w);
    // A Start may wake further components. They land in the emptied queue and get their turn in
    // another round, so the batch being walked does not change.
    while (!im.pendingStart.empty()) {
        std::vector<Component*> batch;
        batch.swap(im.pendingStart);
        std::sort(batch.begin(), batch.end(), [](const Component* a, const Component* b) {
            // Lower phases start first, and creation serial settles ties: phase -1 with serial 12
            // goes before phase 0 with serial 9. A component without type info counts as phase 0.
            int pa = a->type_ ? a->type_->startPhase : 0, pb = b->type_ ? b->type_->startPhase : 0;
            return pa != pb ? pa < pb : a->serial_ < b->serial_;
        });
        for (Component* c : batch) {
            // Deactivated or destroyed since it was queued: it left the queue then.
            if (!c->queued_) continue;
            c->queued_ = false;
            GameObject& o = *c->object_;
            // The queue flag is already cleared, so a component skipped here is not put back; it
            // would have to be woken again to get a Start.
            if (c->started_ || o.destroyed_ || !o.activeInHierarchy() || im.SceneStopped(o)) continue;
            c->started_ = true;
            c->Start();
        }
    }
}

void Lifecycle::RunUpdates(World& w) {
    auto& im = impl(w);
    // Objects created during the pass wait for their Start, so the list is taken up front.
    auto& list = im.updateList;
    // The list lives in the impl so its storage is reused from frame to frame. Its raw pointers
    // hold through the pass because destroyed objects are freed at the end of the frame.
    list.clear();
    for (GameObject* o : w.order_)
        for (auto& c : o->components_) list.push_back(c.get());
    for (Component* c : list) {
        GameObject& o = *c->object_;
        // Tested right before each call, since an earlier Update may have hidden or destroyed the
        // object or requested a scene. enabled matters here but does not hold back Awake, OnEnable
        // or Start.
        if (!c->started_ || !c->enabled || o.destroyed_ || !o.activeH_ || im.SceneStopped(o)) continue;
        c->Update();
    }
}

void Lifecycle::RunRoutines(World& w) {
    auto& im = impl(w);
    auto& rs = im.routines;
    if (rs.empty()) return;
    // Due routines are noted by id, not by iterator, because a routine may cancel others. One
    // started during this pass is not on the list and waits for a later frame.
    std::vector<std::pair<double, RoutineId>> due;
    for (auto& [id, r] : rs)
        if (!r.cancelled && w.frames_ >= r.minFrame && r.due <= w.time_ + kTimeSlack) due.emplace_back(r.due, id);
    // Earlier due times run first; equal times go by id.
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        auto it = rs.find(id);
        if (it == rs.end() || it->second.cancelled) continue;
        GameObject& o = *it->second.owner->object_;
        if (o.destroyed_ || !o.activeH_ || im.SceneStopped(o)) continue;
        // A negative period marks a routine that runs once. Its function is moved out and the node
        // erased before the call, so cancelling its owner's routines from inside cannot touch the
        // running function.
        if (it->second.period < 0) {
            auto fn = std::move(it->second.fn);
            rs.erase(it);
            fn();
            continue;
        }
        // From here until the call returns, a cancel, such as the routine destroying its own
        // owner, sets the cancelled flag instead of erasing the node.
        it->second.running = true;
        it->second.fn();
        // The node survives the call: cancelling a running routine only marks it.
        auto& r = it->second;
        r.running = false;
        if (r.cancelled) {
            rs.erase(it);
            continue;
        }
        // Counts on from the due time, not from now, so lateness does not add up: with period 0.5
        // and due 1.0, a run at 1.07 is next due at 1.5, not 1.57. Period 0 is due again at once,
        // which the next line turns into once per frame.
        r.due = r.period > 0 ? r.due + r.period : w.time_;
        // A routine that has fallen behind catches up by one run per frame rather than several in
        // a row.
        r.minFrame = w.frames_ + 1;
    }
}

void Lifecycle::EndFrame(World& w) {
    auto& im = impl(w);
    if (!im.delayedDestroy.empty()) {
        // Copied out first, because Destroy erases from delayedDestroy. An object listed twice, or
        // already gone with its parent, is harmless: Destroy returns early and the memory is still
        // there.
        std::vector<GameObject*> now;
        for (auto& d : im.delayedDestroy)
            if (d.due <= w.time_ + kTimeSlack) now.push_back(d.obj);
        for (GameObject* o : now) Destroy(w, *o);
    }
    FreeDestroyed(w);
    if (im.changePending) ApplyChange(w);
    // Comes after the scene change, so what the old scene's OnDestroy stored is in place before
    // the commit.
    w.services_.prefs.CommitFrame();
}

void World::StartPending() { Lifecycle::RunStarts(*this); }

void World::Frame(double dt) {
    // Written as a negated test so that NaN becomes 0 as well as negative times.
    if (!(dt > 0)) dt = 0;
    // A hitch of 0.25 s counts as 0.1 s, so game time falls behind real time instead of physics
    // having to run a long chain of steps.
    if (dt > kMaxFrameTime) dt = kMaxFrameTime;
    dt_ = static_cast<float>(dt);
    time_ += dt;
    ++frames_;
    Impl& im = *impl_;
    // Resets the flag even if a callback throws; otherwise Unload would go on leaving freed-up
    // scenes to the end of a frame.
    struct InFrame {
        bool& flag;
        explicit InFrame(bool& f) : flag(f) { flag = true; }
        ~InFrame() { flag = false; }
    };
    std::optional<InFrame> inFrame(std::in_place, im.inFrame);

    // What woke since the last frame (a scene just built, a monster a routine spawned) starts
    // before input can reach it; what the input's handlers create starts right after them.
    Lifecycle::RunStarts(*this);
    DispatchInput(*this, im.input);
    Lifecycle::RunStarts(*this);
    // The outgoing scene is frozen, its bodies included, also from a request made by a
    // trigger of an earlier step of this frame.
    if (!im.changePending) {
        // The remainder carries over: a frame of 0.05 gives two steps and leaves 0.01, and the
        // next 0.05 then makes three.
        im.fixedAccumulator += dt;
        while (!im.changePending && im.fixedAccumulator + kTimeSlack >= kFixedStep) {
            im.fixedAccumulator -= kFixedStep;
            im.physics.Step(kFixedStep);
        }
    }
    Lifecycle::RunUpdates(*this);
    Lifecycle::RunRoutines(*this);
    services_.analytics.PumpCallbacks();
    // Must come before EndFrame: the passes are over, so a scene change there may free the old
    // scene before building the new one.
    inFrame.reset();
    Lifecycle::EndFrame(*this);
}

// ---- App events ---------------------------------------------------------------------------

namespace {

// Takes the list up front because a callback may create objects, and tests each one again before
// its call. Unlike RunUpdates it does not ask for started or enabled, so disabled components hear
// app events too.
template <class F> void ForRunning(World& w, F&& f) {
    std::vector<Component*> list;
    for (GameObject* o : w.Objects())
        for (auto& c : o->components()) list.push_back(c.get());
    for (Component* c : list) {
        GameObject& o = c->gameObject();
        if (o.destroyed() || !o.activeInHierarchy() || Lifecycle::impl(w).SceneStopped(o)) continue;
        f(*c);
    }
}

}  // namespace

void World::Pause(bool paused) {
    ForRunning(*this, [paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) services_.prefs.Flush();
}

void World::Quit() {
    ForRunning(*this, [](Component& c) { c.OnApplicationQuit(); });
    services_.prefs.Flush();
}

// ---- Scenes -------------------------------------------------------------------------------

void Lifecycle::ReadBuildList(World& w) {
    auto& im = impl(w);
    if (im.buildListRead) return;
    std::string path = w.services_.dataDir + "/scenes/build.json";
    std::optional<std::string> text = ReadText(path);
    if (!text) throw SceneError("build.json: cannot read " + path);
    // With exceptions off, malformed text gives a discarded value, which then fails the array test
    // below.
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_array()) throw SceneError("build.json: expected a list of scene names");
    std::vector<std::string> names;
    for (auto& n : j) {
        if (!n.is_string()) throw SceneError("build.json: expected a scene name, got " + n.dump());
        names.push_back(n.get<std::string>());
    }
    // Stored only after the whole list has been checked; after an error the flag stays false and
    // the next call reads the file again.
    im.buildList = std::move(names);
    im.buildListRead = true;
}

const std::string& Lifecycle::BuildName(World& w, int index) {
    ReadBuildList(w);
    auto& list = impl(w).buildList;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) throw SceneError("no scene at build index " + Num(index));
    return list[static_cast<size_t>(index)];
}

// A definition is read once and then shared, so later edits to the file are not seen. A load that
// throws stores nothing.
std::shared_ptr<const SceneDef> Lifecycle::SceneByName(World& w, const std::string& name) {
    auto& cache = impl(w).sceneCache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto def = LoadSceneFile(w.services_.dataDir + "/scenes", name);
    cache[name] = def;
    return def;
}

void Lifecycle::NotifyLeaving(World& w, bool reload) {
    std::vector<Component*> list;
    for (GameObject* o : w.order_)
        if (!o->persistent_)
            for (auto& c : o->components_)
                if (c->awoken_) list.push_back(c.get());
    // The list was taken before the callbacks, so each entry is checked again: an earlier one may
    // have destroyed the object or made it persistent.
    for (Component* c : list)
        if (!c->object_->destroyed_ && !c->object_->persistent_) c->OnSceneLeaving(reload);
}

void Lifecycle::RequestChange(World& w, std::shared_ptr<const SceneDef> def, std::shared_ptr<SceneLoadOp> op) {
    auto& im = impl(w);
    // Worked out before def is moved from on the next line.
    bool reload = im.activeDef && def->name == im.activeScene;
    // The last request wins: asking for A and then B in one frame loads B, while the components
    // were told once, at the first request. Handles from both requests complete with B.
    im.nextDef = std::move(def);
    if (op) im.loadOps.push_back(std::move(op));
    if (im.changePending) return;  // the outgoing scene was stopped by the first request
    im.changePending = true;
    NotifyLeaving(w, reload);
}

void Lifecycle::Unload(World& w) {
    auto& im = impl(w);
    // Teardown callbacks may create objects; those go with the scene as well.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<GameObject*> roots;
        // Picks the tops of the scene's branches, including scene objects hung under a persistent
        // parent; anything deeper goes with its ancestor.
        for (GameObject* o : w.order_)
            if (!o->persistent_ && (!o->parent_ || o->parent_->persistent_)) roots.push_back(o);
        // Normally the second pass finds nothing and ends the loop. The limit of eight stops
        // callbacks that create an object at every teardown from looping forever.
        if (roots.empty()) break;
        for (GameObject* r : roots) Destroy(w, *r);
    }
    // Within a frame the passes still hold the objects; they go at its end.
    if (!im.inFrame) FreeDestroyed(w);
    // Leftover fixed time belongs to the old scene; the new one begins with a full step to go.
    im.fixedAccumulator = 0;
}

void Lifecycle::LoadNow(World& w, std::shared_ptr<const SceneDef> def) {
    auto& im = impl(w);
    // A requested change has sent OnSceneLeaving already; this covers LoadSceneNow without a
    // request before it.
    if (!im.changePending) NotifyLeaving(w, im.activeDef && def->name == im.activeScene);
    // The request is cleared and its handles are taken out before any callback runs. A LoadScene
    // made by an OnDestroy or an Awake during this load is therefore a fresh request, which a
    // later EndFrame applies.
    im.changePending = false;
    im.nextDef.reset();
    auto ops = std::move(im.loadOps);
    im.loadOps.clear();
    Unload(w);
    im.activeDef = def;
    im.activeScene = def->name;
    // Definitions are kept after their scene ends, since Prefabs held elsewhere may still point
    // into them. The search avoids keeping a cached scene twice.
    if (std::find(im.keptDefs.begin(), im.keptDefs.end(), def) == im.keptDefs.end()) im.keptDefs.push_back(def);
    try {
        BuildScene(w, *def);
    } catch (...) {
        // The old scene is gone by now, so a failed build leaves no active scene; the handles stay
        // unfinished and the caller gets the error.
        im.activeDef.reset();
        im.activeScene.clear();
        throw;
    }
    for (auto& op : ops) {
        op->progress = 0.9f;
        op->isDone = true;
    }
}

void Lifecycle::ApplyChange(World& w) {
    auto def = impl(w).nextDef;
    LoadNow(w, def);
}

// The definition is fetched before the request, so a scene that fails to load throws here and the
// running one is not stopped.
void World::LoadScene(const std::string& name) { Lifecycle::RequestChange(*this, Lifecycle::SceneByName(*this, name), nullptr); }

void World::LoadScene(int buildIndex) { LoadScene(Lifecycle::BuildName(*this, buildIndex)); }

// The file is read within this call; just the switch waits for the end of the frame. The handle is
// shared with loadOps, so the caller may drop it.
std::shared_ptr<SceneLoadOp> World::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOp>();
    Lifecycle::RequestChange(*this, Lifecycle::SceneByName(*this, name), op);
    return op;
}

std::shared_ptr<SceneLoadOp> World::LoadSceneAsync(int buildIndex) {
    return LoadSceneAsync(Lifecycle::BuildName(*this, buildIndex));
}

// Builds again from the definition in memory, without reading the file.
void World::ReloadScene() {
    if (!impl_->activeDef) throw SceneError("no active scene to reload");
    Lifecycle::RequestChange(*this, impl_->activeDef, nullptr);
}

void World::LoadSceneNow(const std::string& name) { Lifecycle::LoadNow(*this, Lifecycle::SceneByName(*this, name)); }

// Works on its own copy, so the caller's definition may be a temporary.
void World::LoadSceneNow(const SceneDef& def) { Lifecycle::LoadNow(*this, std::make_shared<const SceneDef>(def)); }

const std::string& World::ActiveScene() const { return impl_->activeScene; }

// An unreadable build list gives -1 like a scene that is not in it. If a name is listed twice, the
// first index is returned.
int World::ActiveSceneIndex() const {
    try {
        Lifecycle::ReadBuildList(const_cast<World&>(*this));
    } catch (const SceneError&) {
        return -1;
    }
    auto& list = impl_->buildList;
    auto it = std::find(list.begin(), list.end(), impl_->activeScene);
    return it == list.end() || impl_->activeScene.empty() ? -1 : static_cast<int>(it - list.begin());
}

bool World::SceneChangePending() const { return impl_->changePending; }

}  // namespace td
