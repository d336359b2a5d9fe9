#pragma once
// Draws a World: the camera's background, world sprites through the main camera, then the
// enabled canvases. The 1080 x 1920 canvas is fitted into the output, letterboxed, and drawn
// at output resolution (texts are rasterised at their on-screen size).
//
// Two targets: an SDL_Renderer (a GPU-backed window), or a plain SDL_Surface (offscreen runs,
// screenshots, machines without acceleration). On a surface every frame is unscaled copies:
// sprites are kept pre-scaled, pre-tinted and pre-turned, and blended pixmaps are run-length
// encoded so transparent pixels cost nothing.
#include "engine/Math.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace td {
class World;
class GameObject;
class Image;
class Log;
class Text;
namespace sdl {
struct TtfApi;

// DejaVu Sans covers Latin and Cyrillic; Japanese and Korean need Noto Sans CJK.
inline constexpr const char* kLatinFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Where the canvas sits in an output of width x height (pixels or window points).
struct Viewport {
    float scale = 1, x = 0, y = 0;
    static Viewport Fit(float width, float height);
    Vec2 ToCanvas(Vec2 p) const { return {(p.x - x) / scale, (p.y - y) / scale}; }
};

class Renderer {
public:
    // Both fail with a message when the Latin font (assetsDir/fonts/DejaVuSans.ttf) cannot be
    // opened. TTF_Init (TtfLib()->Init) must have run. cjkFont may name a missing file: Latin glyphs are used then.
    static std::unique_ptr<Renderer> Create(SDL_Renderer* renderer, const std::string& assetsDir,
                                            Log& log, std::string* error,
                                            const std::string& cjkFont = kCjkFont);
    // Draws into target (32-bit pixels), which the caller owns; SetTarget replaces it.
    static std::unique_ptr<Renderer> Create(SDL_Surface* target, const std::string& assetsDir,
                                            Log& log, std::string* error,
                                            const std::string& cjkFont = kCjkFont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetTarget(SDL_Surface* target) { surface_ = target; }
    // Draws the frame; presenting it is the caller's (SDL_RenderPresent, SDL_UpdateWindowSurface).
    void Draw(World& world);

    // How many times a text was rendered into a pixmap (texts re-render only on change).
    uint64_t textRenders() const { return textRenders_; }

private:
    Renderer(SDL_Renderer* renderer, SDL_Surface* surface, std::string assetsDir, Log& log,
             std::string cjkFont);
    static std::unique_ptr<Renderer> Finish(std::unique_ptr<Renderer> r, std::string* error);

    // Pixels ready to copy: a texture on a renderer, a surface on a surface target.
    struct Pixmap {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;
        int w = 0, h = 0;
        explicit operator bool() const { return texture || surface; }
    };
    struct TextEntry {
        Pixmap pixmap;
        uint64_t version = 0;
        std::string text;
        int size = 0, wrap = 0, align = 0, face = 0;
        SDL_Color color{};
        bool rendered = false;  // also when rendering gave nothing (text SDL_ttf cannot draw)
        bool seen = false;
    };
    // face 0 is the Latin font; 1 + n is face n of the CJK collection.
    struct FontKey {
        int face = 0, size = 0;
        friend auto operator<=>(const FontKey&, const FontKey&) = default;
    };
    // A loaded sprite: a texture on a renderer; on a surface, its pixels at levels that halve
    // the size each (null until a draw needs one). An SVG rasterises each level it needs at
    // that size, which is far cheaper than its full size for the small sprites of a screen.
    struct SpriteSource {
        Pixmap pixmap;
        std::vector<SDL_Surface*> levels;
        std::vector<SDL_Point> sizes;  // of each level
        std::string svg;               // the file, when levels rasterise from it
        bool found = false;
    };
    struct BakeKey {
        const SpriteSource* source;
        int w, h;
        uint32_t rgba;
        int flip, tenthsOfDegree;
        friend bool operator<(const BakeKey& a, const BakeKey& b) {
            return std::tie(a.source, a.w, a.h, a.rgba, a.flip, a.tenthsOfDegree) <
                   std::tie(b.source, b.w, b.h, b.rgba, b.flip, b.tenthsOfDegree);
        }
    };
    struct Baked {
        Pixmap pixmap;
        int dx = 0, dy = 0;  // where a turned bake sits relative to the unturned rect
        bool seen = false;
    };

    // The two targets' primitives.
    Pixmap Upload(SDL_Surface* argb, bool blended);  // takes the surface
    void Release(Pixmap& p);
    void Clear(SDL_Color c);
    void Fill(SDL_Rect r, SDL_Color c);
    void Copy(const Pixmap& p, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color mod = {255, 255, 255, 255},
              double angle = 0, SDL_RendererFlip flip = SDL_FLIP_NONE);
    void OutputSize(int* w, int* h) const;

    SDL_Rect ToOutput(float x, float y, float w, float h) const;
    void DrawSprites(World& world);
    void DrawCanvasTree(const GameObject& obj, const GameObject& canvasRoot);
    void DrawImage(const Image& image);
    void DrawText(const Text& text);
    // A sprite tinted into dst (output pixels), optionally clipped to a fill from the left,
    // scrolled (wrapping), turned and mirrored.
    void DrawSprite(const std::string& path, Color tint, SDL_Rect dst, float fill, Vec2 offset,
                    double angle, SDL_RendererFlip flip);
    void DrawScene(World& world);
    // On a surface, when a draw first meets an SVG level it lacks or a text it never rendered:
    // every level the frame lacks rasterises on helper threads while the texts that changed
    // render here (a screen's first frame needs many of both, at a few tenths of a millisecond
    // each). Passes of the draw that only collect the levels, then only render the texts, do it;
    // frames that show nothing new pay nothing.
    void PrepareOnce();
    void Prepare(World& world);
    SpriteSource& Sprite(const std::string& path);
    static size_t LevelFor(const SpriteSource& src, int w, int h);
    // Level k of src, made on first use; null when it cannot be made.
    SDL_Surface* Level(SpriteSource& src, size_t k);
    const Baked* Bake(SpriteSource& src, int w, int h, SDL_Color tint, int flip, double angle);
    TTF_Font* Font(int size, int* face);
    TTF_Font* OpenLatin(int size);
    void DropUnseen();

    SDL_Renderer* r_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::string assetsDir_, cjkFont_;
    Log& log_;
    Viewport view_;
    std::string language_;
    const TtfApi* ttf_ = nullptr;
    struct {
        void* data = nullptr;
        size_t size = 0;
    } latinFont_;                    // the font file mapped, which its faces read from
    TTF_Font* spareFont_ = nullptr;  // opened to check the font, not yet given a size
    std::map<FontKey, TTF_Font*> fonts_;
    std::unordered_map<std::string, SpriteSource> sprites_;
    std::map<BakeKey, Baked> baked_;
    std::unordered_map<const Text*, TextEntry> texts_;
    Pixmap placeholder_;
    struct Wanted {
        SpriteSource* src;
        size_t k;
        friend auto operator<=>(const Wanted&, const Wanted&) = default;
    };
    enum class Pass { Draw, Sprites, Texts } pass_ = Pass::Draw;
    World* world_ = nullptr;  // during Draw
    bool prepared_ = false;   // this frame
    std::vector<Wanted> wanted_;
    uint64_t textRenders_ = 0;
};

}  // namespace sdl
}  // namespace td
