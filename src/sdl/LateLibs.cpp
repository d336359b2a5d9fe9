/*
 * Opens the SDL add-on libraries with dlopen and fills one table of function pointers for each.
 * MixerLib, TtfLib and ImageLib pass their file names and a binding lambda to Loaded, which does
 * the work once per table type and remembers the result or the reason it failed.
 */
#include "sdl/LateLibs.h"

#include <dlfcn.h>

namespace td::sdl {

namespace {

template <class F>
bool Bind(void* lib, const char* symbol, F& out, std::string* error) {
    // The cast relies on F being the type the library's header declares for this symbol; dlsym
    // itself checks no types.
    void* p = dlsym(lib, symbol);
    if (!p) {
        *error = std::string("no ") + symbol + " in the library";
        return false;
    }
    out = reinterpret_cast<F>(p);
    return true;
}

}  // namespace

void* OpenLibrary(const std::vector<std::string>& names, std::string* error) {
    std::string why;
    for (const std::string& name : names) {
        // Lazy, as a linked library: only the functions a run calls get resolved.
        if (void* lib = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL)) return lib;
        const char* e = dlerror();
        why += (why.empty() ? "" : "; ") + std::string(e ? e : name + ": cannot open");
    }
    if (error) *error = why.empty() ? "no library named" : why;
    return nullptr;
}

// One table per library, filled once; a library that fails stays failed.
template <class Api>
const Api* Loaded(const std::vector<std::string>& names, bool (*bindAll)(void*, Api&, std::string*),
                  std::string* error) {
    static std::string why;
    // Initialising a local static is thread-safe: when the window's helper and the main thread ask
    // at once, one opens the library and the other waits for it. A partly filled table is not
    // handed out.
    static const Api* api = [&]() -> const Api* {
        static Api table;
        void* lib = OpenLibrary(names, &why);
        return lib && bindAll(lib, table, &why) ? &table : nullptr;
    }();
    if (!api && error) *error = why;
    return api;
}

// Expands inside the lambdas below and uses their lib, table and why by name. Mix_Init, for
// instance, is looked up as text and stored in table.Init.
#define TD_BIND(symbol, member) \
    if (!Bind(lib, #symbol, table.member, why)) return false;

const MixerApi* MixerLib(std::string* error) {
    auto bindAll = [](void* lib, MixerApi& table, std::string* why) {
        TD_MIXER_FUNCTIONS(TD_BIND)
        return true;
    };
    return Loaded<MixerApi>({"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"}, bindAll, error);
}

const TtfApi* TtfLib(std::string* error) {
    auto bindAll = [](void* lib, TtfApi& table, std::string* why) {
        TD_TTF_FUNCTIONS(TD_BIND)
        return true;
    };
    return Loaded<TtfApi>({"libSDL2_ttf-2.0.so.0", "libSDL2_ttf.so"}, bindAll, error);
}

const ImageApi* ImageLib(std::string* error) {
    auto bindAll = [](void* lib, ImageApi& table, std::string* why) {
        TD_IMAGE_FUNCTIONS(TD_BIND)
        return true;
    };
    return Loaded<ImageApi>({"libSDL2_image-2.0.so.0", "libSDL2_image.so"}, bindAll, error);
}

#undef TD_BIND

SDL_Surface* ImageApi::LoadFile(const std::string& file) const {
    size_t size = 0;
    void* bytes = SDL_LoadFile(file.c_str(), &size);
    if (!bytes) return nullptr;
    if (size > static_cast<size_t>(SDL_MAX_SINT32)) {
        SDL_free(bytes);
        SDL_SetError("%s: too large for an image", file.c_str());
        return nullptr;
    }
    // The stream reads bytes in place, so they are freed after decoding. The 1 makes Load_RW close
    // the stream.
    SDL_Surface* s = Load_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    SDL_free(bytes);
    return s;
}

}  // namespace td::sdl
