#pragma once
// World sprites, animation, sound and the camera. Headless, animation and sound only record.
#include "engine/Object.h"
#include "engine/Registry.h"

#include <string>
#include <vector>

namespace td {

// A sprite in the world, centred on its object, size in world units times the object's scale.
class SpriteRenderer : public Component {
public:
    std::string sprite;
    Vec2 size{1, 1};
    Color color;
    int sortingOrder = 0;
    Vec2 textureOffset;  // scrolls the sprite's texture (wraps)
    static void Describe(TypeBuilder<SpriteRenderer>& t);
};

// Animation triggers and simple transform effects.
class Animator : public Component {
public:
    void SetTrigger(const std::string& name);
    // Every trigger received, oldest first (tests read it).
    const std::vector<std::string>& triggers() const { return triggers_; }
    int TriggerCount(const std::string& name) const;
    // A short scale pulse the renderer shows (e.g. on "Hit"); logic ignores it.
    float pulse = 0;
    void Update() override;
    static void Describe(TypeBuilder<Animator>& t);

private:
    std::vector<std::string> triggers_;
};

// Sound output; the SDL front-end installs a real one, headless it records.
class AudioSystem {
public:
    virtual ~AudioSystem() = default;
    virtual void PlayClip(const std::string& clip, bool loop, float volume) { (void)loop; (void)volume; played.push_back(clip); }
    virtual void StopClip(const std::string& clip) { (void)clip; }
    // A global pause keeps sources "playing" but silent; it lasts across scene loads.
    virtual void SetPaused(bool p) { paused_ = p; }
    bool paused() const { return paused_; }
    // Seconds a clip plays; the headless output knows no clips and says 1 s.
    virtual double ClipLength(const std::string& clip) const { (void)clip; return 1.0; }
    std::vector<std::string> played;

private:
    bool paused_ = false;
};

class AudioSource : public Component {
public:
    std::string clip;  // "Hit" -> assets/sounds/Hit.wav or .ogg
    bool loop = false;
    bool playOnAwake = false;
    float volume = 1;
    // A source already playing is not restarted.
    void Play();
    void Stop();
    bool isPlaying() const;
    int playCount() const { return plays_; }
    void Awake() override;
    void OnEnable() override;   // plays again on activation when playOnAwake
    void OnDisable() override;  // an inactive source is silent and stops
    void Update() override;     // a paused output holds the clip where it is
    static void Describe(TypeBuilder<AudioSource>& t);

private:
    double endsAt_ = 0;  // game time a non-looping clip stops "playing" (clip length or 1 s)
    bool playing_ = false;
    bool heldByPause_ = false;  // started while the output was paused: sounds once it resumes
    int plays_ = 0;
};

// Orthographic camera centred on its object. orthographicSize is half the view height in
// world units; the view covers the whole canvas.
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color background{0.1f, 0.1f, 0.15f, 1};
    float aspect() const;  // canvas width / height (0.5625 for 1080 x 1920)
    Vec3 ScreenToWorldPoint(Vec2 canvasPos) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace td
