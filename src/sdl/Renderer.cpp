#include "sdl/Renderer.h"

#include "engine/Engine.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

namespace td::sdl {

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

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

// Every renderer of the process logs a missing path once.
std::set<std::string>& LoggedMissing() {
    static std::set<std::string> paths;
    return paths;
}

SDL_Texture* MakePlaceholder(SDL_Renderer* r) {
    constexpr int n = 8;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[y * (s->pitch / 4) + x] = ((x / 2 + y / 2) % 2) ? 0xff000000u : 0xffff00ffu;
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// Half the size, each pixel the alpha-weighted mean of up to four (ARGB8888, straight alpha).
SDL_Surface* Halve(SDL_Surface* src) {
    int w = std::max(1, src->w / 2), h = std::max(1, src->h / 2);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) {
        Uint32* dst = Row(out, y);
        const Uint32* rows[2] = {Row(src, std::min(2 * y, src->h - 1)), Row(src, std::min(2 * y + 1, src->h - 1))};
        for (int x = 0; x < w; ++x) {
            Uint32 sa = 0, sr = 0, sg = 0, sb = 0;
            for (const Uint32* row : rows)
                for (int dx = 0; dx < 2; ++dx) {
                    Uint32 p = row[std::min(2 * x + dx, src->w - 1)];
                    Uint32 a = p >> 24;
                    sa += a;
                    sr += a * ((p >> 16) & 0xff);
                    sg += a * ((p >> 8) & 0xff);
                    sb += a * (p & 0xff);
                }
            dst[x] = sa == 0 ? 0 : ((sa / 4) << 24) | ((sr / sa) << 16) | ((sg / sa) << 8) | (sb / sa);
        }
    }
    return out;
}

}  // namespace

Viewport Viewport::Fit(float width, float height) {
    Viewport v;
    v.scale = std::min(width / kCanvasWidth, height / kCanvasHeight);
    if (v.scale <= 0) v.scale = 1;
    v.x = (width - kCanvasWidth * v.scale) / 2;
    v.y = (height - kCanvasHeight * v.scale) / 2;
    return v;
}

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
    SDL_RendererInfo info{};
    out->software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    return out;
}

Renderer::Renderer(SDL_Renderer* renderer, std::string assetsDir, Log& log, std::string cjkFont)
    : r_(renderer), assetsDir_(std::move(assetsDir)), cjkFont_(std::move(cjkFont)), log_(log) {}

Renderer::~Renderer() {
    for (auto& [key, font] : fonts_)
        if (font) TTF_CloseFont(font);
    for (auto& [path, src] : sprites_) {
        if (src.texture) SDL_DestroyTexture(src.texture);
        for (SDL_Surface* s : src.levels) SDL_FreeSurface(s);
    }
    for (auto& [key, b] : baked_)
        if (b.texture) SDL_DestroyTexture(b.texture);
    for (auto& [text, entry] : texts_)
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    if (placeholder_) SDL_DestroyTexture(placeholder_);
}

SDL_Rect Renderer::ToOutput(float x, float y, float w, float h) const {
    // Edges are rounded, not sizes, so rects that touch on the canvas touch on screen.
    int x0 = static_cast<int>(std::lround(view_.x + x * view_.scale));
    int y0 = static_cast<int>(std::lround(view_.y + y * view_.scale));
    int x1 = static_cast<int>(std::lround(view_.x + (x + w) * view_.scale));
    int y1 = static_cast<int>(std::lround(view_.y + (y + h) * view_.scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::Draw(World& world) {
    language_ = world.services().loc.Language();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(r_, &ow, &oh);
    view_ = Viewport::Fit(static_cast<float>(ow), static_cast<float>(oh));

    // One pass paints the camera's background; the letterbox bars, if any, are then blacked.
    Color bg{0, 0, 0, 1};
    if (Camera* cam = world.mainCamera()) bg = cam->background;
    SDL_Color b = ToSdl(bg);
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, b.r, b.g, b.b, 255);
    SDL_RenderClear(r_);
    SDL_Rect all = ToOutput(0, 0, kCanvasWidth, kCanvasHeight);
    SDL_Rect bars[4] = {{0, 0, ow, all.y}, {0, all.y + all.h, ow, oh - all.y - all.h},
                        {0, 0, all.x, oh}, {all.x + all.w, 0, ow - all.x - all.w, oh}};
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(r_, &bar);

    DrawSprites(world);

    for (Canvas* c : world.SortedCanvases()) {
        if (!CanvasVisible(*c) || NestedWithoutOwnSorting(*c)) continue;
        DrawCanvasTree(c->gameObject(), c->gameObject());
    }
    DropUnseen();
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
        bool mirrorX = (scale.x < 0) != HalfTurnAboutY(obj.localEulerAngles.y);
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
        DrawSprite(sr->sprite, sr->color, ToOutput(c.x - w / 2, c.y - h / 2, w, h), 1, sr->textureOffset,
                   -obj.localEulerAngles.z, static_cast<SDL_RendererFlip>(flip));
    }
}

void Renderer::DrawSprite(const std::string& path, Color tint, SDL_Rect dst, float fill, Vec2 offset,
                          double angle, SDL_RendererFlip flip) {
    if (dst.w <= 0 || dst.h <= 0) return;
    const SpriteSource* src = Sprite(path);
    if (!src->texture) {
        if (placeholder_) SDL_RenderCopy(r_, placeholder_, nullptr, &dst);
        return;
    }
    SDL_Color c = ToSdl(tint);
    SDL_Texture* tex = src->texture;
    if (software_ && !src->levels.empty()) {
        // Baked at the drawn size with tint and mirroring: the frame copies it unscaled.
        if (SDL_Texture* baked = Bake(*src, dst.w, dst.h, c, flip)) {
            tex = baked;
            flip = SDL_FLIP_NONE;
            c = {255, 255, 255, 255};
        }
    }
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);

    float fx = Frac(offset.x), fy = Frac(-offset.y);
    if (fx == 0 && fy == 0) {
        SDL_Rect s{0, 0, tw, th};
        SDL_Rect d = dst;
        if (fill < 1) {
            s.w = static_cast<int>(std::lround(tw * fill));
            d.w = static_cast<int>(std::lround(dst.w * fill));
            if (s.w <= 0 || d.w <= 0) return;
        }
        if (angle == 0 && flip == SDL_FLIP_NONE) SDL_RenderCopy(r_, tex, &s, &d);
        else SDL_RenderCopyEx(r_, tex, &s, &d, angle, nullptr, flip);
        return;
    }
    // A scrolled texture wraps: up to four pieces, each a part of the texture.
    struct Span { int src, len, at, size; };
    auto spans = [](float shiftFrac, int full, int size, Span out[2]) {
        int shift = static_cast<int>(shiftFrac * static_cast<float>(full));
        int first = static_cast<int>(std::lround(static_cast<double>(size) * (full - shift) / full));
        out[0] = {shift, full - shift, 0, first};
        out[1] = {0, shift, first, size - first};
    };
    Span xs[2], ys[2];
    spans(fx, tw, dst.w, xs);
    spans(fy, th, dst.h, ys);
    for (const Span& x : xs) {
        if (x.len <= 0 || x.size <= 0) continue;
        for (const Span& y : ys) {
            if (y.len <= 0 || y.size <= 0) continue;
            SDL_Rect s{x.src, y.src, x.len, y.len};
            int px = (flip & SDL_FLIP_HORIZONTAL) ? dst.w - x.at - x.size : x.at;
            int py = (flip & SDL_FLIP_VERTICAL) ? dst.h - y.at - y.size : y.at;
            SDL_Rect d{dst.x + px, dst.y + py, x.size, y.size};
            SDL_RenderCopyEx(r_, tex, &s, &d, 0, nullptr, flip);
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
        else if (auto* text = dynamic_cast<const Text*>(comp.get())) DrawText(*text);
    }
    for (const GameObject* child : obj.children()) DrawCanvasTree(*child, canvasRoot);
}

void Renderer::DrawImage(const Image& image) {
    const RectTransform* rt = image.gameObject().GetComponent<RectTransform>();
    float fill = std::clamp(image.fillAmount, 0.0f, 1.0f);
    if (!rt || fill <= 0 || image.color.a <= 0) return;
    Rect r = rt->ScreenRect();
    if (!image.sprite.empty()) {
        DrawSprite(image.sprite, image.color, ToOutput(r.x, r.y, r.w, r.h), fill, {}, 0, SDL_FLIP_NONE);
        return;
    }
    SDL_Rect dst = ToOutput(r.x, r.y, r.w * fill, r.h);
    SDL_Color c = ToSdl(image.color);
    SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r_, &dst);
}

void Renderer::DrawText(const Text& text) {
    const RectTransform* rt = text.gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    TextEntry& e = texts_[&text];
    e.seen = true;
    if (text.text.empty() || text.color.a <= 0) return;

    Rect canvasRect = rt->ScreenRect();
    SDL_Rect r = ToOutput(canvasRect.x, canvasRect.y, canvasRect.w, canvasRect.h);
    int size = std::max(1, static_cast<int>(std::lround(text.fontSize * view_.scale)));
    int wrap = std::max(0, r.w);
    int align = text.alignment == "left" ? TTF_WRAPPED_ALIGN_LEFT
              : text.alignment == "right" ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
    SDL_Color color = ToSdl(text.color);
    std::string fontId;
    TTF_Font* font = Font(size, &fontId);
    if (!font) return;

    // The text field is compared too: code may write it without SetText.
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
            if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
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
    int x = r.x;
    if (align == TTF_WRAPPED_ALIGN_CENTER) x = r.x + (r.w - e.w) / 2;
    else if (align == TTF_WRAPPED_ALIGN_RIGHT) x = r.x + r.w - e.w;
    SDL_Rect dst{x, r.y + (r.h - e.h) / 2, e.w, e.h};
    SDL_RenderCopy(r_, e.texture, nullptr, &dst);
}

void Renderer::DropUnseen() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (!it->second.seen) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
    for (auto it = baked_.begin(); it != baked_.end();) {
        if (!it->second.seen) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = baked_.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}

const Renderer::SpriteSource* Renderer::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return &it->second;
    SpriteSource src;
    for (const char* ext : {".svg", ".png"}) {
        std::string file = assetsDir_ + "/sprites/" + path + ext;
        SDL_Surface* loaded = IMG_Load(file.c_str());
        if (!loaded) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) continue;
        src.texture = SDL_CreateTextureFromSurface(r_, argb);
        if (src.texture) SDL_SetTextureBlendMode(src.texture, SDL_BLENDMODE_BLEND);
        if (software_) {
            src.levels.push_back(argb);
            while (src.levels.back()->w > 8 && src.levels.back()->h > 8) {
                SDL_Surface* half = Halve(src.levels.back());
                if (!half) break;
                src.levels.push_back(half);
            }
        } else {
            SDL_FreeSurface(argb);
        }
        break;
    }
    if (!src.texture && LoggedMissing().insert(path).second) log_.Write("missing sprite: " + path);
    return &sprites_.emplace(path, std::move(src)).first->second;
}

SDL_Texture* Renderer::Bake(const SpriteSource& src, int w, int h, SDL_Color tint, int flip) {
    uint32_t rgba = (uint32_t(tint.r) << 24) | (uint32_t(tint.g) << 16) | (uint32_t(tint.b) << 8) | tint.a;
    auto [it, fresh] = baked_.try_emplace(BakeKey{&src, w, h, rgba, flip});
    it->second.seen = true;
    if (!fresh) return it->second.texture;

    // The smallest level still at least as large, so the stretch never shrinks by more than half.
    SDL_Surface* level = src.levels.front();
    for (SDL_Surface* l : src.levels)
        if (l->w >= w && l->h >= h) level = l;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    if (SDL_SoftStretchLinear(level, nullptr, out, nullptr) != 0) {
        SDL_SetSurfaceBlendMode(level, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(level, nullptr, out, nullptr);
    }
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        Uint32* row = Row(out, y);
        for (int x = 0; x < w; ++x) {
            Uint32 p = row[x];
            Uint32 a = (p >> 24) * tint.a / 255, r = ((p >> 16) & 0xff) * tint.r / 255;
            Uint32 g = ((p >> 8) & 0xff) * tint.g / 255, b = (p & 0xff) * tint.b / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            opaque = opaque && a == 255;
        }
        if (flip & SDL_FLIP_HORIZONTAL) std::reverse(row, row + w);
    }
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y) std::swap_ranges(Row(out, y), Row(out, y) + w, Row(out, h - 1 - y));
    it->second.texture = SDL_CreateTextureFromSurface(r_, out);
    SDL_FreeSurface(out);
    // Fully opaque pixels copy without blending, which a software renderer does far faster.
    if (it->second.texture)
        SDL_SetTextureBlendMode(it->second.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return it->second.texture;
}

TTF_Font* Renderer::Font(int size, std::string* fontId) {
    FontKey key{assetsDir_ + "/" + kLatinFont, 0, size};
    if (language_ == "Japanese" || language_ == "Korean") {
        FontKey cjk{cjkFont_, language_ == "Korean" ? 1 : 0, size};
        auto it = fonts_.find(cjk);
        if (it == fonts_.end()) {
            std::error_code ec;
            TTF_Font* f = std::filesystem::exists(cjkFont_, ec)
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
