/*
 * Plays clips through SDL_mixer. The first PlayClip opens library and device through EnsureDevice,
 * Chunk loads and caches the sound, and channels_ remembers which clip a channel was last given,
 * so that StopClip can find it.
 */
#include "sdl/MixerAudio.h"

#include "platform/Log.h"
#include "sdl/LateLibs.h"

#include <algorithm>
#include <cmath>

namespace td::sdl {

bool MixerAudio::EnsureDevice() {
    if (state_ != Device::Untried) return state_ == Device::Open;
    // Set before the first attempt, so each failure return below leaves Missing behind and later
    // clips do not try again.
    state_ = Device::Missing;
    std::string why;
    mix_ = MixerLib(&why);
    if (!mix_) {
        log_.Write("no sound library, running silent: " + why);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_.Write(std::string("no audio, running silent: ") + SDL_GetError());
        return false;
    }
    mix_->Init(MIX_INIT_OGG);
    // 512 frames: about 12 ms of latency between a tap and its sound.
    if (mix_->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 512) != 0) {
        log_.Write(std::string("no audio device, running silent: ") + Mix_GetError());
        mix_->Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mix_->AllocateChannels(32);
    // SetPaused reaches the mixer just while a device is open, so a pause from before the opening
    // is applied here.
    mix_->MasterVolume(paused() ? 0 : MIX_MAX_VOLUME);
    state_ = Device::Open;
    return true;
}

MixerAudio::~MixerAudio() {
    if (state_ != Device::Open) return;
    // Channels are halted before the chunks they may be playing are freed.
    mix_->HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk) mix_->FreeChunk(chunk);
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    for (const char* ext : {".wav", ".ogg"}) {
        std::string file = assetsDir_ + "/sounds/" + clip + ext;
        if (SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb"); rw && (chunk = mix_->LoadWAV_RW(rw, 1))) break;
    }
    if (!chunk) log_.Write("missing sound: " + clip);
    // A null is cached too, which keeps a missing clip from being searched for and logged again.
    chunks_[clip] = chunk;
    return chunk;
}

void MixerAudio::PlayClip(const std::string& clip, bool loop, float volume) {
    AudioSystem::PlayClip(clip, loop, volume);
    if (!EnsureDevice()) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int channel = mix_->PlayChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0) return;
    // The channel is known only after the start, so its volume follows. A volume of 0.5 becomes 64
    // of 128.
    mix_->Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    channels_[channel] = clip;
}

void MixerAudio::StopClip(const std::string& clip) {
    AudioSystem::StopClip(clip);
    if (state_ != Device::Open) return;
    // One clip may sound on several channels. A reused channel has its entry overwritten by
    // PlayClip, so a newer clip is not cut off here.
    for (auto it = channels_.begin(); it != channels_.end();) {
        if (it->second == clip) {
            mix_->HaltChannel(it->first);
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerAudio::SetPaused(bool p) {
    AudioSystem::SetPaused(p);
    if (state_ == Device::Open) mix_->MasterVolume(p ? 0 : MIX_MAX_VOLUME);
}

}  // namespace td::sdl
