#pragma once
// The world: the active scene, persistent objects, the frame loop, routines, lookups,
// scene loading, input routing and the facades (physics, audio, camera).
#include "engine/Object.h"

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace td {

class Physics2D;
class AudioSystem;
class Camera;
class Canvas;
struct SceneDef;

// An asynchronous scene load. progress runs up to 0.9 while loading; the switch happens at the
// end of the frame in which it reaches 0.9, and isDone is then true.
struct SceneLoadOp {
    float progress = 0;
    bool isDone = false;
};

class World {
public:
    explicit World(Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Services& services() const { return services_; }

    // --- Scenes. Scenes are data/scenes/NAME.json; build indices come from
    // data/scenes/build.json (a JSON array of scene names, index 0 first).
    // Every request stops the outgoing scene at once (no Update or routine of it runs again,
    // its components get OnSceneLeaving); the switch itself happens at the end of the frame.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    std::shared_ptr<SceneLoadOp> LoadSceneAsync(int buildIndex);
    std::shared_ptr<SceneLoadOp> LoadSceneAsync(const std::string& name);
    void ReloadScene();
    // Loads a scene immediately, outside any frame (start-up, tests). Scene data that fails
    // validation throws SceneError naming file, object and field.
    void LoadSceneNow(const std::string& name);
    // Same, from a parsed definition (tests build small scenes in code or from JSON text).
    void LoadSceneNow(const SceneDef& def);
    // Runs the pending Starts now, without frame time (the runner's `load`, tests).
    void StartPending();
    const std::string& ActiveScene() const;
    int ActiveSceneIndex() const;  // -1 when the scene is not in the build list
    bool SceneChangePending() const;

    // --- Objects.
    GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    GameObject* Instantiate(const Prefab& prefab, Vec3 worldPosition, GameObject* parent = nullptr);
    Prefab FindTemplate(const std::string& name) const;
    // Hides at once (invisible to lookups, routines cancelled); freed at the end of the frame.
    void Destroy(GameObject* obj);
    // Destroys after a delay of game time (the object lives and runs until then).
    void Destroy(GameObject* obj, double delaySeconds);
    // The object (a root) survives scene loads, with its routines.
    void DontDestroyOnLoad(GameObject* obj);

    // --- Lookups. Destroyed objects and templates never match. Unless includeInactive,
    // only objects active in the hierarchy match. Creation order decides "first".
    template <class T> T* FindSingle(bool includeInactive = false) const;
    template <class T> std::vector<T*> FindAll(bool includeInactive = false) const;
    // By name (first in creation order) or by path "Parent/Child"; inactive objects match.
    GameObject* Find(const std::string& nameOrPath) const;
    // Active objects with the tag, in creation order.
    std::vector<GameObject*> FindWithTag(const std::string& tag) const;
    GameObject* FindFirstWithTag(const std::string& tag) const;
    // Every live object, in creation order (the active scene's and persistent ones).
    const std::vector<GameObject*>& Objects() const { return order_; }
    std::vector<GameObject*> Roots() const;

    // --- Frame. dt is clamped to kMaxFrameTime.
    void Frame(double dt);
    static constexpr double kMaxFrameTime = 0.1;
    static constexpr double kFixedStep = 0.02;
    double time() const { return time_; }        // game time: the sum of clamped frame times
    float deltaTime() const { return dt_; }
    uint64_t frameCount() const { return frames_; }

    // --- Input. Pointers are fingers or the mouse; positions in canvas units. A press goes to
    // the topmost active, interactable widget under it by canvas order, else to the topmost
    // world collider (OnTap, at once). Widgets fire when the pointer is released over the
    // widget it went down on. Events are queued and handled at the start of the next frame.
    void PointerDown(int pointerId, Vec2 position);
    void PointerUp(int pointerId, Vec2 position);
    void PointerMove(int pointerId, Vec2 position);
    // The primary pointer's last position, and whether a press began this frame anywhere.
    Vec2 PointerPosition() const;
    bool PointerPressedThisFrame() const;

    // --- App events (front-ends call these).
    void Pause(bool paused);   // OnApplicationPause, then the store is flushed when pausing
    void Quit();               // OnApplicationQuit, then the store is flushed
    void RequestQuit() { quitRequested_ = true; }  // the game asks to quit
    bool QuitRequested() const { return quitRequested_; }

    // --- Facades.
    Physics2D& physics();
    AudioSystem& audio();
    void SetAudio(std::unique_ptr<AudioSystem> audio);  // the SDL front-end installs real sound
    Camera* mainCamera() const;  // the first active Camera
    // Canvases of the scene, sorted by sort order then creation (drawing and input order).
    std::vector<Canvas*> SortedCanvases() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class Component;
    friend class GameObject;
    friend struct detail::Lifecycle;
    // The first matching component, remembered until objects or their activity change.
    Component* FindFirst(std::type_index type, bool includeInactive,
                         bool (*matches)(const Component*)) const;

    Services& services_;
    std::unique_ptr<Impl> impl_;
    std::vector<GameObject*> order_;
    double time_ = 0;
    float dt_ = 0;
    uint64_t frames_ = 0;
    bool quitRequested_ = false;
};

template <class T> T* World::FindSingle(bool includeInactive) const {
    Component* c = FindFirst(typeid(T), includeInactive,
                             [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    return dynamic_cast<T*>(c);
}

template <class T> std::vector<T*> World::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* o : order_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        for (auto& c : o->components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T> T* Component::FindSingle() const { return world().FindSingle<T>(); }

}  // namespace td
