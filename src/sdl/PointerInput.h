#pragma once
// Mouse and touch events become the world's pointers: the mouse is pointer 0, each finger
// gets the smallest free id from 1. Window positions become canvas units through the same
// letterboxed fit the renderer draws with.
#include "sdl/Renderer.h"

#include <SDL.h>

#include <map>

namespace td {
class World;
namespace sdl {

class PointerInput {
public:
    // Returns whether the event was a pointer event (handled or deliberately ignored).
    bool Handle(const SDL_Event& e, World& world);
    // The window's size in the units of mouse events (points); fingers are fractions of it.
    void SetWindowSize(float width, float height);
    int fingersDown() const { return static_cast<int>(fingers_.size()); }

private:
    Vec2 Mouse(int x, int y) const;
    Vec2 Finger(const SDL_TouchFingerEvent& f) const;

    float width_ = kCanvasWidth, height_ = kCanvasHeight;
    Viewport view_;
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace sdl
}  // namespace td
