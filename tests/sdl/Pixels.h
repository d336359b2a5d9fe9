/*
 * Brings engine colours and surface pixels into one 8-bit RGB type so that tests can compare them.
 * Of converts the expected colour, At reads the drawn one, and Near compares the two within a
 * tolerance.
 */
#pragma once
// Reading pixels back from rendered surfaces and PNG files.
#include "engine/Math.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ostream>
#include <string>

namespace pixels {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend std::ostream& operator<<(std::ostream& o, Rgb c) {
        return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
    }
};

// Alpha is dropped and channels are rounded, so 0.5 gives 127.5 and then 128.
inline Rgb Of(td::Color c) {
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b)};
}

// The point must lie inside the surface. Rows are stepped by pitch, since a row may be padded
// beyond its visible pixels.
inline Rgb At(SDL_Surface* s, int x, int y) {
    Uint32 px = 0;
    SDL_LockSurface(s);
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    Uint8 r, g, b;
    SDL_GetRGB(px, s->format, &r, &g, &b);
    return {r, g, b};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 3) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The missing-sprite checks: magenta or black.
inline bool Placeholder(Rgb c) { return Near(c, {255, 0, 255}) || Near(c, {0, 0, 0}); }

}  // namespace pixels
