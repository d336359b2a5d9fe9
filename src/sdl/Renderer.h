#pragma once
// Draws a World into an SDL_Renderer: the camera's background, world sprites through the main
// camera, then the enabled canvases. The 1080 x 1920 canvas is fitted into the output,
// letterboxed, and everything is drawn at output resolution: texts are rasterised at their
// on-screen size, and on a software renderer sprites are kept pre-scaled and pre-tinted, so
// each frame is plain unscaled copies.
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
    // Fails with a message when the Latin font (assetsDir/fonts/DejaVuSans.ttf) cannot be opened.
    // TTF_Init must have run. cjkFont may name a missing file: Latin glyphs are used then.
    static std::unique_ptr<Renderer> Create(SDL_Renderer* renderer, const std::string& assetsDir,
                                            Log& log, std::string* error,
                                            const std::string& cjkFont = kCjkFont);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void Draw(World& world);

    // How many times a text was rendered into a texture (texts re-render only on change).
    uint64_t textRenders() const { return textRenders_; }

private:
    Renderer(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string cjkFont);

    struct TextEntry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t version = 0;
        std::string text, font;
        int size = 0, wrap = 0, align = 0;
        SDL_Color color{};
        bool seen = false;
    };
    struct FontKey {
        std::string file;
        int index = 0, size = 0;
        friend auto operator<=>(const FontKey&, const FontKey&) = default;
    };
    // A loaded sprite: its texture, and for software baking its pixels halved level by level.
    struct SpriteSource {
        SDL_Texture* texture = nullptr;
        std::vector<SDL_Surface*> levels;
    };
    struct BakeKey {
        const SpriteSource* source;
        int w, h;
        uint32_t rgba;
        int flip;
        friend bool operator<(const BakeKey& a, const BakeKey& b) {
            return std::tie(a.source, a.w, a.h, a.rgba, a.flip) < std::tie(b.source, b.w, b.h, b.rgba, b.flip);
        }
    };
    struct Baked {
        SDL_Texture* texture = nullptr;
        bool seen = false;
    };

    SDL_Rect ToOutput(float x, float y, float w, float h) const;
    void DrawSprites(World& world);
    void DrawCanvasTree(const GameObject& obj, const GameObject& canvasRoot);
    void DrawImage(const Image& image);
    void DrawText(const Text& text);
    // Draws a sprite tinted into dst (output pixels), optionally clipped to a fill from the
    // left, scrolled (wrapping), turned and mirrored.
    void DrawSprite(const std::string& path, Color tint, SDL_Rect dst, float fill, Vec2 offset,
                    double angle, SDL_RendererFlip flip);
    const SpriteSource* Sprite(const std::string& path);
    SDL_Texture* Bake(const SpriteSource& src, int w, int h, SDL_Color tint, int flip);
    TTF_Font* Font(int size, std::string* fontId);
    void DropUnseen();

    SDL_Renderer* r_;
    std::string assetsDir_, cjkFont_;
    Log& log_;
    bool software_ = false;
    Viewport view_;
    std::string language_;
    std::map<FontKey, TTF_Font*> fonts_;
    std::unordered_map<std::string, SpriteSource> sprites_;  // no texture: missing
    std::map<BakeKey, Baked> baked_;
    std::unordered_map<const Text*, TextEntry> texts_;
    SDL_Texture* placeholder_ = nullptr;
    uint64_t textRenders_ = 0;
};

}  // namespace sdl
}  // namespace td
