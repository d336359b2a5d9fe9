/*
 * Draws the world once into an in-memory SDL surface and saves that as a PNG. The image and font
 * libraries are fetched first, so a missing one ends the call with a message before any surface
 * exists.
 */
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
    const TtfApi* ttf = TtfLib(&why);
    if (!ttf || ttf->Init() != 0) return fail("fonts unavailable: " + (ttf ? std::string(SDL_GetError()) : why));
    // Built only after Init succeeded, so every later return, failed or not, is matched by one
    // Quit.
    struct TtfGuard {
        const TtfApi* ttf;
        ~TtfGuard() { ttf->Quit(); }
    } guard{ttf};

    const int w = static_cast<int>(kCanvasWidth), h = static_cast<int>(kCanvasHeight);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return fail(SDL_GetError());
    bool ok = false;
    if (auto renderer = Renderer::Create(surface, world.services().assetsDir, world.services().log, &why)) {
        renderer->Draw(world);
        ok = image->SavePNG(surface, path.c_str()) == 0;
        // Copied before SDL_FreeSurface, since a later SDL call may replace the error text.
        if (!ok) why = SDL_GetError();
    }
    SDL_FreeSurface(surface);
    return ok ? true : fail(why);
}

}  // namespace td::sdl
