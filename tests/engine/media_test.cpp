/*
 * Checks animator triggers, audio playback and camera conversion without real devices, by
 * advancing the world in short frames and reading back the recorded state. For audio, isPlaying
 * and playCount describe a source, while the world's played list names the clips that actually
 * sounded; the pause tests depend on the two differing.
 */
#include "widgets_fixture.h"

#include "engine/SceneData.h"

#include <vector>

using namespace td;

namespace {

class MediaTest : public ::testing::Test, public Stage {
protected:
    // Advances in frames of 0.05 s. The small tolerance keeps rounding in the summed time from
    // adding an extra frame, so Run(0.05) is exactly one.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.05) world.Frame(0.05);
    }
    AudioSource* Source(const std::string& clip, bool loop = false) {
        auto* s = world.Create(clip)->AddComponent<AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    }
    const std::vector<std::string>& played() { return world.audio().played; }
};

// Triggers are kept in order with repeats. The pulse is 1 after three triggers, so they do not add
// up, and it fades to exactly 0.
TEST_F(MediaTest, AnimatorRecordsTriggersAndPulses) {
    auto* anim = world.Create("Monster")->AddComponent<Animator>();
    anim->SetTrigger("Hit");
    anim->SetTrigger("Die");
    anim->SetTrigger("Hit");
    EXPECT_EQ(anim->triggers(), (std::vector<std::string>{"Hit", "Die", "Hit"}));
    EXPECT_EQ(anim->TriggerCount("Hit"), 2);
    EXPECT_EQ(anim->TriggerCount("Flap"), 0);
    EXPECT_EQ(anim->pulse, 1);
    Run(0.05);
    EXPECT_GT(anim->pulse, 0);
    EXPECT_LT(anim->pulse, 1);
    Run(1);
    EXPECT_EQ(anim->pulse, 0);
}

// The second Play comes 0.5 s into a 1 s clip and must be ignored. Had it restarted the clip, the
// sound would last until 1.5 s and still be playing at 1.1 s, where the test looks.
TEST_F(MediaTest, PlayingSourceIsNotRestarted) {
    AudioSource* hit = Source("Hit");
    hit->Play();
    Run(0.5);
    hit->Play();
    EXPECT_TRUE(hit->isPlaying());
    EXPECT_EQ(hit->playCount(), 1);
    EXPECT_EQ(played(), std::vector<std::string>{"Hit"});
    Run(0.6);  // headless clips last 1 s
    EXPECT_FALSE(hit->isPlaying());
    hit->Play();
    EXPECT_EQ(hit->playCount(), 2);
    EXPECT_EQ(played(), (std::vector<std::string>{"Hit", "Hit"}));
}

// The final count of 2 covers the plays before and after Stop; the attempt on the inactive object
// is not counted.
TEST_F(MediaTest, LoopPlaysUntilStoppedOrHidden) {
    AudioSource* music = Source("Music", true);
    music->Play();
    Run(5);
    EXPECT_TRUE(music->isPlaying());
    music->Stop();
    EXPECT_FALSE(music->isPlaying());

    music->Play();
    music->gameObject().SetActive(false);
    EXPECT_FALSE(music->isPlaying());
    music->Play();
    EXPECT_FALSE(music->isPlaying()) << "an inactive source cannot play";
    EXPECT_EQ(music->playCount(), 2);
}

// The object is hidden before the component is added, so the clip and flags are in place when
// activation starts the sound.
TEST_F(MediaTest, PlayOnAwakeStartsAtCreationAndOnEachActivation) {
    GameObject* o = world.Create("Ambience");
    o->SetActive(false);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = "Wind";
    s->loop = true;
    s->playOnAwake = true;
    EXPECT_FALSE(s->isPlaying());
    o->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->playCount(), 1);
}

// A source started during the pause counts as playing, but its clip is logged only on resume and
// its time stands still. Its full second therefore runs after the pause: 0.05 s plus 1 s ends Hit,
// while the loop goes on.
TEST_F(MediaTest, GlobalPauseKeepsSourcesPlayingButSilent) {
    AudioSource* music = Source("Music", true);
    AudioSource* hit = Source("Hit");
    music->Play();
    world.audio().SetPaused(true);
    hit->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(hit->isPlaying());
    EXPECT_EQ(played(), std::vector<std::string>{"Music"}) << "nothing sounds while paused";
    Run(3);
    EXPECT_TRUE(hit->isPlaying()) << "a paused clip does not run out";
    hit->Play();
    EXPECT_EQ(hit->playCount(), 1);

    world.audio().SetPaused(false);
    Run(0.05);
    EXPECT_EQ(played(), (std::vector<std::string>{"Music", "Hit"})) << "held clips sound on resume";
    Run(1);
    EXPECT_FALSE(hit->isPlaying());
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(MediaTest, GlobalPauseLastsAcrossSceneLoads) {
    world.audio().SetPaused(true);
    world.LoadSceneNow(*ParseScene(R"({"objects": [{"name": "Jingle", "components": [
        {"type": "AudioSource", "clip": "Jingle", "playOnAwake": true}]}]})", "jingle.json"));
    world.StartPending();
    EXPECT_TRUE(world.audio().paused());
    auto* s = world.FindSingle<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(played().empty());
}

TEST_F(MediaTest, CameraConvertsBetweenCanvasAndWorld) {
    struct Case {
        Vec3 camera;
        float size;
        Vec2 screen;
        Vec3 world;
    };
    const float halfW = 5 * 1080.0f / 1920;
    // At size 5 the view is 10 units high and halfW is 2.8125. Screen (810, 480) is half way from
    // the centre to the right and top edges, giving halfW / 2 and 2.5. At size 2.5 the half width
    // is itself halfW / 2, added to the camera's x of 3.
    const std::vector<Case> cases = {
        {{0, 0, -10}, 5, {540, 960}, {0, 0, 0}},
        {{0, 0, -10}, 5, {0, 0}, {-halfW, 5, 0}},
        {{0, 0, -10}, 5, {1080, 1920}, {halfW, -5, 0}},
        {{0, 0, -10}, 5, {810, 480}, {halfW / 2, 2.5f, 0}},
        {{3, -2, -10}, 2.5f, {540, 960}, {3, -2, 0}},
        {{3, -2, -10}, 2.5f, {1080, 0}, {3 + halfW / 2, 0.5f, 0}},
    };
    Camera* cam = MakeCamera();
    EXPECT_FLOAT_EQ(cam->aspect(), 0.5625f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "," << c.screen.y);
        cam->gameObject().localPosition = c.camera;
        cam->orthographicSize = c.size;
        Vec3 w = cam->ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-4);
        EXPECT_NEAR(w.y, c.world.y, 1e-4);
        EXPECT_EQ(w.z, 0);
        // Depth 7 must not matter, since the projection is orthographic.
        Vec2 back = cam->WorldToScreenPoint({c.world.x, c.world.y, 7});
        EXPECT_NEAR(back.x, c.screen.x, 1e-2);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2);
    }
}

// Creation order picks the camera, and either a hidden object or a disabled component takes it out
// of the choice.
TEST_F(MediaTest, MainCameraIsTheFirstActiveOne) {
    EXPECT_EQ(world.mainCamera(), nullptr);
    Camera* first = MakeCamera();
    Camera* second = MakeCamera();
    EXPECT_EQ(world.mainCamera(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(world.mainCamera(), second);
    second->enabled = false;
    EXPECT_EQ(world.mainCamera(), nullptr);
}

}  // namespace
