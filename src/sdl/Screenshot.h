#pragma once
// Offscreen rendering of the current frame to a PNG file (the runner's `screenshot`).
#include <string>

namespace td {
class World;
namespace sdl {

// Renders world's canvases and world sprites at the logical size 1080 x 1920 and writes a PNG.
// Returns false with a message in error when it cannot.
bool RenderScreenshot(World& world, const std::string& path, std::string* error);

}  // namespace sdl
}  // namespace td
