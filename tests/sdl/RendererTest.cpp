// The renderer against a software surface: what is drawn where, and when texts re-render.
#include "Pixels.h"
#include "TempDir.h"

#include "engine/Engine.h"
#include "sdl/LateLibs.h"
#include "sdl/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace {

using pixels::Rgb;
namespace fs = std::filesystem;

constexpr td::Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

// A PNG sprite whose left half is red and right half blue, so mirroring and scrolling show.
void WriteHalvesPng(const std::string& file) {
    // The picture is 8 x 8 pixels with the colour change at x 4, so a texture offset of a half
    // swaps the two halves exactly.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Rect left{0, 0, 4, 8}, right{4, 0, 4, 8};
    SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
    fs::create_directories(fs::path(file).parent_path());
    ASSERT_EQ(td::sdl::ImageLib()->SavePNG(s, file.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// An SVG sprite whose left half is red and right half blue, sized as the root states it.
void WriteHalvesSvg(const std::string& file, const std::string& width, const std::string& height) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
                        << height << "\" viewBox=\"0 0 64 32\">\n"
                        << "<rect x=\"0\" y=\"0\" width=\"32\" height=\"32\" stroke-width=\"0\" fill=\"#ff0000\"/>\n"
                        << "<rect x=\"32\" y=\"0\" width=\"32\" height=\"32\" fill=\"#0000ff\"/>\n</svg>\n";
}

// Each case runs on both targets: an SDL_Renderer (here a software one over the surface, standing
// in for a GPU) and the surface itself.
class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    // Builds a private assets folder so that tests can add sprites without touching the source
    // tree, then a renderer for the target the parameter picks. SDL_ttf has to be running before
    // the renderer is created, since that is when fonts are opened.
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        fs::create_directories(assets.path() / "fonts");
        fs::copy_file(TAPDELVE_ROOT "/assets/fonts/DejaVuSans.ttf", assets / "fonts/DejaVuSans.ttf");
        fs::copy_file(TAPDELVE_ROOT "/assets/fonts/DejaVuSans.ttf", CjkStandIn());
        fs::copy(TAPDELVE_ROOT "/assets/sprites", assets / "sprites", fs::copy_options::recursive);
        WriteHalvesPng(assets / "sprites/test/halves.png");
        ts.services.assetsDir = assets.path().string();

        // The surface has the size of the canvas, so the canvas positions used in the tests are
        // also pixel positions.
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        std::string error;
        // True draws through an SDL_Renderer, false straight onto the surface. In the second case
        // sw stays null, which Draw and TearDown check for.
        if (GetParam()) {
            sw = SDL_CreateSoftwareRenderer(surface);
            renderer = td::sdl::Renderer::Create(sw, ts.services.assetsDir, ts.log, &error, CjkStandIn());
        } else {
            renderer = td::sdl::Renderer::Create(surface, ts.services.assetsDir, ts.log, &error, CjkStandIn());
        }
        ASSERT_NE(renderer, nullptr) << error;

        auto* cam = world.Create("Main Camera")->AddComponent<td::Camera>();
        // A black background lets the tests read black as nothing drawn here.
        cam->background = {0, 0, 0, 1};
        cam->gameObject().localPosition = {0, 0, -10};
    }
    // Teardown runs against the order of creation: the renderer uses sw, sw draws into the
    // surface, and the fonts must be closed before SDL_ttf shuts down.
    void TearDown() override {
        renderer.reset();
        if (sw) SDL_DestroyRenderer(sw);
        if (surface) SDL_FreeSurface(surface);
        TTF_Quit();
    }

    // A one-face font file standing in for the CJK collection: Japanese (face 0) opens it,
    // Korean (face 1) does not and falls back to the Latin font.
    std::string CjkStandIn() { return assets / "fonts/cjk-stand-in.ttf"; }

    td::Canvas* AddCanvas(int order) {
        auto* c = world.Create("Canvas")->AddComponent<td::Canvas>();
        c->sortingOrder = order;
        return c;
    }
    td::GameObject* AddUi(td::GameObject* parent, td::Rect rect) {
        td::GameObject* o = world.Create("Ui", parent);
        o->AddComponent<td::RectTransform>()->rect = rect;
        return o;
    }
    // Without a sprite the image is a plain rectangle in its colour, which most of these tests use
    // to mark an area.
    td::Image* AddImage(td::GameObject* parent, td::Rect rect, td::Color color, std::string sprite = {}) {
        auto* image = AddUi(parent, rect)->AddComponent<td::Image>();
        image->color = color;
        image->sprite = std::move(sprite);
        return image;
    }
    // White "Gold" on a canvas of its own.
    td::Text* AddGoldText(td::Rect rect) {
        auto* text = AddUi(&AddCanvas(0)->gameObject(), rect)->AddComponent<td::Text>();
        text->SetText("Gold");
        text->color = {1, 1, 1, 1};
        return text;
    }
    // A world sprite of 2 x 2 units at the origin: canvas 348..732 x 768..1152.
    td::SpriteRenderer* AddSprite(const std::string& sprite, td::Color color) {
        auto* sr = world.Create("Sprite")->AddComponent<td::SpriteRenderer>();
        sr->sprite = sprite;
        // One unit is 192 pixels and the origin is the canvas centre at 540, 960, so the sprite
        // reaches 192 pixels to each side.
        sr->size = {2, 2};
        sr->color = color;
        return sr;
    }
    void Draw() {
        renderer->Draw(world);
        // SDL may batch drawing commands, and the surface holds the finished picture only after
        // the flush. Reading pixels earlier could show the previous frame.
        if (sw) SDL_RenderFlush(sw);
    }
    Rgb At(int x, int y) { return pixels::At(surface, x, y); }

    TempDir assets;
    td::TestServices ts;
    td::World world{ts.services};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sw = nullptr;
    std::unique_ptr<td::sdl::Renderer> renderer;
};

TEST_P(RendererTest, CanvasesDrawInSortOrderAboveWorldSprites) {
    AddSprite("ui/square", kBlue);
    // The canvas with the higher order is created first, so drawing in creation order would fail.
    // At 550, 950 both images overlap, 650, 1050 lies only in the larger one, and 400, 800 only on
    // the sprite.
    td::Canvas* top = AddCanvas(5);
    td::Canvas* low = AddCanvas(1);
    AddImage(&top->gameObject(), {500, 900, 100, 100}, kRed);
    AddImage(&low->gameObject(), {500, 900, 200, 200}, kGreen);

    Draw();
    EXPECT_TRUE(pixels::Near(At(550, 950), {255, 0, 0})) << "higher sort order on top";
    EXPECT_TRUE(pixels::Near(At(650, 1050), {0, 255, 0})) << "canvas above the sprite";
    EXPECT_TRUE(pixels::Near(At(400, 800), {0, 0, 255})) << "sprite where no canvas draws";

    // Layers are taken away one at a time, and the same pixel must show the next one below: red,
    // then green, then blue.
    top->enabled = false;
    Draw();
    EXPECT_TRUE(pixels::Near(At(550, 950), {0, 255, 0})) << "a disabled canvas draws nothing";
    low->gameObject().SetActive(false);
    Draw();
    EXPECT_TRUE(pixels::Near(At(550, 950), {0, 0, 255})) << "an inactive canvas object draws nothing";
}

TEST_P(RendererTest, ImagesFillFromTheLeftTintAndFallBackToChecks) {
    td::Canvas* c = AddCanvas(0);
    td::Image* bar = AddImage(&c->gameObject(), {0, 0, 400, 100}, kGreen);
    // A quarter of 400 is 100 pixels, so x 50 is filled and x 150 shows the background.
    bar->fillAmount = 0.25f;
    AddImage(&c->gameObject(), {0, 200, 100, 100}, kBlue, "ui/square");     // SVG, tinted
    AddImage(&c->gameObject(), {200, 200, 200, 100}, {1, 1, 1, 1}, "test/halves");  // PNG
    // Missing paths are logged once per process, so each target gets its own.
    const std::string missing = GetParam() ? "test/nowhere-renderer" : "test/nowhere-surface";
    AddImage(&c->gameObject(), {0, 400, 100, 100}, kGreen, missing);
    // The parent has no size and only shifts its child, which lands at 510 to 560 on both axes.
    // That puts 530 inside and 505 outside.
    td::GameObject* parent = AddUi(&c->gameObject(), {500, 500, 0, 0});
    AddImage(parent, {10, 10, 50, 50}, kRed);  // rects compose through parents
    // White at half alpha over black gives 127.5, hence the expected 128 in the table.
    AddImage(&c->gameObject(), {600, 0, 100, 100}, {1, 1, 1, 0.5f});

    // The second draw meets the missing sprite again, which is what the single log line checked
    // below depends on.
    Draw();
    Draw();
    const struct { const char* what; int x, y; Rgb expected; } spots[] = {
        {"filled quarter", 50, 50, {0, 255, 0}},
        {"past the fill", 150, 50, {0, 0, 0}},
        {"tinted svg", 50, 250, {0, 0, 255}},
        {"png left half", 250, 250, {255, 0, 0}},
        {"png right half", 350, 250, {0, 0, 255}},
        {"nested rect", 530, 530, {255, 0, 0}},
        {"outside the nested rect", 505, 505, {0, 0, 0}},
        {"half-transparent white over black", 650, 50, {128, 128, 128}},
    };
    for (const auto& s : spots)
        EXPECT_TRUE(pixels::Near(At(s.x, s.y), s.expected)) << s.what << ": " << At(s.x, s.y);
    // Samples a row every 5 pixels, so the test does not depend on where the checks start. The
    // image is green, and multiplying magenta by green would give black, so finding magenta also
    // shows that no tint was applied.
    bool magenta = false;
    for (int x = 0; x < 100; x += 5) magenta |= pixels::Near(At(x, 450), {255, 0, 255});
    EXPECT_TRUE(magenta) << "missing sprite drawn as magenta checks, not tinted";
    EXPECT_EQ(std::count_if(ts.log.lines.begin(), ts.log.lines.end(),
                            [&](const std::string& l) { return l.find(missing) != std::string::npos; }),
              1)
        << "one log line per missing path";
}

// SVGs rasterise at the size a draw needs; sizes the root states in other units take the
// whole-file path. Either way every size shows the same picture.
TEST_P(RendererTest, SvgSpritesKeepTheirPictureAtEverySize) {
    // At 96 pixels to the inch, 0.6667 by 0.3333 inches is about 64 by 32 pixels, so both files
    // describe the same picture in different units.
    WriteHalvesSvg(assets / "sprites/test/svg-px.svg", "64px", "32px");
    WriteHalvesSvg(assets / "sprites/test/svg-in.svg", "0.6667in", "0.3333in");
    td::Canvas* c = AddCanvas(0);
    const struct { const char* what; td::Rect rect; } draws[] = {
        {"much smaller", {0, 0, 24, 24}},
        {"a little smaller", {100, 0, 100, 100}},
        {"larger, stretched", {300, 0, 700, 200}},
    };
    // All three sizes of a sprite are on screen in the same draw, so a picture made for one size
    // must not spoil the others.
    for (const char* sprite : {"test/svg-px", "test/svg-in"}) {
        std::vector<td::Image*> images;
        for (const auto& d : draws) images.push_back(AddImage(&c->gameObject(), d.rect, {1, 1, 1, 1}, sprite));
        Draw();
        for (const auto& d : draws) {
            // Samples the middle of each coloured half, at a quarter and three quarters of the
            // width. For the 24 x 24 image that is x 6 and x 18 at y 12.
            int y = static_cast<int>(d.rect.y + d.rect.h / 2);
            int left = static_cast<int>(d.rect.x + d.rect.w / 4), right = static_cast<int>(d.rect.x + d.rect.w * 3 / 4);
            EXPECT_TRUE(pixels::Near(At(left, y), {255, 0, 0})) << sprite << " " << d.what << ": " << At(left, y);
            EXPECT_TRUE(pixels::Near(At(right, y), {0, 0, 255})) << sprite << " " << d.what << ": " << At(right, y);
        }
        // The next sprite uses the same rectangles, so the old images are destroyed and a frame of
        // zero length is run before it is added.
        for (td::Image* image : images) world.Destroy(&image->gameObject());
        world.Frame(0);
    }
}

// A new screen's first frame makes its pictures and its texts together: all drawn, each text once.
TEST_P(RendererTest, ANewScreenDrawsWholeInItsFirstFrame) {
    AddGoldText({0, 600, 600, 100});
    td::Canvas* c = AddCanvas(1);
    AddImage(&c->gameObject(), {0, 0, 100, 100}, kBlue, "ui/square");
    AddImage(&c->gameObject(), {200, 0, 300, 300}, kGreen, "ui/circle");
    AddSprite("ui/square", kRed);

    Draw();
    // The counter covers texts only; the two images and the world sprite do not add to it.
    EXPECT_EQ(renderer->textRenders(), 1u);
    EXPECT_TRUE(pixels::Near(At(50, 50), {0, 0, 255})) << At(50, 50);
    EXPECT_TRUE(pixels::Near(At(350, 150), {0, 255, 0})) << At(350, 150);
    // The circle's box starts at 200, 0, so this point is in the box's corner but outside the
    // round shape.
    EXPECT_TRUE(pixels::Near(At(210, 10), {0, 0, 0})) << "outside the circle: " << At(210, 10);
    EXPECT_TRUE(pixels::Near(At(540, 960), {255, 0, 0})) << At(540, 960);
    bool inked = false;
    // Glyph positions depend on the font, so the test looks for a near-white pixel in the middle
    // band of the text's rectangle. The wide tolerance accepts softened edges.
    for (int x = 0; x < 600 && !inked; ++x)
        for (int y = 630; y < 670 && !inked; ++y) inked = pixels::Near(At(x, y), {255, 255, 255}, 40);
    EXPECT_TRUE(inked) << "the text drawn too";
    Draw();
    EXPECT_EQ(renderer->textRenders(), 1u) << "unchanged text on the next frame";
}

TEST_P(RendererTest, WorldSpritesMirrorScaleScrollAndSortByOrder) {
    struct Case {
        const char* what;
        std::function<void(td::SpriteRenderer&)> setup;
        Rgb left, right;  // at x 400 and 680, y 960
    };
    // The sprite covers x 348 to 732, with the halves meeting at 540. At half scale it covers 444
    // to 636, so both sample points are empty. Moved by one unit it covers 540 to 924, so 400 is
    // empty and 680 falls in its red left half.
    const Case cases[] = {
        {"as drawn", [](td::SpriteRenderer&) {}, {255, 0, 0}, {0, 0, 255}},
        {"half turn about y mirrors", [](td::SpriteRenderer& s) { s.gameObject().localEulerAngles.y = 180; },
         {0, 0, 255}, {255, 0, 0}},
        {"negative x scale mirrors", [](td::SpriteRenderer& s) { s.gameObject().localScale.x = -1; },
         {0, 0, 255}, {255, 0, 0}},
        {"texture offset of a half wraps", [](td::SpriteRenderer& s) { s.textureOffset = {0.5f, 0}; },
         {0, 0, 255}, {255, 0, 0}},
        {"half scale leaves the edges empty", [](td::SpriteRenderer& s) { s.gameObject().localScale = {0.5f, 0.5f, 1}; },
         {0, 0, 0}, {0, 0, 0}},
        {"moved one unit right", [](td::SpriteRenderer& s) { s.gameObject().localPosition.x = 1; },
         {0, 0, 0}, {255, 0, 0}},
    };
    for (const Case& c : cases) {
        td::SpriteRenderer* sr = AddSprite("test/halves", {1, 1, 1, 1});
        c.setup(*sr);
        Draw();
        EXPECT_TRUE(pixels::Near(At(400, 960), c.left)) << c.what << " left: " << At(400, 960);
        EXPECT_TRUE(pixels::Near(At(680, 960), c.right)) << c.what << " right: " << At(680, 960);
        // Each case starts from an empty scene; a sprite left behind would cover the same sample
        // points.
        world.Destroy(&sr->gameObject());
        world.Frame(0);
    }

    // An eighth turn about z stands the square on a corner.
    td::SpriteRenderer* diamond = AddSprite("ui/square", kGreen);
    // Half the diagonal is 192 times the root of 2, about 271 pixels, so the top corner reaches y
    // 689 and 540, 700 is just inside. The point 360, 780 is 180 away on both axes, 360 in sum,
    // and so outside the turned square.
    diamond->gameObject().localEulerAngles.z = 45;
    Draw();
    EXPECT_TRUE(pixels::Near(At(540, 700), {0, 255, 0}, 40)) << "top corner: " << At(540, 700);
    EXPECT_TRUE(pixels::Near(At(360, 780), {0, 0, 0})) << "square's old corner: " << At(360, 780);
    world.Destroy(&diamond->gameObject());
    world.Frame(0);

    // The green sprite is created first, so drawing in creation order would leave the blue one on
    // top.
    td::SpriteRenderer* back = AddSprite("ui/square", kGreen);
    back->sortingOrder = 2;
    AddSprite("ui/square", kBlue);
    Draw();
    EXPECT_TRUE(pixels::Near(At(540, 960), {0, 255, 0})) << "higher sorting order drawn last";
}

TEST_P(RendererTest, TextsRenderIntoTexturesOnlyWhenTheyChange) {
    td::Text* text = AddGoldText({0, 0, 600, 100});
    td::GameObject* holder = &text->gameObject();

    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t renders;  // expected total after drawing
    };
    // The totals are cumulative and each step builds on the state left by the one before, so the
    // order matters. A language counts only when it changes the font: Russian keeps the Latin one,
    // Japanese and Korean each switch, and English stays on the Latin font that Korean fell back
    // to. Writing the field directly is noticed without SetText. Showing a hidden text renders it
    // again, so its texture is not kept while hidden.
    const Step steps[] = {
        {"first draw", [] {}, 1},
        {"unchanged", [] {}, 1},
        {"same text set again", [&] { text->SetText("Gold"); }, 1},
        {"new text", [&] { text->SetText("Gold 2"); }, 2},
        {"new colour", [&] { text->color = {1, 1, 0, 1}; }, 3},
        {"new size", [&] { text->fontSize = 48; }, 4},
        {"new alignment", [&] { text->alignment = "left"; }, 5},
        {"another language with the same font", [&] { ts.loc.SetLanguage("Russian"); }, 5},
        {"Japanese takes the CJK font", [&] { ts.loc.SetLanguage("Japanese"); }, 6},
        {"Korean face missing: back to Latin", [&] { ts.loc.SetLanguage("Korean"); }, 7},
        {"English, the same Latin font", [&] { ts.loc.SetLanguage("English"); }, 7},
        {"text field written directly", [&] { text->text = "Gold 3"; }, 8},
        {"hidden", [&] { holder->SetActive(false); }, 8},
        {"shown again", [&] { holder->SetActive(true); }, 9},
    };
    for (const Step& s : steps) {
        s.change();
        Draw();
        EXPECT_EQ(renderer->textRenders(), s.renders) << s.what;
    }
    bool inked = false;
    // The text is yellow and left-aligned from the earlier steps, so ink is looked for in the left
    // half of its 600 pixel wide rectangle.
    for (int x = 0; x < 300 && !inked; ++x)
        for (int y = 30; y < 70 && !inked; ++y) inked = pixels::Near(At(x, y), {255, 255, 0}, 40);
    EXPECT_TRUE(inked) << "left-aligned yellow text drawn near the left edge";
}

// Bool supplies false and true, and the lambda turns them into readable test name endings.
INSTANTIATE_TEST_SUITE_P(Targets, RendererTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Renderer" : "Surface"; });

TEST(RendererFonts, MissingLatinFontIsAnErrorNamingTheFile) {
    // This test does not use the fixture, so it starts and stops SDL_ttf itself. That way a
    // missing font, not an unstarted library, is what makes Create fail.
    ASSERT_EQ(TTF_Init(), 0);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sw = SDL_CreateSoftwareRenderer(s);
    td::RecordingLog log;
    std::string error;
    EXPECT_EQ(td::sdl::Renderer::Create(sw, "/nonexistent-assets", log, &error), nullptr);
    EXPECT_NE(error.find("DejaVuSans.ttf"), std::string::npos) << error;
    // Create returned null and took nothing over, so the SDL renderer and then the surface under
    // it are freed here.
    SDL_DestroyRenderer(sw);
    SDL_FreeSurface(s);
    TTF_Quit();
}

}  // namespace
