#pragma once
// Input routing (engine-internal). The world queues pointer events; at the start of each
// frame DispatchInput hands them out: widgets by canvas order, else world colliders.
#include "engine/Math.h"

#include <map>
#include <vector>

namespace td {

class World;
class Component;

struct PointerEvent {
    enum Kind { Down, Up, Move } kind;
    int id;
    Vec2 position;
};

struct InputState {
    std::vector<PointerEvent> queued;
    std::map<int, Component*> pressedWidget;  // widget each finger went down on
    Vec2 primaryPosition;
    bool pressedThisFrame = false;
};

// Runs every queued event, re-checking that its target is active and interactable.
void DispatchInput(World& world, InputState& input);
// Forgets widgets of a scene being unloaded or objects being destroyed.
void ForgetInputTarget(InputState& input, const Component* c);

}  // namespace td
