/*
 * Draws the world's sprites and canvases to either an SDL renderer, using textures, or a plain
 * surface, in software. Draw fits the canvas to the output, paints the background and walks the
 * scene; results are cached by sprite path, by baked picture and by text component. In software
 * the same walk may run two extra times within a frame: once to collect the SVG pictures still to
 * be rasterised and once to render texts while helper threads rasterise. What a frame left unseen
 * among baked pictures and texts is dropped at its end.
 */
#include "sdl/Renderer.h"

#include "engine/Engine.h"

#include "sdl/LateLibs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace td::sdl {

namespace {

// Out-of-range values are clamped before the cast, which could not hold them. 0.5 gives 127.5,
// rounded to 128.
Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

// The result is in 0 to 1 for negative input too: -0.25 gives 0.75, so a scroll to either side
// wraps the same way.
float Frac(float v) { return v - std::floor(v); }

// True when the turn shows the back, strictly between 90 and 270 degrees: 180 and -180 do, while
// 90 and 270 do not.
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
    // activeInHierarchy covers inactive parents; the loop is for parents that are active but carry
    // a disabled canvas.
    if (!c.enabled || !c.gameObject().activeInHierarchy()) return false;
    for (const GameObject* o = c.gameObject().parent(); o; o = o->parent())
        if (const Canvas* up = OwnCanvas(*o); up && !up->enabled) return false;
    return true;
}

// Such a canvas is painted by the tree walk of the canvas above it, so DrawScene skips it;
// otherwise it would be drawn twice.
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

// Squares of 2 x 2 pixels in magenta and black: x 0 and 1 of the top row are magenta, x 2 and 3
// black.
SDL_Surface* MakePlaceholder() {
    constexpr int n = 8;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) px[y * (s->pitch / 4) + x] = ((x / 2 + y / 2) % 2) ? 0xff000000u : 0xffff00ffu;
    return s;
}

// The pitch is in bytes and may be larger than the width times four, so rows are stepped in bytes
// before the cast.
Uint32* Row(SDL_Surface* s, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch); }

// Half the size, each pixel the alpha-weighted mean of up to four (ARGB8888, straight alpha).
SDL_Surface* Halve(SDL_Surface* src) {
    int w = std::max(1, src->w / 2), h = std::max(1, src->h / 2);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int y = 0; y < h; ++y) {
        Uint32* dst = Row(out, y);
        // The clamps matter for a side of one pixel, where the same row or column is then read
        // twice.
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
            // One opaque red pixel among three clear ones gives alpha 255 / 4 = 63 and still full
            // red, so edges do not darken. Four clear pixels have no colour to average, and the
            // test avoids dividing by zero.
            dst[x] = sa == 0 ? 0 : ((sa / 4) << 24) | ((sr / sa) << 16) | ((sg / sa) << 8) | (sb / sa);
        }
    }
    return out;
}

// The size an SVG's root element states (width and height, plain or in px), which is the size
// it rasterises to at scale 1; false when it states none that reads that simply.
bool SvgSize(std::string_view svg, SDL_Point* size) {
    size_t open = svg.find("<svg");
    size_t close = open == std::string_view::npos ? open : svg.find('>', open);
    if (close == std::string_view::npos) return false;
    std::string_view tag = svg.substr(open, close - open);
    auto attribute = [&](std::string_view name, int* out) {
        for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
            // Reading the character before the match stays in range, since the tag begins with the
            // text <svg and no attribute name can match at its first character.
            if (!std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;  // stroke-width
            std::string_view rest = tag.substr(at + name.size());
            if (rest.size() < 2 || rest[0] != '=' || (rest[1] != '"' && rest[1] != '\'')) return false;
            size_t end = rest.find(rest[1], 2);
            if (end == std::string_view::npos) return false;
            std::string_view value = rest.substr(2, end - 2);
            if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
            // The whole value must be a positive integer: 120 and 120px read as 120, while 12.5
            // and 100% are refused and Sprite then loads the file at the library's own size.
            auto [stop, ec] = std::from_chars(value.data(), value.data() + value.size(), *out);
            return ec == std::errc{} && stop == value.data() + value.size() && *out > 0;
        }
        return false;
    };
    return attribute("width", &size->x) && attribute("height", &size->y);
}

// Each level halves the one before, down to 8 pixels, as Halve makes them.
std::vector<SDL_Point> LevelSizes(SDL_Point full) {
    // A 100 x 60 picture gives 100 x 60, 50 x 30, 25 x 15 and 12 x 7; it stops there because one
    // side is no longer above 8. The full size comes first, so the list is not empty.
    std::vector<SDL_Point> sizes{full};
    while (sizes.back().x > 8 && sizes.back().y > 8)
        sizes.push_back({std::max(1, sizes.back().x / 2), std::max(1, sizes.back().y / 2)});
    return sizes;
}

// An SVG's picture at size in 32-bit ARGB, null when it does not rasterise. Any thread may call it.
SDL_Surface* RasteriseSvg(const std::string& svg, SDL_Point size) {
    const ImageApi* image = ImageLib();
    if (!image) return nullptr;
    // The size fits an int because Sprite keeps an SVG's text just when it is below
    // SDL_MAX_SINT32.
    SDL_Surface* raster =
        image->LoadSizedSVG_RW(SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size())), size.x, size.y);
    if (!raster) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raster, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raster);
    return argb;
}

// Turns an image clockwise by degrees about its centre (nearest pixel) into its bounding box.
SDL_Surface* Turn(SDL_Surface* src, double degrees, int* dx, int* dy) {
    double rad = degrees * 3.14159265358979323846 / 180.0, c = std::cos(rad), s = std::sin(rad);
    int w = src->w, h = src->h;
    // The box of a 10 x 10 picture at 45 degrees needs 14.14 pixels, so it gets 15, and the offset
    // to its corner becomes (10 - 15) / 2 = -2.
    int W = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s)));
    int H = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c)));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    for (int Y = 0; Y < H; ++Y) {
        Uint32* row = Row(out, Y);
        double oy = Y + 0.5 - H / 2.0;
        for (int X = 0; X < W; ++X) {
            double ox = X + 0.5 - W / 2.0;
            // Goes backwards, from a pixel of the result to the source pixel under it, so the
            // result has no holes. Pixels that fall outside the source stay clear.
            int sx = static_cast<int>(std::floor(ox * c + oy * s + w / 2.0));
            int sy = static_cast<int>(std::floor(-ox * s + oy * c + h / 2.0));
            row[X] = (sx >= 0 && sy >= 0 && sx < w && sy < h) ? Row(src, sy)[sx] : 0;
        }
    }
    *dx = (w - W) / 2;
    *dy = (h - H) / 2;
    return out;
}

// Paints a rect of a 32-bit surface with one pixel value. SDL_FillRect runs about ten times
// slower than the C library's wide fill here, and the background clear is a whole frame.
void PaintRect(SDL_Surface* s, SDL_Rect r, Uint32 pixel) {
    SDL_Rect bounds{0, 0, s->w, s->h}, clip;
    // The rows are written directly, without SDL's own clipping, so the rect has to be cut to the
    // surface first.
    if (!SDL_IntersectRect(&r, &bounds, &clip)) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        Uint32* row = Row(s, y) + clip.x;
        if constexpr (sizeof(wchar_t) == sizeof(Uint32))
            std::wmemset(reinterpret_cast<wchar_t*>(row), static_cast<wchar_t>(pixel), static_cast<size_t>(clip.w));
        else
            std::fill_n(row, clip.w, pixel);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Blends a colour over a rect of a 32-bit surface with 8-bit channels.
void BlendFill(SDL_Surface* s, SDL_Rect r, SDL_Color c) {
    SDL_Rect bounds{0, 0, s->w, s->h}, clip;
    if (!SDL_IntersectRect(&r, &bounds, &clip)) return;
    const SDL_PixelFormat* f = s->format;
    const Uint32 a = c.a, ia = 255 - a;
    const Uint32 cr = c.r * a, cg = c.g * a, cb = c.b * a;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        Uint32* row = Row(s, y);
        for (int x = clip.x; x < clip.x + clip.w; ++x) {
            Uint32 p = row[x];
            // White at alpha 128 over black gives (255 * 128 + 127) / 255 = 128; adding 127 rounds
            // to the nearest value. The shifts come from the surface's format, so the channel
            // order may vary, and the target keeps its own alpha.
            Uint32 r8 = ((p >> f->Rshift) & 0xff) * ia + cr, g8 = ((p >> f->Gshift) & 0xff) * ia + cg;
            Uint32 b8 = ((p >> f->Bshift) & 0xff) * ia + cb;
            row[x] = (p & f->Amask) | (((r8 + 127) / 255) << f->Rshift) | (((g8 + 127) / 255) << f->Gshift) |
                     (((b8 + 127) / 255) << f->Bshift);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace

Viewport Viewport::Fit(float width, float height) {
    Viewport v;
    // A 1080 x 1080 output gets the scale min(1, 0.5625) = 0.5625. The canvas is then 607.5 wide
    // and starts at x = 236.25, with bars left and right.
    v.scale = std::min(width / kCanvasWidth, height / kCanvasHeight);
    // A minimized window can have no size; a scale of 1 keeps later conversions from dividing by
    // zero.
    if (v.scale <= 0) v.scale = 1;
    v.x = (width - kCanvasWidth * v.scale) / 2;
    v.y = (height - kCanvasHeight * v.scale) / 2;
    return v;
}

// For drawing with textures. This and the surface overload set exactly one of r_ and surface_, and
// that choice selects the path in the drawing primitives.
std::unique_ptr<Renderer> Renderer::Create(SDL_Renderer* renderer, const std::string& assetsDir,
                                           Log& log, std::string* error, const std::string& cjkFont) {
    return Finish(std::unique_ptr<Renderer>(new Renderer(renderer, nullptr, assetsDir, log, cjkFont)), error);
}

std::unique_ptr<Renderer> Renderer::Create(SDL_Surface* target, const std::string& assetsDir,
                                           Log& log, std::string* error, const std::string& cjkFont) {
    return Finish(std::unique_ptr<Renderer>(new Renderer(nullptr, target, assetsDir, log, cjkFont)), error);
}

// Completes a renderer that the constructor left without fonts. On failure null is returned, and
// out, taken by value, releases whatever was already opened.
std::unique_ptr<Renderer> Renderer::Finish(std::unique_ptr<Renderer> out, std::string* error) {
    std::string latin = out->assetsDir_ + "/" + kLatinFont;
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot open the font " + latin + " (" + why + ")";
        return nullptr;
    };
    std::string why;
    if (!(out->ttf_ = TtfLib(&why))) return fail(why);
    // Every size reads the file mapped once: a face opened from the file reads it in small
    // pieces, a seek and a read each, and a copy would read all of it.
    int fd = open(latin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    void* mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= SDL_MAX_SINT32)
        mapped = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // Kept at once because close may change errno. The mapping itself stays valid after the
    // descriptor is closed.
    int mapError = errno;
    close(fd);
    if (mapped == MAP_FAILED) return fail(st.st_size > 0 ? std::strerror(mapError) : "not a font file");
    out->latinFont_ = {mapped, static_cast<size_t>(st.st_size)};
    // Opening one face proves the file is a usable font. The face is not wasted: Font hands it to
    // the first size that is asked for.
    if (!(out->spareFont_ = out->OpenLatin(36))) return fail(SDL_GetError());
    // Not required: if it cannot be made, placeholder_ stays empty and Copy draws nothing for it.
    if (SDL_Surface* checks = MakePlaceholder()) {
        out->placeholder_ = out->Upload(checks, false);
        if (out->placeholder_.texture) SDL_SetTextureScaleMode(out->placeholder_.texture, SDL_ScaleModeNearest);
    }
    return out;
}

TTF_Font* Renderer::OpenLatin(int size) {
    // The face goes on reading from the mapping, so latinFont_ must stay mapped until the font is
    // closed.
    return ttf_->OpenFontRW(SDL_RWFromConstMem(latinFont_.data, static_cast<int>(latinFont_.size)), 1, size);
}

Renderer::Renderer(SDL_Renderer* renderer, SDL_Surface* surface, std::string assetsDir, Log& log,
                   std::string cjkFont)
    : r_(renderer), surface_(surface), assetsDir_(std::move(assetsDir)), cjkFont_(std::move(cjkFont)), log_(log) {}

Renderer::~Renderer() {
    // Fonts are closed before munmap, since the Latin faces still read the mapped file.
    for (auto& [key, font] : fonts_)
        if (font) ttf_->CloseFont(font);
    if (spareFont_) ttf_->CloseFont(spareFont_);
    if (latinFont_.data) munmap(latinFont_.data, latinFont_.size);
    for (auto& [path, src] : sprites_) {
        Release(src.pixmap);
        for (SDL_Surface* s : src.levels)
            if (s) SDL_FreeSurface(s);
    }
    for (auto& [key, b] : baked_) Release(b.pixmap);
    for (auto& [text, entry] : texts_) Release(entry.pixmap);
    Release(placeholder_);
}

// --- Target primitives.

Renderer::Pixmap Renderer::Upload(SDL_Surface* argb, bool blended) {
    // Takes over argb in both modes: it is freed once a texture has been made from it, or kept as
    // the pixmap's surface. A null surface gives an empty pixmap.
    Pixmap p;
    if (!argb) return p;
    p.w = argb->w;
    p.h = argb->h;
    if (r_) {
        p.texture = SDL_CreateTextureFromSurface(r_, argb);
        if (p.texture) {
            SDL_SetTextureBlendMode(p.texture, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
        }
        SDL_FreeSurface(argb);
    } else {
        SDL_SetSurfaceBlendMode(argb, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        // Run-length coding lets software blits skip clear runs, which suits cut-out sprites and
        // text.
        if (blended) SDL_SetSurfaceRLE(argb, 1);
        p.surface = argb;
    }
    return p;
}

void Renderer::Release(Pixmap& p) {
    if (p.texture) SDL_DestroyTexture(p.texture);
    if (p.surface) SDL_FreeSurface(p.surface);
    p = {};
}

void Renderer::OutputSize(int* w, int* h) const {
    *w = *h = 0;
    if (r_) SDL_GetRendererOutputSize(r_, w, h);
    else if (surface_) *w = surface_->w, *h = surface_->h;
}

void Renderer::Clear(SDL_Color c) {
    if (r_) {
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, 255);
        SDL_RenderClear(r_);
    } else {
        Fill({0, 0, surface_->w, surface_->h}, {c.r, c.g, c.b, 255});
    }
}

void Renderer::Fill(SDL_Rect r, SDL_Color c) {
    // The collecting passes walk the same scene and must leave no paint behind.
    if (r.w <= 0 || r.h <= 0 || c.a == 0 || pass_ != Pass::Draw) return;
    if (r_) {
        SDL_SetRenderDrawBlendMode(r_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(r_, &r);
        return;
    }
    // With four bytes per pixel the two direct loops above do the work. Other formats go through
    // SDL, where a see-through colour is blended as a single pixel stretched over the rect.
    const bool wide = surface_->format->BytesPerPixel == 4;
    if (c.a == 255) {
        Uint32 pixel = SDL_MapRGBA(surface_->format, c.r, c.g, c.b, 255);
        if (wide) PaintRect(surface_, r, pixel);
        else SDL_FillRect(surface_, &r, pixel);
    } else if (wide) {
        BlendFill(surface_, r, c);
    } else if (SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
        *static_cast<Uint32*>(dot->pixels) = (Uint32(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b;
        SDL_SetSurfaceBlendMode(dot, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(dot, nullptr, surface_, &r);
        SDL_FreeSurface(dot);
    }
}

// A surface target ignores mod, angle and flip: Bake has already worked them into the sprite's
// pixels, and text is rendered in its colour.
void Renderer::Copy(const Pixmap& p, const SDL_Rect& src, const SDL_Rect& dst, SDL_Color mod, double angle,
                    SDL_RendererFlip flip) {
    if (r_ && p.texture) {
        SDL_SetTextureColorMod(p.texture, mod.r, mod.g, mod.b);
        SDL_SetTextureAlphaMod(p.texture, mod.a);
        if (angle == 0 && flip == SDL_FLIP_NONE) SDL_RenderCopy(r_, p.texture, &src, &dst);
        else SDL_RenderCopyEx(r_, p.texture, &src, &dst, angle, nullptr, flip);
    } else if (surface_ && p.surface) {
        SDL_Rect s = src, d = dst;  // the blits clip these in place
        if (s.w == d.w && s.h == d.h) SDL_BlitSurface(p.surface, &s, surface_, &d);
        else SDL_BlitScaled(p.surface, &s, surface_, &d);
    }
}

// --- Drawing.

SDL_Rect Renderer::ToOutput(float x, float y, float w, float h) const {
    // Edges are rounded, not sizes, so rects that touch on the canvas touch on screen.
    int x0 = static_cast<int>(std::lround(view_.x + x * view_.scale));
    // At scale 0.5 two touching rects of width 3 get the edges 0, 2 and 3, so they are 2 and 1
    // pixels wide with no gap between them.
    int y0 = static_cast<int>(std::lround(view_.y + y * view_.scale));
    int x1 = static_cast<int>(std::lround(view_.x + (x + w) * view_.scale));
    int y1 = static_cast<int>(std::lround(view_.y + (y + h) * view_.scale));
    return {x0, y0, x1 - x0, y1 - y0};
}

void Renderer::Draw(World& world) {
    if (!r_ && !surface_) return;
    // Read once a frame; Font picks the typeface by it.
    language_ = world.services().loc.Language();
    int ow = 0, oh = 0;
    OutputSize(&ow, &oh);
    view_ = Viewport::Fit(static_cast<float>(ow), static_cast<float>(oh));

    // One pass paints the camera's background; the letterbox bars, if any, are then blacked.
    Color bg{0, 0, 0, 1};
    if (Camera* cam = world.mainCamera()) bg = cam->background;
    Clear(ToSdl(bg));
    SDL_Rect all = ToOutput(0, 0, kCanvasWidth, kCanvasHeight);
    // Top, bottom, left, right. Where the canvas reaches the output's edge the bar has no width or
    // height, and Fill skips it.
    const SDL_Rect bars[4] = {{0, 0, ow, all.y}, {0, all.y + all.h, ow, oh - all.y - all.h},
                              {0, 0, all.x, oh}, {all.x + all.w, 0, ow - all.x - all.w, oh}};
    for (const SDL_Rect& bar : bars) Fill(bar, {0, 0, 0, 255});

    // PrepareOnce needs the world to walk the scene again from deep inside a draw call, and the
    // flag allows it one preparation per frame.
    world_ = &world;
    prepared_ = false;
    DrawScene(world);
    world_ = nullptr;
    DropUnseen();
}

// Sprites come first, so canvases cover them. Draw and both collecting passes share this walk,
// which makes them visit the same objects; pass_ decides what a visit does.
void Renderer::DrawScene(World& world) {
    DrawSprites(world);
    for (Canvas* c : world.SortedCanvases()) {
        if (!CanvasVisible(*c) || NestedWithoutOwnSorting(*c)) continue;
        DrawCanvasTree(c->gameObject(), c->gameObject());
    }
}

// Called when drawing meets an SVG level not yet made or a text not yet rendered. Texture targets
// skip it, because Sprite has already uploaded their pictures.
void Renderer::PrepareOnce() {
    if (!surface_ || prepared_ || !world_) return;
    prepared_ = true;
    Prepare(*world_);
}

// Runs in the middle of a draw: collects the missing pictures, shares them between threads,
// renders texts meanwhile, and stores the results after the join. pass_ is back at Draw on each
// way out, so the interrupted drawing continues.
void Renderer::Prepare(World& world) {
    pass_ = Pass::Sprites;
    DrawScene(world);
    pass_ = Pass::Draw;
    if (wanted_.empty()) return;
    // Several objects may want the same picture at the same level. Sorting brings equal entries
    // together for unique; the later sort then orders by pixel count.
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
    auto pixels = [](const Wanted& w) { return int64_t{w.src->sizes[w.k].x} * w.src->sizes[w.k].y; };
    std::sort(wanted_.begin(), wanted_.end(), [&](const Wanted& a, const Wanted& b) { return pixels(a) > pixels(b); });

    // Largest first, each worker taking the next, so one big picture does not hold up the rest.
    std::vector<SDL_Surface*> made(wanted_.size(), nullptr);
    // Each index is handed out once, so two threads do not write the same slot of made and no lock
    // is needed.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < wanted_.size();)
            made[i] = RasteriseSvg(wanted_[i].src->svg, wanted_[i].src->sizes[wanted_[i].k]);
    };
    // A few helpers are enough while this thread renders the texts: a screen holds few large
    // pictures, and each thread costs its start and its own heap.
    constexpr size_t kHelpers = 3;
    std::vector<std::thread> helpers;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Two pictures on eight cores start min(2, 7, 3) = 2 helpers. A single core starts none, and
    // the call of work below does the pictures here.
    for (size_t n = std::min({wanted_.size(), cores - 1, kHelpers}); helpers.size() < n;) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer helpers, same pictures
        }
    }
    // This walk returns from DrawSprite before touching a sprite source, so the helpers can read
    // the sources' SVG text and sizes undisturbed.
    pass_ = Pass::Texts;
    DrawScene(world);
    pass_ = Pass::Draw;
    work();
    for (std::thread& t : helpers) t.join();
    for (size_t i = 0; i < wanted_.size(); ++i) {
        // Levels are written after the join, on this thread alone. A picture that failed marks its
        // source as not found, and the placeholder is drawn from then on.
        wanted_[i].src->levels[wanted_[i].k] = made[i];
        if (!made[i]) wanted_[i].src->found = false;
    }
    wanted_.clear();
}

void Renderer::DrawSprites(World& world) {
    Camera* cam = world.mainCamera();
    if (!cam) return;
    std::vector<SpriteRenderer*> sprites = world.FindAll<SpriteRenderer>();
    // A stable sort keeps sprites of equal order in the sequence FindAll returned, so overlapping
    // ones do not swap from frame to frame because of the sort.
    std::stable_sort(sprites.begin(), sprites.end(),
                     [](const SpriteRenderer* a, const SpriteRenderer* b) { return a->sortingOrder < b->sortingOrder; });
    for (SpriteRenderer* sr : sprites) {
        if (!sr->enabled || sr->sprite.empty() || sr->color.a <= 0) continue;
        const GameObject& obj = sr->gameObject();
        Vec2 scale = LossyScale(obj);
        float grow = 1;
        if (const Animator* an = obj.GetComponent<Animator>()) grow += 0.15f * std::clamp(an->pulse, 0.0f, 1.0f);
        Vec3 pos = obj.position();
        // The size on screen is twice the distance from the projected centre to the projected
        // corner. A full pulse grows the sprite by 15 percent about its centre.
        Vec3 corner = pos + Vec3{sr->size.x * std::fabs(scale.x) * grow / 2, sr->size.y * std::fabs(scale.y) * grow / 2, 0};
        Vec2 c = cam->WorldToScreenPoint(pos);
        Vec2 e = cam->WorldToScreenPoint(corner);
        float w = 2 * std::fabs(e.x - c.x), h = 2 * std::fabs(e.y - c.y);
        // A negative scale and a half turn cancel each other out, so the picture is mirrored when
        // exactly one of them holds.
        bool mirrorX = (scale.x < 0) != HalfTurnAboutY(obj.localEulerAngles.y);
        int flip = (mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
        // SDL turns clockwise for positive angles, hence the minus sign.
        DrawSprite(sr->sprite, sr->color, ToOutput(c.x - w / 2, c.y - h / 2, w, h), 1, sr->textureOffset,
                   -obj.localEulerAngles.z, static_cast<SDL_RendererFlip>(flip));
    }
}

// The behaviour depends on pass_: nothing for Texts, noting a missing SVG level for Sprites,
// painting for Draw. A surface target paints a baked copy; a texture target lets SDL scale, tint,
// flip and turn.
void Renderer::DrawSprite(const std::string& path, Color tint, SDL_Rect dst, float fill, Vec2 offset,
                          double angle, SDL_RendererFlip flip) {
    if (dst.w <= 0 || dst.h <= 0) return;
    if (pass_ == Pass::Texts) return;
    SpriteSource& src = Sprite(path);
    if (pass_ == Pass::Sprites) {
        if (surface_ && src.found && !src.svg.empty())
            if (size_t k = LevelFor(src, dst.w, dst.h); !src.levels[k]) wanted_.push_back({&src, k});
        return;
    }
    auto missing = [&] {
        // Also an SVG that read well but did not rasterise.
        if (LoggedMissing().insert(path).second) log_.Write("missing sprite: " + path);
        Copy(placeholder_, {0, 0, placeholder_.w, placeholder_.h}, dst);
    };
    if (!src.found) return missing();
    // The first missing level prepares the whole scene's pictures at once, instead of one after
    // another as they are met.
    if (!src.svg.empty() && !src.levels[LevelFor(src, dst.w, dst.h)]) PrepareOnce();
    SDL_Color mod = ToSdl(tint);
    Pixmap pm = src.pixmap;
    if (surface_) {
        const Baked* b = Bake(src, dst.w, dst.h, mod, flip, angle);
        // Bake may have just found that the SVG does not rasterise, so the flag is read again.
        if (!src.found) return missing();
        if (!b || !b->pixmap) return;
        pm = b->pixmap;
        // A turned picture has its own bounding box, placed by the offsets from Turn and not
        // stretched to dst.
        if (angle != 0) {
            Copy(pm, {0, 0, pm.w, pm.h}, {dst.x + b->dx, dst.y + b->dy, pm.w, pm.h});
            return;
        }
        // Tint and flip are already in the baked pixels; applying the flip again below would undo
        // the piece order.
        mod = {255, 255, 255, 255};
        flip = SDL_FLIP_NONE;
    }
    float fx = Frac(offset.x), fy = Frac(-offset.y);
    if (fx == 0 && fy == 0) {
        SDL_Rect s{0, 0, pm.w, pm.h}, d = dst;
        // Source and target are cut by the same share, so the picture is cropped from the right
        // and not squeezed: 0.5 of a 100 pixel target shows the left half in 50 pixels.
        if (fill < 1) {
            s.w = static_cast<int>(std::lround(pm.w * fill));
            d.w = static_cast<int>(std::lround(dst.w * fill));
            if (s.w <= 0 || d.w <= 0) return;
        }
        Copy(pm, s, d, mod, angle, flip);
        return;
    }
    // A scrolled texture wraps: up to four pieces, each a part of the texture.
    struct Span { int src, len, at, size; };
    // Splits one axis at the wrap. A shift of 0.25 on a 100 pixel texture drawn 200 wide gives
    // source 25 to 100 at 0, 150 wide, then source 0 to 25 at 150, 50 wide. The second size is the
    // remainder, so rounding leaves no gap.
    auto spans = [](float shiftFrac, int full, int size, Span out[2]) {
        int shift = static_cast<int>(shiftFrac * static_cast<float>(full));
        int first = static_cast<int>(std::lround(static_cast<double>(size) * (full - shift) / full));
        out[0] = {shift, full - shift, 0, first};
        out[1] = {0, shift, first, size - first};
    };
    Span xs[2], ys[2];
    spans(fx, pm.w, dst.w, xs);
    spans(fy, pm.h, dst.h, ys);
    for (const Span& x : xs) {
        if (x.len <= 0 || x.size <= 0) continue;
        for (const Span& y : ys) {
            if (y.len <= 0 || y.size <= 0) continue;
            // A flip mirrors the order of the pieces as well as their content: the 150 wide piece
            // at 0 of a 200 wide target moves to 50.
            int px = (flip & SDL_FLIP_HORIZONTAL) ? dst.w - x.at - x.size : x.at;
            int py = (flip & SDL_FLIP_VERTICAL) ? dst.h - y.at - y.size : y.at;
            Copy(pm, {x.src, y.src, x.len, y.len}, {dst.x + px, dst.y + py, x.size, y.size}, mod, 0, flip);
        }
    }
}

constexpr float kDisabledTint = 0.45f;

// Paints an object before its children, so children cover their parents. An inactive object hides
// its whole subtree, whereas a disabled component hides just itself.
void Renderer::DrawCanvasTree(const GameObject& obj, const GameObject& canvasRoot) {
    if (obj.destroyed() || !obj.activeSelf()) return;
    if (&obj != &canvasRoot) {
        // A nested canvas with its own sorting has its own turn in DrawScene, and a disabled one
        // hides everything beneath it.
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
    // A button that cannot be pressed shows dimmed, as the player expects.
    Color color = image.color;
    // White at 0.45 becomes 115 of 255; the alpha is kept, so the button darkens without turning
    // see-through.
    if (const Button* b = image.gameObject().GetComponent<Button>(); b && !b->interactable)
        color = {color.r * kDisabledTint, color.g * kDisabledTint, color.b * kDisabledTint, color.a};
    // Without a sprite the image is a plain coloured bar whose width follows fillAmount.
    if (!image.sprite.empty())
        DrawSprite(image.sprite, color, ToOutput(r.x, r.y, r.w, r.h), fill, {}, 0, SDL_FLIP_NONE);
    else
        Fill(ToOutput(r.x, r.y, r.w * fill, r.h), ToSdl(color));
}

void Renderer::DrawText(const Text& text) {
    const RectTransform* rt = text.gameObject().GetComponent<RectTransform>();
    if (!rt || pass_ == Pass::Sprites) return;
    TextEntry& e = texts_[&text];
    // Marked before the returns below, so a text that is empty or clear for a while keeps its
    // entry through DropUnseen.
    e.seen = true;
    if (text.text.empty() || text.color.a <= 0) return;
    if (!e.rendered && pass_ == Pass::Draw) PrepareOnce();  // a new text: likely a new screen

    Rect canvasRect = rt->ScreenRect();
    SDL_Rect r = ToOutput(canvasRect.x, canvasRect.y, canvasRect.w, canvasRect.h);
    // A font size of 40 at scale 0.5 is opened at 20 pixels, so glyphs are rendered at their final
    // size and not stretched.
    int size = std::max(1, static_cast<int>(std::lround(text.fontSize * view_.scale)));
    int wrap = std::max(0, r.w);
    int align = text.alignment == "left" ? TTF_WRAPPED_ALIGN_LEFT
              : text.alignment == "right" ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER;
    SDL_Color color = ToSdl(text.color);
    int face = 0;
    TTF_Font* font = Font(size, &face);
    if (!font) return;

    // The text field is compared too: code may write it without SetText.
    bool stale = !e.rendered || e.version != text.version() || e.size != size || e.wrap != wrap ||
                 e.align != align || e.face != face || e.text != text.text ||
                 std::memcmp(&e.color, &color, sizeof color) != 0;
    // The picture is rendered again just when something that shapes it has changed. After the
    // Texts pass the entry is current, and the real draw reuses it.
    if (stale) {
        Release(e.pixmap);
        ttf_->SetFontWrappedAlign(font, align);
        e.pixmap = Upload(ttf_->RenderUTF8_Blended_Wrapped(font, text.text.c_str(), color, static_cast<Uint32>(wrap)), true);
        ++textRenders_;
        // Set even if rendering gave no picture, so a text that fails is tried again after a
        // change and not in each frame.
        e.rendered = true;
        e.version = text.version();
        e.text = text.text;
        e.size = size;
        e.wrap = wrap;
        e.align = align;
        e.face = face;
        e.color = color;
    }
    if (!e.pixmap || pass_ != Pass::Draw) return;
    // The picture is placed in its box unscaled and centred vertically; text larger than the box
    // runs over its edges.
    int x = r.x;
    if (align == TTF_WRAPPED_ALIGN_CENTER) x = r.x + (r.w - e.pixmap.w) / 2;
    else if (align == TTF_WRAPPED_ALIGN_RIGHT) x = r.x + r.w - e.pixmap.w;
    Copy(e.pixmap, {0, 0, e.pixmap.w, e.pixmap.h}, {x, r.y + (r.h - e.pixmap.h) / 2, e.pixmap.w, e.pixmap.h});
}

namespace {
// Drops what the frame did not draw and clears the mark on the rest.
template <class Map, class ReleaseFn> void DropUnseenIn(Map& entries, ReleaseFn release) {
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->second.seen) {
            release(it->second.pixmap);
            it = entries.erase(it);
        } else {
            it->second.seen = false;
            ++it;
        }
    }
}
}  // namespace

// One frame without being drawn is enough to lose an entry, which also clears out texts whose
// component is gone. Sprite sources stay until the renderer is destroyed, so coming back needs no
// file read.
void Renderer::DropUnseen() {
    auto release = [this](Pixmap& p) { Release(p); };
    DropUnseenIn(texts_, release);
    DropUnseenIn(baked_, release);
}

// Loads a sprite on first use and caches the outcome, missing files included. An SVG is tried
// before a PNG. Texture targets upload the picture at full size; surface targets keep its levels
// for Bake.
Renderer::SpriteSource& Renderer::Sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    SpriteSource src;
    std::string why;
    const ImageApi* image = ImageLib(&why);
    static bool told = false;  // once a process, as missing paths are
    if (!image && !std::exchange(told, true)) log_.Write("no image library, sprites not shown: " + why);
    for (const char* ext : {".svg", ".png"}) {
        if (!image) break;
        std::string file = assetsDir_ + "/sprites/" + path + ext;
        auto setLevels = [&](SDL_Point full) {
            src.sizes = LevelSizes(full);
            src.levels.assign(src.sizes.size(), nullptr);
        };
        // On a surface an SVG whose size is known rasterises per level, when drawn.
        if (surface_ && ext == std::string_view(".svg")) {
            size_t bytes = 0;
            void* data = SDL_LoadFile(file.c_str(), &bytes);
            if (!data) continue;
            src.svg.assign(static_cast<const char*>(data), bytes);
            SDL_free(data);
            SDL_Point full{};
            if (src.svg.size() < static_cast<size_t>(SDL_MAX_SINT32) && SvgSize(src.svg, &full)) {
                src.found = true;
                setLevels(full);
                break;
            }
            // A non-empty svg means that levels are rasterised from it. Here the size is unknown,
            // so the file is loaded as a bitmap below instead.
            src.svg.clear();
        }
        SDL_Surface* loaded = image->LoadFile(file);
        if (!loaded) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(loaded);
        if (!argb) continue;
        src.found = true;
        if (surface_) {
            setLevels({argb->w, argb->h});
            // The source owns this surface as its largest level; the smaller ones are halved from
            // it when needed.
            src.levels.front() = argb;
        } else {
            src.pixmap = Upload(argb, true);
        }
        break;
    }
    if (!src.found && LoggedMissing().insert(path).second) log_.Write("missing sprite: " + path);
    return sprites_.emplace(path, std::move(src)).first->second;
}

size_t Renderer::LevelFor(const SpriteSource& src, int w, int h) {
    // The smallest level still at least as large, so the stretch never shrinks by more than half.
    size_t k = 0;
    while (k + 1 < src.sizes.size() && src.sizes[k + 1].x >= w && src.sizes[k + 1].y >= h) ++k;
    // With levels of 100, 50 and 25 pixels a request for 40 picks 50, since 25 would be too small.
    // A request above 100 picks the full size, which is then enlarged.
    return k;
}

// Makes a level on first use. An SVG is rasterised directly at that size; a bitmap halves the next
// larger level, which the recursion makes first if it is missing.
SDL_Surface* Renderer::Level(SpriteSource& src, size_t k) {
    if (k >= src.levels.size()) return nullptr;
    if (src.levels[k]) return src.levels[k];
    SDL_Surface* made = nullptr;
    const SDL_Point& size = src.sizes[k];
    if (!src.svg.empty()) {
        made = RasteriseSvg(src.svg, size);
        if (!made) src.found = false;
    } else if (k > 0) {
        if (SDL_Surface* larger = Level(src, k - 1)) made = Halve(larger);
    }
    src.levels[k] = made;
    return made;
}

// Produces the sprite exactly as it will appear, scaled, tinted, flipped and turned, and caches it
// under those inputs. A still sprite then costs one plain blit per frame, while a changing size or
// tint bakes anew.
const Renderer::Baked* Renderer::Bake(SpriteSource& src, int w, int h, SDL_Color tint, int flip, double angle) {
    if (src.levels.empty()) return nullptr;
    // Tenths of a degree keep the number of turned copies small: -90 becomes -900 and then 2700,
    // the same key as 270.
    int tenths = static_cast<int>(std::lround(std::fmod(angle, 360.0) * 10));
    if (tenths < 0) tenths += 3600;
    uint32_t rgba = (uint32_t(tint.r) << 24) | (uint32_t(tint.g) << 16) | (uint32_t(tint.b) << 8) | tint.a;
    auto [it, fresh] = baked_.try_emplace(BakeKey{&src, w, h, rgba, flip, tenths});
    Baked& b = it->second;
    b.seen = true;
    // An entry whose baking failed is returned as well, with an empty pixmap, so it is not tried
    // again while it stays in use.
    if (!fresh) return &b;

    SDL_Surface* level = Level(src, LevelFor(src, w, h));
    if (!level) return &b;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return &b;
    if (SDL_SoftStretchLinear(level, nullptr, out, nullptr) != 0) {
        // The fallback must copy alpha as it is; blending onto the new, clear surface would change
        // the pixels.
        SDL_SetSurfaceBlendMode(level, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(level, nullptr, out, nullptr);
    }
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        Uint32* row = Row(out, y);
        for (int x = 0; x < w; ++x) {
            Uint32 p = row[x];
            Uint32 a = (p >> 24) * tint.a / 255, r = ((p >> 16) & 0xff) * tint.r / 255;
            Uint32 g = ((p >> 8) & 0xff) * tint.g / 255, bl = (p & 0xff) * tint.b / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | bl;
            opaque = opaque && a == 255;
        }
        if (flip & SDL_FLIP_HORIZONTAL) std::reverse(row, row + w);
    }
    // Rows are swapped in pairs from the outside in; the middle row of an odd height stays where
    // it is.
    if (flip & SDL_FLIP_VERTICAL)
        for (int y = 0; y < h / 2; ++y) std::swap_ranges(Row(out, y), Row(out, y) + w, Row(out, h - 1 - y));
    if (tenths != 0) {
        SDL_Surface* turned = Turn(out, tenths / 10.0, &b.dx, &b.dy);
        SDL_FreeSurface(out);
        out = turned;
        // The corners of the bounding box are clear, so a turned picture needs blending even if
        // the sprite was opaque.
        opaque = false;
    }
    // Fully opaque pixels copy without blending, which is far faster in software.
    b.pixmap = Upload(out, !opaque);
    return &b;
}

// Returns the font for the current language and reports its face: 0 Latin, 1 Japanese, 2 Korean.
// The face is part of the cache key and of DrawText's comparison, so a change of language renders
// the texts again.
TTF_Font* Renderer::Font(int size, int* face) {
    FontKey key{0, size};
    if (language_ == "Japanese" || language_ == "Korean") {
        const int index = language_ == "Korean" ? 1 : 0;
        FontKey cjk{1 + index, size};
        auto it = fonts_.find(cjk);
        if (it == fonts_.end()) {
            std::error_code ec;
            TTF_Font* f = std::filesystem::exists(cjkFont_, ec)
                              ? ttf_->OpenFontIndex(cjkFont_.c_str(), size, index) : nullptr;
            // A null is stored too when the font file is absent or does not open, so the lookup is
            // not repeated and the Latin face is used.
            it = fonts_.emplace(cjk, f).first;
        }
        if (it->second) key = cjk;
    }
    *face = key.face;
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        // The face opened to check the font serves the first size asked for.
        TTF_Font* f = spareFont_ && ttf_->SetFontSize(spareFont_, size) == 0 ? std::exchange(spareFont_, nullptr)
                                                                            : OpenLatin(size);
        // The spare font now belongs to fonts_ and spareFont_ is null, so the destructor closes it
        // once.
        it = fonts_.emplace(key, f).first;
    }
    return it->second;
}

}  // namespace td::sdl
