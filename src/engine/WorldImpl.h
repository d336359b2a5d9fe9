#pragma once
// The world's private state, shared by the engine's own sources (World.cpp, Input.cpp, ...).
#include "engine/Input.h"
#include "engine/Media.h"
#include "engine/Physics.h"
#include "engine/World.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace td {

struct SceneDef;
struct TemplateDef;
struct FieldInfo;

struct World::Impl {
    InputState input;
    Physics2D physics;
    std::unique_ptr<AudioSystem> audio = std::make_unique<AudioSystem>();

    // True while a scene change is pending: the outgoing scene's objects no longer run.
    bool SceneStopped(const GameObject& o) const { return changePending && !o.persistent(); }

    // Objects own their memory here until the end of the frame they were destroyed in.
    std::vector<std::unique_ptr<GameObject>> owned;
    bool anyDestroyed = false;
    uint64_t nextSerial = 1;
    bool building = false;  // a scene or template is being built: no Awake yet
    bool inFrame = false;   // between the start of a frame and its end-of-frame work

    struct Routine {
        Component* owner = nullptr;
        double due = 0;
        double period = -1;      // < 0: runs once
        uint64_t minFrame = 0;   // never runs in the frame (or pass) that scheduled it
        std::function<void()> fn;
        bool running = false, cancelled = false;
    };
    std::map<RoutineId, Routine> routines;
    RoutineId nextRoutine = 1;

    std::vector<Component*> pendingStart;
    struct DelayedDestroy {
        double due;
        GameObject* obj;
    };
    std::vector<DelayedDestroy> delayedDestroy;
    double fixedAccumulator = 0;
    std::vector<Component*> updateList;  // reused every frame
    // Registered fields that point at objects, per type (cleared of freed objects).
    std::unordered_map<const TypeInfo*, std::vector<const FieldInfo*>> refFields;

    // Lookup cache: cleared whenever objects, components or activity change.
    uint64_t generation = 0;
    struct Cached {
        uint64_t generation;
        Component* found;
    };
    std::unordered_map<std::type_index, Cached> findCache[2];

    // Scenes.
    std::string activeScene;
    std::shared_ptr<const SceneDef> activeDef;
    bool changePending = false;
    std::shared_ptr<const SceneDef> nextDef;
    std::vector<std::shared_ptr<SceneLoadOp>> loadOps;
    std::vector<std::string> buildList;
    bool buildListRead = false;
    std::map<std::string, std::shared_ptr<const SceneDef>> sceneCache;
    // Templates stay alive for the whole run: persistent objects may hold them.
    std::vector<std::shared_ptr<const SceneDef>> keptDefs;
};

namespace detail {

// The lifecycle machinery, with access to the private parts of objects, components and the
// world (World.cpp and Object.cpp).
struct Lifecycle {
    static World::Impl& impl(World& w) { return *w.impl_; }
    static std::vector<GameObject*>& order(World& w) { return w.order_; }
    // A new object, owned by the world, last in creation order (not yet awake).
    static GameObject* NewObject(World& w, const std::string& name, GameObject* parent);
    // Awake (and OnEnable, and a queued Start) for what became or is active in the subtree.
    static void Wake(GameObject& o);
    static void WakeComponent(Component& c);
    // OnDisable and cancelled routines for what stopped being active in the subtree.
    static void Sleep(GameObject& o);
    // Recomputes cached activity from o down, listing the objects that turned on or off.
    static void RefreshActivity(GameObject& o, std::vector<GameObject*>& turnedOn,
                                std::vector<GameObject*>& turnedOff);
    // RefreshActivity, then Sleep what turned off and Wake what turned on.
    static void UpdateActivity(GameObject& o);
    static void Destroy(World& w, GameObject& o);
    static void CancelRoutinesOf(World& w, const Component* owner);
    static void Changed(World& w) { ++w.impl_->generation; }
    static void Queue(Component& c);
    static void Unqueue(Component& c);  // leaves the pending Starts, if waiting there
    static void SetPersistent(GameObject& o, bool on);
    static void FreeDestroyed(World& w);

    // The frame's passes.
    static void RunStarts(World& w);
    static void RunUpdates(World& w);
    static void RunRoutines(World& w);
    static void EndFrame(World& w);

    // Scenes.
    static void ReadBuildList(World& w);
    static const std::string& BuildName(World& w, int index);
    static std::shared_ptr<const SceneDef> SceneByName(World& w, const std::string& name);
    static void NotifyLeaving(World& w, bool reload);
    static void RequestChange(World& w, std::shared_ptr<const SceneDef> def, std::shared_ptr<SceneLoadOp> op);
    static void Unload(World& w);
    static void LoadNow(World& w, std::shared_ptr<const SceneDef> def);
    static void ApplyChange(World& w);

    // Building from scene data (SceneBuild.cpp). Objects are created, their fields set and
    // references resolved, then they are woken in creation order. A SceneError leaves nothing.
    static void BuildScene(World& w, const SceneDef& def);
    static GameObject* BuildCopy(World& w, const TemplateDef& t, GameObject* parent, const Vec3* position);
    static void SetActiveFlag(GameObject& o, bool on) { o.active_ = on; }
    static void InitActivity(GameObject& o) { o.activeH_ = o.active_ && (!o.parent_ || o.parent_->activeH_); }
    static Component* Attach(GameObject& o, std::unique_ptr<Component> c, const TypeInfo* type) {
        return o.Attach(std::move(c), type);
    }
    // Takes back objects of a failed build, unseen by anyone.
    static void Discard(World& w, const std::vector<GameObject*>& objs);
};

}  // namespace detail
}  // namespace td
