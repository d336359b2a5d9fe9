/*
 * Translates SDL mouse and touch events into World pointer calls. SetWindowSize must follow the
 * window's size, since both position helpers convert through the view fitted there; fingers_ ties
 * SDL's finger ids to the small ids the world sees between down and up.
 */
#include "sdl/PointerInput.h"

#include "engine/World.h"

#include <algorithm>

namespace td::sdl {

void PointerInput::SetWindowSize(float width, float height) {
    width_ = width;
    height_ = height;
    view_ = Viewport::Fit(width, height);
}

Vec2 PointerInput::Mouse(int x, int y) const {
    return view_.ToCanvas({static_cast<float>(x), static_cast<float>(y)});
}

Vec2 PointerInput::Finger(const SDL_TouchFingerEvent& f) const {
    // In a 540 x 960 window a finger at (0.5, 0.5) becomes (270, 480), the units a mouse event
    // arrives in.
    return view_.ToCanvas({f.x * width_, f.y * height_});
}

bool PointerInput::Handle(const SDL_Event& e, World& world) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touches also arrive as synthesized mouse events; the finger events carry them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        Vec2 p = Mouse(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) world.PointerDown(0, p);
        else world.PointerUp(0, p);
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            world.PointerMove(0, Mouse(e.motion.x, e.motion.y));
        return true;
    case SDL_FINGERDOWN: {
        // With fingers 1 and 2 down, lifting the first frees id 1 and the next touch gets it.
        int id = 1;
        while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; })) ++id;
        fingers_[e.tfinger.fingerId] = id;
        world.PointerDown(id, Finger(e.tfinger));
        return true;
    }
    case SDL_FINGERMOTION:
        // A motion without a recorded down has no id and is dropped.
        if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end())
            world.PointerMove(it->second, Finger(e.tfinger));
        return true;
    case SDL_FINGERUP:
        if (auto it = fingers_.find(e.tfinger.fingerId); it != fingers_.end()) {
            world.PointerUp(it->second, Finger(e.tfinger));
            fingers_.erase(it);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace td::sdl
