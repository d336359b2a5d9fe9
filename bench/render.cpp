// Offscreen frame cost of the window front-end: a screen of 100 texts and 50 sprites, side by
// side with an empty SDL frame in the same run. Run with SDL_VIDEODRIVER=offscreen and
// SDL_FRAMEBUFFER_ACCELERATION=0 (set here when missing); target: at most 2.5 x the empty frame.
#include "engine/Engine.h"
#include "sdl/Renderer.h"
#include "shared/Format.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// The game's window as an offscreen run draws it: software frames in the window's pixels.
struct Screen {
    SDL_Window* window = nullptr;
    SDL_Surface* pixels = nullptr;

    Screen() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
        if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) std::abort();
        window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_RESIZABLE);
        pixels = window ? SDL_GetWindowSurface(window) : nullptr;
        if (!pixels) std::abort();
    }
    static Screen& Get() {
        static Screen s;
        return s;
    }
};

// A battle-like screen: a camera, 50 world sprites, 100 texts on one canvas.
struct BusyScene {
    td::TestServices ts;
    td::World world{ts.services};
    std::vector<td::Text*> texts;

    BusyScene() {
        world.Create("Main Camera")->AddComponent<td::Camera>()->gameObject().localPosition = {0, 0, -10};
        for (int i = 0; i < 50; ++i) {
            auto* sr = world.Create("Sprite")->AddComponent<td::SpriteRenderer>();
            sr->sprite = i % 2 ? "ui/circle" : "ui/square";
            sr->size = {0.6f, 0.6f};
            sr->color = {0.2f + 0.01f * i, 0.6f, 0.3f, 1};
            sr->gameObject().localPosition = {-2.4f + 0.5f * (i % 10), -4 + 1.5f * (i / 10), 0};
        }
        td::GameObject* canvas = world.Create("Canvas");
        canvas->AddComponent<td::Canvas>();
        for (int i = 0; i < 100; ++i) {
            td::GameObject* o = world.Create("Text", canvas);
            o->AddComponent<td::RectTransform>()->rect = {20.0f + 540 * (i % 2), 20.0f + 19 * i, 500, 40};
            auto* t = o->AddComponent<td::Text>();
            t->fontSize = 32;
            t->color = {1, 1, 1, 1};
            t->SetText("Item " + td::Pattern(static_cast<double>(i), "0") + " 1.23K DMG");
            texts.push_back(t);
        }
    }
};

void BM_EmptyFrame(benchmark::State& state) {
    Screen& screen = Screen::Get();
    for (auto _ : state) {
        SDL_FillRect(screen.pixels, nullptr, SDL_MapRGB(screen.pixels->format, 0, 0, 0));
        SDL_UpdateWindowSurface(screen.window);
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

// changing: how many texts get a new value every frame (a counter ticking up).
void BM_SceneFrame(benchmark::State& state) {
    Screen& screen = Screen::Get();
    BusyScene scene;
    std::string error;
    auto renderer = td::sdl::Renderer::Create(screen.pixels, scene.ts.services.assetsDir, scene.ts.log, &error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int changing = static_cast<int>(state.range(0));
    double n = 0;
    for (auto _ : state) {
        for (int i = 0; i < changing; ++i) scene.texts[i]->SetText(td::Pattern(++n, "0") + " Gold");
        renderer->Draw(scene.world);
        SDL_UpdateWindowSurface(screen.window);
    }
    state.counters["text_renders_per_frame"] =
        static_cast<double>(renderer->textRenders()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SceneFrame)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
