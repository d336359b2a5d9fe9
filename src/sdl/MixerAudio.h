#pragma once
// Sound through SDL_mixer: clips are assets/sounds/NAME.wav or .ogg, loaded once.
#include "engine/Media.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct Mix_Chunk;

namespace td {
class Log;
namespace sdl {

class MixerAudio : public AudioSystem {
public:
    // Opens the audio device; null when there is none (the game then runs silent).
    static std::unique_ptr<MixerAudio> Open(const std::string& assetsDir, Log& log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void PlayClip(const std::string& clip, bool loop, float volume) override;
    void StopClip(const std::string& clip) override;
    // Silences every channel without stopping it, so sources stay "playing".
    void SetPaused(bool p) override;

private:
    MixerAudio(std::string assetsDir, Log& log) : assetsDir_(std::move(assetsDir)), log_(log) {}
    Mix_Chunk* Chunk(const std::string& clip);

    std::string assetsDir_;
    Log& log_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: missing, logged once
    std::unordered_map<int, std::string> channels_;       // channel -> clip last started on it
};

}  // namespace sdl
}  // namespace td
