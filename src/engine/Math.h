/*
 * Plain value types for vectors, colours and rectangles; the operators take and return copies, and
 * == compares floats exactly, with no tolerance.
 */
#pragma once
#include <cmath>

namespace td {

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend bool operator==(Vec3, Vec3) = default;
};

inline float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
// Moves current towards target by at most maxStep, never past it.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float len = Length(d);
    // Returning target itself lands on it without rounding. From (0,0,0) to (3,4,0) with maxStep
    // 2, len is 5 and the result is (1.2, 1.6, 0). The len == 0 test matters for a negative
    // maxStep, where the division below would be by zero.
    if (len <= maxStep || len == 0) return target;
    return current + d * (maxStep / len);
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(Color, Color) = default;
};

// A rectangle in canvas units (the logical canvas is 1080 x 1920, origin top-left, y down).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The left and top edges are inside, the right and bottom ones are not, so a width or height
    // of 0 contains nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    friend bool operator==(Rect, Rect) = default;
};

constexpr float kCanvasWidth = 1080;
constexpr float kCanvasHeight = 1920;

}  // namespace td
