/*
 * Runs the game in an SDL window. Open brings up video, the window, a drawing target and the fonts
 * in that order and hands back a ready GameWindow, or null with a message. Run then loops over
 * events, World::Frame, Present and a short sleep. The SDL objects live in one Impl, so a failure
 * late in Open is cleaned up by the same destructor that ends a normal game. Sound is installed
 * separately, through AttachAudio.
 */
#include "sdl/GameWindow.h"

#include "engine/Engine.h"
#include "sdl/LateLibs.h"
#include "sdl/MixerAudio.h"
#include "sdl/PointerInput.h"
#include "sdl/Renderer.h"

#include <SDL.h>

#include <system_error>
#include <thread>

namespace td::sdl {

namespace {
constexpr int kWindowWidth = 540, kWindowHeight = 960;
constexpr double kFrameSeconds = 1.0 / 60.0;
}  // namespace

struct GameWindow::Impl {
    std::string assetsDir;
    Log* log = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Renderer> drawer;
    PointerInput input;
    bool paused = false;
    const TtfApi* ttf = nullptr;  // once TTF_Init ran
    std::thread loader;

    // The order matters. The helper is joined first, since destroying a joinable std::thread ends
    // the process. The drawer goes next, while the SDL renderer behind its textures and the font
    // library that closes its fonts are still up.
    ~Impl() {
        if (loader.joinable()) loader.join();
        drawer.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) ttf->Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    void Present(World& world) {
        if (renderer) {
            drawer->Draw(world);
            SDL_RenderPresent(renderer);
        } else if (SDL_Surface* s = SDL_GetWindowSurface(window)) {  // a new one after a resize
            drawer->SetTarget(s);
            drawer->Draw(world);
            SDL_UpdateWindowSurface(window);
        }
    }

    void SetPaused(World& world, bool p) {
        // Minimizing and going to the background can both report the same pause, so World::Pause
        // is called just when the state changes.
        if (p == paused) return;
        paused = p;
        world.Pause(p);
    }
};

std::unique_ptr<GameWindow> GameWindow::Open(const std::string& assetsDir, Log& log, std::string* error) {
    // The font library is needed once the window is up, the image library from the first frame
    // on: a helper loads them while video starts and the game opens its store and first scene.
    std::thread loader;
    // If no thread can be started the game goes on: the calls of TtfLib and ImageLib made later
    // then open the libraries on the calling thread.
    try {
        loader = std::thread([] {
            TtfLib();
            ImageLib();
        });
    } catch (const std::system_error&) {
    }
    // Needed on the returns before Impl exists; once the thread has moved into Impl, its
    // destructor joins.
    auto joinLoader = [&] {
        if (loader.joinable()) loader.join();
    };
    auto noDisplay = [] { return std::string("no display (") + SDL_GetError() + "); " + kOffscreenHint; };
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *error = noDisplay();
        joinLoader();
        return nullptr;
    }
    // SDL falls back to its invisible drivers when it finds no display; only a run that asked
    // for one of them by name should get an invisible window.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // The driver offscreen passes when the hint names offscreen and is refused when there is no
    // hint. The hint is searched, not compared, because it may be a comma-separated list.
    if ((driver == "offscreen" || driver == "dummy") && !(asked && SDL_strcasestr(asked, driver.c_str()))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        *error = std::string("no display found; ") + kOffscreenHint;
        joinLoader();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->loader = std::move(loader);
    impl->assetsDir = assetsDir;
    impl->log = &log;
    impl->window = SDL_CreateWindow("tapdelve", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (!impl->window) {
        *error = noDisplay();
        return nullptr;
    }
    // Asked not to accelerate (offscreen runs), or without a GPU renderer, the frame is drawn
    // in software straight into the window's own pixels.
    if (SDL_GetHintBoolean(SDL_HINT_FRAMEBUFFER_ACCELERATION, SDL_TRUE))
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer && !SDL_GetWindowSurface(impl->window)) {
        *error = std::string("cannot draw into the window (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::string why;
    const TtfApi* ttf = TtfLib(&why);
    if (!ttf || ttf->Init() != 0) {
        *error = "cannot start font rendering (" + (ttf ? std::string(SDL_GetError()) : why) + ")";
        return nullptr;
    }
    // Set after Init succeeded, so the destructor calls Quit just for a font library that was
    // started.
    impl->ttf = ttf;
    impl->drawer = impl->renderer ? Renderer::Create(impl->renderer, assetsDir, log, &why)
                                  : Renderer::Create(SDL_GetWindowSurface(impl->window), assetsDir, log, &why);
    if (!impl->drawer) {
        *error = why + "; the game ships DejaVu Sans in assets/fonts";
        return nullptr;
    }
    return std::unique_ptr<GameWindow>(new GameWindow(std::move(impl)));
}

GameWindow::GameWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here because the header sees Impl as an incomplete type, which unique_ptr could not
// delete.
GameWindow::~GameWindow() = default;

void GameWindow::AttachAudio(World& world) {
    // The audio keeps a reference to the log given to Open, so that log must outlive the world's
    // audio.
    world.SetAudio(std::make_unique<MixerAudio>(impl_->assetsDir, *impl_->log));
}

void GameWindow::Run(World& world, int quitAfterFrames) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    for (;;) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(impl_->window, &ww, &wh);
        impl_->input.SetWindowSize(static_cast<float>(ww), static_cast<float>(wh));
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: quit = true; break;
            case SDL_APP_WILLENTERBACKGROUND: impl_->SetPaused(world, true); break;
            case SDL_APP_DIDENTERFOREGROUND: impl_->SetPaused(world, false); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) impl_->SetPaused(world, true);
                else if (e.window.event == SDL_WINDOWEVENT_RESTORED) impl_->SetPaused(world, false);
                break;
            default: impl_->input.Handle(e, world); break;
            }
        }
        if (quit) break;

        Uint64 start = SDL_GetPerformanceCounter();
        // The step runs from the start of one frame to the start of the next, so time spent
        // drawing and sleeping is counted in the following step.
        world.Frame(static_cast<double>(start - last) / freq);
        last = start;
        if (world.QuitRequested()) break;
        impl_->Present(world);
        if (quitAfterFrames > 0 && ++frames >= quitAfterFrames) break;

        // Sleep away what is left of the frame instead of spinning (vsync may already have).
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / freq;
        // The cast rounds down: after 5 ms of work 11.67 ms remain, which gives a delay of 11 ms.
        if (spent < kFrameSeconds) SDL_Delay(static_cast<Uint32>((kFrameSeconds - spent) * 1000.0));
    }
    world.Quit();
}

}  // namespace td::sdl
