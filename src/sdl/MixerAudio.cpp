#include "sdl/MixerAudio.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace td::sdl {

bool MixerAudio::EnsureDevice() {
    if (state_ != Device::Untried) return state_ == Device::Open;
    state_ = Device::Missing;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.Write(std::string("no audio, running silent: ") + SDL_GetError());
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    // 512 frames: about 12 ms of latency between a tap and its sound.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        log_.Write(std::string("no audio device, running silent: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(32);
    Mix_MasterVolume(paused() ? 0 : MIX_MAX_VOLUME);
    state_ = Device::Open;
    return true;
}

MixerAudio::~MixerAudio() {
    if (state_ != Device::Open) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    for (const char* ext : {".wav", ".ogg"}) {
        std::string file = assetsDir_ + "/sounds/" + clip + ext;
        if ((chunk = Mix_LoadWAV(file.c_str()))) break;
    }
    if (!chunk) log_.Write("missing sound: " + clip);
    chunks_[clip] = chunk;
    return chunk;
}

void MixerAudio::PlayClip(const std::string& clip, bool loop, float volume) {
    AudioSystem::PlayClip(clip, loop, volume);
    if (!EnsureDevice()) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    channels_[channel] = clip;
}

void MixerAudio::StopClip(const std::string& clip) {
    AudioSystem::StopClip(clip);
    if (state_ != Device::Open) return;
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second == clip) {
            Mix_HaltChannel(it->first);
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerAudio::SetPaused(bool p) {
    AudioSystem::SetPaused(p);
    if (state_ == Device::Open) Mix_MasterVolume(p ? 0 : MIX_MAX_VOLUME);
}

}  // namespace td::sdl
