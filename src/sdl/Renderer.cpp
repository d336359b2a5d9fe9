#include "sdl/Renderer.h"

#include "engine/Engine.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace td::sdl {

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

void Modulate(SDL_Texture* tex, Color c) {
    if (!tex) return;
    SDL_Color s = ToSdl(c);
    SDL_SetTextureColorMod(tex, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(tex, s.a);
}

float Frac(float v) { return v - std::floor(v); }

bool HalfTurnAboutY(float degrees) {
    float d = std::fmod(std::fabs(degrees), 360.0f);
    return std::fabs(d - 180.0f) < 90.0f;
}

// The object's scale composed through its parents, as its position is.
Vec2 LossyScale(const GameObject& obj) {
    Vec2 s{1, 1};
    for (const GameObject* o = &obj; o; o = o->parent()) {
        s.x *= o->localScale.x;
        s.y *= o->localScale.y;
    }
    return s;
}

const Canvas* OwnCanvas(const GameObject& obj) { return obj.GetComponent<Canvas>(); }

// A canvas draws only when it and every canvas above it are enabled.
bool CanvasVisible(const Canvas& c) {
    if (!c.enabled || !c.gameObject().activeInHierarchy()) return false;
    for (const GameObject* o = c.gameObject().parent(); o; o = o->parent())
        if (const Canvas* up = OwnCanvas(*o); up && !up->enabled) return false;
    return true;
}

bool NestedWithoutOwnSorting(const Canvas& c) {
    if (c.overrideSorting) return false;
    for (const GameObject* o = c.gameObject().parent(); o; o = o->parent())
        if (OwnCanvas(*o)) return true;
    return false;
}

SDL_Texture* MakePlaceholder(SDL_Renderer* r) {
    constexpr int n = 8;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    Uint32 magenta = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    Uint32 black = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[y * (s->pitch / 4) + x] = ((x / 2 + y / 2) % 2) ? black : magenta;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Create(SDL_Renderer* renderer, const std::string& assetsDir,
                                           Log& log, std::string* error, const std::string& cjkFont) {
    std::unique_ptr<Renderer> out(new Renderer(renderer, assetsDir, log, cjkFont));
    std::string latin = assetsDir + "/" + kLatinFont;
    TTF_Font* probe = TTF_OpenFont(latin.c_str(), 36);
    if (!probe) {
        if (error) *error = "cannot open the font " + latin + " (" + TTF_GetError() + ")";
        return nullptr;
    }
    out->fonts_[{latin, 0, 36}] = probe;
    out->placeholder_ = MakePlaceholder(renderer);
    return out;
}

Renderer::Renderer(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string cjkFont)
    : r_(renderer), assetsDir_(std::move(assetsDir)), cjkFont_(std::move(cjkFont)), log_(log) {}

Renderer::~Renderer() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    for (auto& [path, tex] : sprites_)
        if (tex) SDL_DestroyTexture(tex);
    for (auto& [text, entry] : texts_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (placeholder_) SDL_DestroyTexture(placeholder_);
}

void Renderer::Draw(World& world) {
    language_ = world.services().loc.Language();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);

    // Letterbox bars stay black; the canvas area takes the camera's background.
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    Color bg{0, 0, 0, 1};
    if (Camera* cam = world.mainCamera()) bg = cam->background;
    SDL_Color b = ToSdl(bg);
    SDL_SetRenderDrawColor(r_, b.r, b.g, b.b, 255);
    SDL_FRect all{0, 0, kCanvasWidth, kCanvasHeight};
    SDL_RenderFillRectF(r_, &all);

    DrawSprites(world);

    for (Canvas* c : world.SortedCanvases()) {
        if (!CanvasVisible(*c) || NestedWithoutOwnSorting(*c)) continue;
        DrawCanvasTree(c->gameObject(), c->gameObject());
    }
    DropUnseenTexts();
}

void Renderer::DrawSprites(World& world) {
    Camera* cam = world.mainCamera();
    if (!cam) return;
    std::vector<SpriteRenderer*> sprites = world.FindAll<SpriteRenderer>();
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* sr : sprites) {
        if (!sr->enabled || sr->sprite.empty() || sr->color.a <= 0) continue;
        const GameObject& obj = sr->gameObject();
        Vec2 scale = LossyScale(obj);
        float grow = 1;
        if (const Animator* an = obj.GetComponent<Animator>()) grow += 0.15f * std::clamp(an->pulse, 0.0f, 1.0f);
        Vec3 pos = obj.position();
        Vec3 corner = pos + Vec3{sr->size.x * std::fabs(scale.x) * grow / 2, sr->size.y * std::fabs(scale.y) * grow / 2, 0};
        Vec2 c = cam->WorldToScreenPoint(pos);
        Vec2 e = cam->WorldToScreenPoint(corner);
        float w = 2 * std::fabs(e.x - c.x), h = 2 * std::fabs(e.y - c.y);
        if (w <= 0 || h <= 0) continue;

        bool mirrorX = (scale.x < 0) != HalfTurnAboutY(obj.localEulerAngles.y);
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
        SDL_Texture* tex = Sprite(sr->sprite);
        Modulate(tex, tex == placeholder_ ? Color{} : sr->color);
        SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
        DrawTiled(tex, dst, sr->textureOffset.x, sr->textureOffset.y, -obj.localEulerAngles.z,
                  static_cast<SDL_RendererFlip>(flip));
    }
}

void Renderer::DrawTiled(SDL_Texture* tex, const SDL_FRect& dst, float offsetX, float offsetY,
                         double angle, SDL_RendererFlip flip) {
    if (!tex) return;
    float fx = Frac(offsetX), fy = Frac(-offsetY);
    if (fx == 0 && fy == 0) {
        SDL_RenderCopyExF(r_, tex, nullptr, &dst, angle, nullptr, flip);
        return;
    }
    // A scrolled texture wraps: up to four pieces, each a part of the texture.
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    int sx = static_cast<int>(fx * tw), sy = static_cast<int>(fy * th);
    struct Span { int src, len; float at, size; };
    auto spans = [](int shift, int full, float size, Span out[2]) {
        float first = size * static_cast<float>(full - shift) / static_cast<float>(full);
        out[0] = {shift, full - shift, 0, first};
        out[1] = {0, shift, first, size - first};
    };
    Span xs[2], ys[2];
    spans(sx, tw, dst.w, xs);
    spans(sy, th, dst.h, ys);
    for (const Span& x : xs) {
        if (x.len <= 0) continue;
        for (const Span& y : ys) {
            if (y.len <= 0) continue;
            SDL_Rect src{x.src, y.src, x.len, y.len};
            float px = (flip & SDL_FLIP_HORIZONTAL) ? dst.w - x.at - x.size : x.at;
            float py = (flip & SDL_FLIP_VERTICAL) ? dst.h - y.at - y.size : y.at;
            SDL_FRect d{dst.x + px, dst.y + py, x.size, y.size};
            SDL_RenderCopyExF(r_, tex, &src, &d, 0, nullptr, flip);
        }
    }
}

void Renderer::DrawCanvasTree(const GameObject& obj, const GameObject& canvasRoot) {
    if (obj.destroyed() || !obj.activeSelf()) return;
    if (&obj != &canvasRoot) {
        if (const Canvas* nested = OwnCanvas(obj); nested && (nested->overrideSorting || !nested->enabled)) return;
    }
    for (const auto& comp : obj.components()) {
        if (!comp->enabled) continue;
        if (auto* image = dynamic_cast<const Image*>(comp.get())) DrawImage(*image);
        else if (auto* text = dynamic_cast<const Text*>(comp.get())) DrawText(*text, language_);
    }
    for (const GameObject* child : obj.children()) DrawCanvasTree(*child, canvasRoot);
}

void Renderer::DrawImage(const Image& image) {
    const RectTransform* rt = image.gameObject().GetComponent<RectTransform>();
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (!rt || fill <= 0 || image.color.a <= 0) return;
    Rect r = rt->ScreenRect();
    SDL_FRect dst{r.x, r.y, r.w * fill, r.h};
    if (image.sprite.empty()) {
        SDL_Color c = ToSdl(image.color);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(r_, &dst);
        return;
    }
    SDL_Texture* tex = Sprite(image.sprite);
    if (!tex) return;
    Modulate(tex, tex == placeholder_ ? Color{} : image.color);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    SDL_Rect src{0, 0, std::max(1, static_cast<int>(std::lround(tw * fill))), th};
    SDL_RenderCopyF(r_, tex, &src, &dst);
}

void Renderer::DrawText(const Text& text, const std::string& language) {
    const RectTransform* rt = text.gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    TextEntry& e = texts_[&text];
    e.seen = true;
    if (text.text.empty() || text.color.a <= 0) return;

    Rect r = rt->ScreenRect();
    int size = std::max(1, static_cast<int>(std::lround(text.fontSize)));
    int wrap = std::max(0, static_cast<int>(std::lround(r.w)));
    int align = text.alignment == "left" ? TTF_WRAPPED_ALIGN_LEFT
              : text.alignment == "right" ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
    SDL_Color color = ToSdl(text.color);
    std::string fontId;
    TTF_Font* font = Font(language, size, &fontId);
    if (!font) return;

    bool stale = !e.texture || e.version != text.version() || e.size != size || e.wrap != wrap ||
                 e.align != align || e.font != fontId || e.text != text.text ||
                 std::memcmp(&e.color, &color, sizeof color) != 0;
    if (stale) {
        if (e.texture) SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
        TTF_SetFontWrappedAlign(font, align);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.text.c_str(), color, static_cast<Uint32>(wrap));
        ++textRenders_;
        if (s) {
            e.texture = SDL_CreateTextureFromSurface(r_, s);
            e.w = s->w;
            e.h = s->h;
            SDL_FreeSurface(s);
        }
        e.version = text.version();
        e.text = text.text;
        e.size = size;
        e.wrap = wrap;
        e.align = align;
        e.font = fontId;
        e.color = color;
    }
    if (!e.texture) return;
    float x = r.x;
    if (align == TTF_WRAPPED_ALIGN_CENTER) x = r.x + (r.w - e.w) / 2;
    else if (align == TTF_WRAPPED_ALIGN_RIGHT) x = r.x + r.w - e.w;
    SDL_FRect dst{x, r.y + (r.h - e.h) / 2, static_cast<float>(e.w), static_cast<float>(e.h)};
    SDL_RenderCopyF(r_, e.texture, nullptr, &dst);
}

void Renderer::DropUnseenTexts() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!it->second.seen) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

SDL_Texture* Renderer::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second ? it->second : placeholder_;
    SDL_Texture* tex = nullptr;
    for (const char* ext : {".svg", ".png"}) {
        std::string file = assetsDir_ + "/sprites/" + path + ext;
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            tex = SDL_CreateTextureFromSurface(r_, s);
            SDL_FreeSurface(s);
            break;
        }
    }
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    else log_.Write("missing sprite: " + path);
    sprites_[path] = tex;
    return tex ? tex : placeholder_;
}

TTF_Font* Renderer::Font(const std::string& language, int size, std::string* fontId) {
    FontKey key{assetsDir_ + "/" + kLatinFont, 0, size};
    if (language == "Japanese" || language == "Korean") {
        FontKey cjk{cjkFont_, language == "Korean" ? 1 : 0, size};
        auto it = fonts_.find(cjk);
        if (it == fonts_.end()) {
            TTF_Font* f = std::filesystem::exists(cjkFont_)
                              ? TTF_OpenFontIndex(cjkFont_.c_str(), size, cjk.index) : nullptr;
            it = fonts_.emplace(cjk, f).first;
        }
        if (it->second) key = cjk;
    }
    *fontId = key.file + "#" + static_cast<char>('0' + key.index);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) it = fonts_.emplace(key, TTF_OpenFont(key.file.c_str(), size)).first;
    return it->second;
}

}  // namespace td::sdl
