/*
 * Registers sprite data, keeps animation triggers, times sound playback and maps between canvas
 * and world for an orthographic camera. AudioSource tracks playback by game time: Play sets an end
 * time from the clip length, Update moves it on while the output is paused, and Stop ends it
 * early. A clip started under a pause is held back and handed to the output by Update once the
 * pause ends.
 */
#include "engine/Media.h"

#include "engine/World.h"

#include <algorithm>

namespace td {

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& t) {
    t.field("enabled", &Component::enabled)
        .field("sprite", &SpriteRenderer::sprite)
        .field("size", &SpriteRenderer::size)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder)
        .field("textureOffset", &SpriteRenderer::textureOffset);
}

namespace {
constexpr float kPulseSeconds = 0.15f;
}

void Animator::SetTrigger(const std::string& name) {
    triggers_.push_back(name);
    pulse = 1;
}

int Animator::TriggerCount(const std::string& name) const {
    return static_cast<int>(std::count(triggers_.begin(), triggers_.end(), name));
}

// At 0.15 s for the whole fall, a frame of 0.03 s takes 0.2 off the pulse; the clamp stops it at
// 0.
void Animator::Update() { pulse = std::max(0.0f, pulse - deltaTime() / kPulseSeconds); }

void Animator::Describe(TypeBuilder<Animator>& t) { t.field("enabled", &Component::enabled); }

void AudioSource::Play() {
    if (isPlaying() || !enabled || !gameObject().activeInHierarchy()) return;
    AudioSystem& out = world().audio();
    playing_ = true;
    ++plays_;
    endsAt_ = world().time() + out.ClipLength(clip);
    heldByPause_ = out.paused();
    if (!heldByPause_) out.PlayClip(clip, loop, volume);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (!heldByPause_) world().audio().StopClip(clip);
    heldByPause_ = false;
}

bool AudioSource::isPlaying() const {
    // playing_ stays set after a one-shot clip runs out, so the end time decides here and Play can
    // start the clip again.
    if (!playing_) return false;
    return loop || world().time() < endsAt_;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!playing_) return;
    AudioSystem& out = world().audio();
    if (out.paused()) {
        // Game time runs on during the pause, so the end moves with it and the time left stays the
        // same.
        endsAt_ += deltaTime();
    } else if (heldByPause_) {
        heldByPause_ = false;
        out.PlayClip(clip, loop, volume);
    }
}

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
    t.field("enabled", &Component::enabled)
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("volume", &AudioSource::volume)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop);
}

float Camera::aspect() const { return kCanvasWidth / kCanvasHeight; }

Vec3 Camera::ScreenToWorldPoint(Vec2 p) const {
    Vec3 c = gameObject().position();
    float halfH = orthographicSize, halfW = halfH * aspect();
    // Canvas y points down and world y up, hence the flipped sign. With the camera at the origin
    // and orthographicSize 5, halfW is 2.8125 and canvas point (1080, 0) becomes (2.8125, 5, 0).
    return {c.x + (p.x / kCanvasWidth * 2 - 1) * halfW, c.y + (1 - p.y / kCanvasHeight * 2) * halfH, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 w) const {
    Vec3 c = gameObject().position();
    float halfH = orthographicSize, halfW = halfH * aspect();
    return {((w.x - c.x) / halfW + 1) * 0.5f * kCanvasWidth, (1 - (w.y - c.y) / halfH) * 0.5f * kCanvasHeight};
}

void Camera::Describe(TypeBuilder<Camera>& t) {
    t.field("enabled", &Component::enabled)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background);
}

}  // namespace td
