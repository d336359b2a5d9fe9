#include "engine/Input.h"

#include "engine/Widgets.h"
#include "engine/WorldImpl.h"

#include <algorithm>

namespace td {

void World::PointerDown(int pointerId, Vec2 position) {
    impl_->input.queued.push_back({PointerEvent::Down, pointerId, position});
}
void World::PointerUp(int pointerId, Vec2 position) {
    impl_->input.queued.push_back({PointerEvent::Up, pointerId, position});
}
void World::PointerMove(int pointerId, Vec2 position) {
    impl_->input.queued.push_back({PointerEvent::Move, pointerId, position});
}

Vec2 World::PointerPosition() const { return impl_->input.primaryPosition; }
bool World::PointerPressedThisFrame() const { return impl_->input.pressedThisFrame; }

Camera* World::mainCamera() const {
    for (Camera* c : FindAll<Camera>())
        if (c->enabled) return c;
    return nullptr;
}

std::vector<Canvas*> World::SortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : FindAll<Canvas>()) {
        if (!c->enabled) continue;
        // A nested canvas draws with its parent unless it sorts on its own; a disabled
        // canvas hides everything below it.
        bool own = true;
        for (GameObject* o = c->gameObject().parent(); o && own; o = o->parent())
            if (auto* up = o->GetComponent<Canvas>()) own = up->enabled && c->overrideSorting;
        if (own) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

namespace {

// Whether a press stops at obj: a pressable widget, a scroll area or an image that blocks.
bool IsWidget(const GameObject& obj) {
    if (PressTarget(obj)) return true;
    for (auto& comp : obj.components()) {
        const Component* c = comp.get();
        if (!c->enabled) continue;
        if (auto* img = dynamic_cast<const Image*>(c); img ? img->raycastTarget : dynamic_cast<const ScrollRect*>(c) != nullptr)
            return true;
    }
    return false;
}

// Depth-first in child order: what comes later draws on top, so the last hit wins.
void FindTopWidget(GameObject& obj, const GameObject& root, Vec2 p, GameObject*& hit) {
    if (obj.destroyed() || !obj.activeSelf()) return;
    if (&obj != &root)
        if (auto* c = obj.GetComponent<Canvas>(); c && (!c->enabled || c->overrideSorting)) return;
    auto* rt = obj.GetComponent<RectTransform>();
    bool inside = rt && rt->ScreenRect().Contains(p);
    if (inside && IsWidget(obj)) hit = &obj;
    // A scroll area's viewport clips its content.
    if (!inside && obj.GetComponent<ScrollRect>()) return;
    for (GameObject* ch : obj.children()) FindTopWidget(*ch, root, p, hit);
}

bool IsLiveSlider(World& world, const Component* c) {
    for (Slider* s : world.FindAll<Slider>())
        if (s == c) return true;
    return false;
}

void TapWorld(World& world, const PointerEvent& e) {
    Camera* cam = world.mainCamera();
    if (!cam) return;
    Vec3 wp = cam->ScreenToWorldPoint(e.position);
    GameObject* best = nullptr;
    int bestOrder = 0;
    float bestZ = 0;
    // Creation order: a later object draws over an earlier one at equal order and depth.
    for (Collider2D* c : world.FindAll<Collider2D>()) {
        if (!c->enabled || !c->ContainsWorld({wp.x, wp.y})) continue;
        GameObject& obj = c->gameObject();
        auto* sr = obj.GetComponentInChildren<SpriteRenderer>();
        int order = sr ? sr->sortingOrder : 0;
        float z = obj.position().z;
        if (!best || order > bestOrder || (order == bestOrder && z <= bestZ)) {
            best = &obj;
            bestOrder = order;
            bestZ = z;
        }
    }
    if (!best) return;
    std::vector<Component*> targets;
    for (auto& comp : best->components()) targets.push_back(comp.get());
    Pointer ptr{e.id, e.position};
    // A handler that destroys the object or asks for a scene change ends the tap.
    for (Component* t : targets)
        if (!best->destroyed() && !world.impl().SceneStopped(*best)) t->OnTap(ptr);
}

void Press(World& world, InputState& in, const PointerEvent& e) {
    in.pressedThisFrame = true;
    in.pressedWidget.erase(e.id);
    if (const GameObject* hit = WidgetAt(world, e.position)) {
        for (const GameObject* o = hit; o; o = o->parent())
            if (auto* sr = o->GetComponent<ScrollRect>(); sr && sr->enabled) {
                sr->BeginDrag(e.id, e.position.y);
                break;
            }
        // A widget that cannot react still swallows the press.
        Component* w = PressTarget(*hit);
        if (!w || !Interactable(*w)) return;
        in.pressedWidget[e.id] = w;
        if (auto* s = dynamic_cast<Slider*>(w)) s->SetValueFromPointer(e.position.x);
        return;
    }
    TapWorld(world, e);
}

void Release(World& world, InputState& in, const PointerEvent& e) {
    for (ScrollRect* sr : world.FindAll<ScrollRect>()) sr->EndDrag(e.id);
    auto it = in.pressedWidget.find(e.id);
    if (it == in.pressedWidget.end()) return;
    Component* w = it->second;
    in.pressedWidget.erase(it);
    // Compared before use: the widget under the pointer is live, a remembered one may not be.
    const GameObject* hit = WidgetAt(world, e.position);
    if (!hit || PressTarget(*hit) != w || !Interactable(*w)) return;
    if (auto* b = dynamic_cast<Button*>(w)) b->Click();
    else if (auto* t = dynamic_cast<Toggle*>(w)) t->SetIsOn(!t->isOn);
    else if (auto* s = dynamic_cast<Slider*>(w)) s->SetValueFromPointer(e.position.x);
}

void Drag(World& world, InputState& in, const PointerEvent& e) {
    bool scrolled = false;
    for (ScrollRect* sr : world.FindAll<ScrollRect>()) scrolled = sr->DragTo(e.id, e.position.y) || scrolled;
    // A drag that scrolls is no press: the widget it began on will not fire.
    if (scrolled) in.pressedWidget.erase(e.id);
    auto it = in.pressedWidget.find(e.id);
    if (it == in.pressedWidget.end() || !IsLiveSlider(world, it->second)) return;
    auto* s = static_cast<Slider*>(it->second);
    if (s->enabled && s->interactable && WidgetShown(s->gameObject())) s->SetValueFromPointer(e.position.x);
}

}  // namespace

GameObject* WidgetAt(const World& world, Vec2 canvasPos) {
    std::vector<Canvas*> canvases = world.SortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        GameObject& root = (*it)->gameObject();
        GameObject* hit = nullptr;
        FindTopWidget(root, root, canvasPos, hit);
        if (hit) return hit;
    }
    return nullptr;
}

void DispatchInput(World& world, InputState& input) {
    input.pressedThisFrame = false;
    std::vector<PointerEvent> events;
    events.swap(input.queued);
    for (const PointerEvent& e : events) {
        // A press that asked for a scene change ends input to the outgoing scene.
        if (world.SceneChangePending()) break;
        // Fingers and the mouse alike move the pointer the game reads (touch screens have
        // no pointer 0).
        input.primaryPosition = e.position;
        switch (e.kind) {
            case PointerEvent::Down: Press(world, input, e); break;
            case PointerEvent::Up: Release(world, input, e); break;
            case PointerEvent::Move: Drag(world, input, e); break;
        }
    }
}

void ForgetInputTarget(InputState& input, const Component* c) {
    std::erase_if(input.pressedWidget, [c](const auto& kv) { return kv.second == c; });
}

}  // namespace td
