#pragma once
// Draws a World with an SDL_Renderer whose coordinates are canvas units (1080 x 1920): the
// camera's background, world sprites through the main camera, then the enabled canvases.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

namespace td {
class World;
class GameObject;
class Image;
class Log;
class Text;
class SpriteRenderer;
namespace sdl {

// DejaVu Sans covers Latin and Cyrillic; Japanese and Korean need Noto Sans CJK.
inline constexpr const char* kLatinFont = "fonts/DejaVuSans.ttf";
inline constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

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

    void DrawSprites(World& world);
    void DrawCanvasTree(const GameObject& obj, const GameObject& canvasRoot);
    void DrawImage(const Image& image);
    void DrawText(const Text& text, const std::string& language);
    void DrawTiled(SDL_Texture* tex, const SDL_FRect& dst, float offsetX, float offsetY,
                   double angle, SDL_RendererFlip flip);
    SDL_Texture* Sprite(const std::string& path);
    TTF_Font* Font(const std::string& language, int size, std::string* fontId);
    void DropUnseenTexts();

    SDL_Renderer* r_;
    std::string assetsDir_, cjkFont_;
    Log& log_;
    std::string language_;
    std::map<FontKey, TTF_Font*> fonts_;
    std::unordered_map<std::string, SDL_Texture*> sprites_;  // null: missing (placeholder drawn)
    std::unordered_map<const Text*, TextEntry> texts_;
    SDL_Texture* placeholder_ = nullptr;
    uint64_t textRenders_ = 0;
};

}  // namespace sdl
}  // namespace td
