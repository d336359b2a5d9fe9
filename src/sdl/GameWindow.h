#pragma once
// The game's window: a 540 x 960 portrait window showing the 1080 x 1920 canvas letterboxed,
// the frame loop capped at 60 frames a second, app events and pointers.
#include <memory>
#include <string>

namespace td {
class Log;
class World;
namespace sdl {

class GameWindow {
public:
    // Opens video, the window, its renderer and the fonts. Null with a message when there is no
    // display or no font.
    static std::unique_ptr<GameWindow> Open(const std::string& assetsDir, Log& log, std::string* error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Installs sound through SDL_mixer; without an audio device the world plays on silent.
    void AttachAudio(World& world);
    // Runs frames until the window closes, the game asks to quit or quitAfterFrames frames
    // (0: no limit) have been shown; then World::Quit(). Scene faults propagate as SceneError.
    void Run(World& world, int quitAfterFrames = 0);

    struct Impl;

private:
    explicit GameWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// What to tell someone who started the game without a display.
inline constexpr const char* kOffscreenHint =
    "run it offscreen with: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
    "SDL_FRAMEBUFFER_ACCELERATION=0 scripts/play";

}  // namespace sdl
}  // namespace td
