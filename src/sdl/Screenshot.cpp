#include "sdl/Screenshot.h"

#include "engine/Engine.h"
#include "sdl/LateLibs.h"
#include "sdl/Renderer.h"

namespace td::sdl {

bool RenderScreenshot(World& world, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = "screenshot " + path + ": " + what;
        return false;
    };
    std::string why;
    const ImageApi* image = ImageLib(&why);
    if (!image) return fail("cannot write PNG files: " + why);
    if (TTF_Init() != 0) return fail(std::string("fonts unavailable: ") + TTF_GetError());
    struct TtfGuard { ~TtfGuard() { TTF_Quit(); } } ttf;

    const int w = static_cast<int>(kCanvasWidth), h = static_cast<int>(kCanvasHeight);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return fail(SDL_GetError());
    bool ok = false;
    if (auto renderer = Renderer::Create(surface, world.services().assetsDir, world.services().log, &why)) {
        renderer->Draw(world);
        ok = image->SavePNG(surface, path.c_str()) == 0;
        if (!ok) why = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok ? true : fail(why);
}

}  // namespace td::sdl
