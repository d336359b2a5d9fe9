#pragma once
// SDL_ttf, SDL_image and SDL_mixer are opened at run time instead of being linked: with the
// font, codec and image libraries they pull in they were over a third of the shared objects
// loaded before main, and every symbol lookup searched them. The window loads the first two
// on a helper thread while it starts; sound loads at the first clip. Each is a table of the
// functions the game calls, typed from the libraries' own headers.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

namespace td::sdl {

#define TD_MIXER_FUNCTIONS(X)                 \
    X(Mix_Init, Init)                         \
    X(Mix_Quit, Quit)                         \
    X(Mix_OpenAudio, OpenAudio)               \
    X(Mix_CloseAudio, CloseAudio)             \
    X(Mix_AllocateChannels, AllocateChannels) \
    X(Mix_MasterVolume, MasterVolume)         \
    X(Mix_Volume, Volume)                     \
    X(Mix_LoadWAV_RW, LoadWAV_RW)             \
    X(Mix_FreeChunk, FreeChunk)               \
    X(Mix_PlayChannelTimed, PlayChannelTimed) \
    X(Mix_HaltChannel, HaltChannel)           \
    X(Mix_Playing, Playing)

#define TD_TTF_FUNCTIONS(X)                                   \
    X(TTF_Init, Init)                                         \
    X(TTF_Quit, Quit)                                         \
    X(TTF_OpenFontRW, OpenFontRW)                             \
    X(TTF_OpenFontIndex, OpenFontIndex)                       \
    X(TTF_CloseFont, CloseFont)                               \
    X(TTF_SetFontSize, SetFontSize)                           \
    X(TTF_SetFontWrappedAlign, SetFontWrappedAlign)           \
    X(TTF_RenderUTF8_Blended_Wrapped, RenderUTF8_Blended_Wrapped)

#define TD_IMAGE_FUNCTIONS(X) \
    X(IMG_Load_RW, Load_RW)   \
    X(IMG_LoadSizedSVG_RW, LoadSizedSVG_RW) \
    X(IMG_SavePNG, SavePNG)

#define TD_LATE_MEMBER(symbol, member) decltype(&symbol) member = nullptr;

struct MixerApi {
    TD_MIXER_FUNCTIONS(TD_LATE_MEMBER)
};

struct TtfApi {
    TD_TTF_FUNCTIONS(TD_LATE_MEMBER)
};

struct ImageApi {
    TD_IMAGE_FUNCTIONS(TD_LATE_MEMBER)
    // Reads the whole file first: telling the formats apart on a file costs seeks per format.
    SDL_Surface* LoadFile(const std::string& file) const;
};

#undef TD_LATE_MEMBER

// The library's functions, opened at the first call; null, with why in error, when it cannot
// be opened or lacks one of them. The answer holds for the rest of the process.
const MixerApi* MixerLib(std::string* error = nullptr);
const TtfApi* TtfLib(std::string* error = nullptr);
const ImageApi* ImageLib(std::string* error = nullptr);

// The first of names that opens (it stays open), else null with why in error.
void* OpenLibrary(const std::vector<std::string>& names, std::string* error);

}  // namespace td::sdl
