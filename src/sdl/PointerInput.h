#pragma once
// Mouse and touch events become the world's pointers: the mouse is pointer 0, each finger
// gets the smallest free id from 1. Positions arrive in canvas units: SDL already maps mouse
// coordinates to the renderer's logical size and finger coordinates to its logical viewport.
#include <SDL.h>

#include <map>

namespace td {
class World;
namespace sdl {

class PointerInput {
public:
    // Returns whether the event was a pointer event (handled or deliberately ignored).
    bool Handle(const SDL_Event& e, World& world);
    int fingersDown() const { return static_cast<int>(fingers_.size()); }

private:
    std::map<SDL_FingerID, int> fingers_;
};

}  // namespace sdl
}  // namespace td
