#pragma once
// Sound through SDL_mixer: clips are assets/sounds/NAME.wav or .ogg, loaded once. The library
// and the device open at the first clip played, so a scene without sound never waits on them
// (closing an audio device takes tens of milliseconds); when either cannot open, the game runs
// on silent.
#include "engine/Media.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct Mix_Chunk;

namespace td {
class Log;
namespace sdl {
struct MixerApi;

class MixerAudio : public AudioSystem {
public:
    MixerAudio(std::string assetsDir, Log& log) : assetsDir_(std::move(assetsDir)), log_(log) {}
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void PlayClip(const std::string& clip, bool loop, float volume) override;
    void StopClip(const std::string& clip) override;
    // Silences every channel without stopping it, so sources stay "playing".
    void SetPaused(bool p) override;

    // Whether a device is open (false before the first clip and when none could be opened).
    bool deviceOpen() const { return state_ == Device::Open; }

private:
    bool EnsureDevice();
    Mix_Chunk* Chunk(const std::string& clip);

    enum class Device { Untried, Open, Missing } state_ = Device::Untried;
    const MixerApi* mix_ = nullptr;  // set once the library opened
    std::string assetsDir_;
    Log& log_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, logged once
    std::unordered_map<int, std::string> channels_;       // channel -> clip last started on it
};

}  // namespace sdl
}  // namespace td
