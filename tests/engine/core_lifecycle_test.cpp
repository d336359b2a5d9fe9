// The engine's rules for objects, the frame, routines, lookups, persistence and scene changes.
#include "engine/Engine.h"
#include "engine/SceneDef.h"
#include "engine/WorldImpl.h"
#include "platform/MirrorPrefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace td;

namespace {

// Global, because components built by the engine have no way to reach the fixture. SetUp empties
// it, and Take hands over what has gathered since the last call.
std::vector<std::string> gLog;
std::map<std::string, std::function<void(Component&)>> gHooks;  // "Object.Event" -> reaction

// Logs before running the hook, so whatever the hook causes appears after its event. A probe
// created in A.Start therefore shows as "A.Start", "MadeInStart.Awake".
void Note(Component& c, const std::string& event) {
    std::string key = c.gameObject().name() + "." + event;
    gLog.push_back(key);
    if (auto it = gHooks.find(key); it != gHooks.end()) it->second(c);
}

// Logs every lifecycle call as "Object.Event" and runs the hook registered for it.
class CoreProbe : public Component {
public:
    // Plain data a scene can set. The reload test changes it to 5 and expects the scene's own
    // value back.
    int Seen = 0;
    // A reference registered in Describe. The engine is expected to null it once the object it
    // points to has been freed.
    GameObject* Target = nullptr;
    void Awake() override { Note(*this, "Awake"); }
    void OnEnable() override { Note(*this, "OnEnable"); }
    void Start() override { Note(*this, "Start"); }
    void Update() override { Note(*this, "Update"); }
    void OnDisable() override { Note(*this, "OnDisable"); }
    void OnDestroy() override { Note(*this, "OnDestroy"); }
    // Keeps the two ways of leaving apart in the log: "Leaving(reload)" when the same scene is
    // built again, "Leaving" when another one follows.
    void OnSceneLeaving(bool reload) override { Note(*this, reload ? "Leaving(reload)" : "Leaving"); }
    void OnApplicationPause(bool p) override { Note(*this, p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note(*this, "Quit"); }
    void OnTap(const Pointer&) override { Note(*this, "Tap"); }
    void OnTriggerEnter2D(Collider2D&) override { Note(*this, "Trigger"); }
    static void Describe(TypeBuilder<CoreProbe>& t) { t.field("Seen", &CoreProbe::Seen).field("Target", &CoreProbe::Target); }
};
// Registration lets the scene JSON in the tests name the type as "CoreProbe".
TD_REGISTER(CoreProbe);

// A probe whose Start runs ahead of a plain CoreProbe's, because lower phases go first.
class CoreEarly : public CoreProbe {
public:
    static void Describe(TypeBuilder<CoreEarly>& t) { t.phase(-10); }
};
TD_REGISTER(CoreEarly);

// A probe that starts after the plain ones. As a derived type it also serves the lookup tests,
// where a search for CoreProbe has to find it.
class CoreLate : public CoreProbe {
public:
    CoreProbe* Other = nullptr;
    static void Describe(TypeBuilder<CoreLate>& t) { t.phase(10).field("Other", &CoreLate::Other); }
};
TD_REGISTER(CoreLate);

// The game's persistent hub: keeps itself across scenes; a second one removes itself.
class CoreHub : public Component {
public:
    double Gold = 0;
    // The search by tag finds this hub as well, so a lone hub counts 1 and a newcomer beside a
    // surviving one counts 2. The newcomer must return before the lines below, or it would become
    // persistent and start a count of its own.
    void Awake() override {
        if (world().FindWithTag("CoreHub").size() > 1) {
            world().Destroy(&gameObject());
            return;
        }
        world().DontDestroyOnLoad(&gameObject());
        // The first argument is the wait before the first run and the second the period, so Gold
        // goes up at 1 s, 2 s and so on, and serves as a clock.
        Repeat(1, 1, [this] { ++Gold; });
    }
    static void Describe(TypeBuilder<CoreHub>& t) { t.field("Gold", &CoreHub::Gold); }
};
TD_REGISTER(CoreHub);

// Short enough not to be clamped; 30 such frames make half a second of game time.
constexpr double kFrame = 1.0 / 60;

// Members are destroyed in reverse order, so the world goes before the services it was built on.
// Keep ts first, svc second and w last.
class Core : public ::testing::Test {
protected:
    TestServices ts;
    Services svc{ts.services};
    std::unique_ptr<World> w;

    // One test also calls this between its cases to get an empty log, no hooks and a new world.
    void SetUp() override {
        gLog.clear();
        gHooks.clear();
        // Set before the world is built from svc. Scenes loaded by name, such as core_first, come
        // from this folder.
        svc.dataDir = std::string(TAPDELVE_TESTS_DIR) + "/engine/data/core_world";
        w = std::make_unique<World>(svc);
    }
    void TearDown() override {
        w.reset();
        // Hooks capture locals of the test body by reference, so none may stay registered for the
        // next test.
        gHooks.clear();
    }

    // Wraps the two lists into a whole scene document and loads it at once. Objects wake during
    // the load, but their Starts stay pending until StartPending or the next frame.
    void Load(const std::string& objects, const std::string& templates = "[]") {
        w->LoadSceneNow(*ParseScene(R"({"templates": )" + templates + R"(, "objects": )" + objects + "}", "t.json"));
    }
    // If the object is active in the hierarchy, Awake and OnEnable are already in the log when
    // this returns.
    GameObject* Probe(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = w->Create(name, parent);
        o->AddComponent<CoreProbe>();
        return o;
    }
    CoreProbe* P(const std::string& path) { return w->Find(path)->GetComponent<CoreProbe>(); }
    // Moves the log out and leaves it empty, so each comparison covers only the events since the
    // previous Take. Tests also call it just to drop the setup's events.
    std::vector<std::string> Take() { return std::exchange(gLog, {}); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w->Frame(kFrame);
    }
};

using Log = std::vector<std::string>;

TEST_F(Core, AwakeAtCreationStartBeforeFirstUpdate) {
    Probe("A");
    EXPECT_EQ(Take(), (Log{"A.Awake", "A.OnEnable"}));
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"A.Start", "A.Update"}));
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"A.Update"}));
}

// Awake waits for the first time an object is active in the hierarchy, not for its creation. Later
// switches bring only OnEnable and OnDisable.
TEST_F(Core, InactiveObjectsWakeOnFirstActivationAndDisableWithTheirSubtree) {
    GameObject* parent = w->Create("Parent");
    parent->SetActive(false);
    GameObject* child = Probe("Child", parent);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    w->Frame(kFrame);
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (Log{"Child.Awake", "Child.OnEnable"}));
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"Child.Start", "Child.Update"}));

    parent->SetActive(false);
    EXPECT_EQ(Take(), (Log{"Child.OnDisable"}));
    parent->SetActive(true);
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"Child.OnEnable", "Child.Update"}));  // no second Awake or Start

    // A child hidden by itself stays hidden when its parent comes back.
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);
    // The one entry comes from the child's own switch. Toggling the parent adds nothing, because
    // the child is inactive both before and after.
    EXPECT_EQ(Take(), (Log{"Child.OnDisable"}));
}

TEST_F(Core, DisabledComponentSkipsOnlyUpdate) {
    GameObject* a = Probe("A");
    auto* p = a->GetComponent<CoreProbe>();
    // The flag stops Update alone: Start still comes and the routine still runs. Hiding the object
    // is stricter, as it cancels routines too.
    p->enabled = false;
    int runs = 0;
    p->Invoke(0, [&] { ++runs; });
    Take();
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"A.Start"}));
    EXPECT_EQ(runs, 1);
}

TEST_F(Core, FrameOrderAndDeferredStarts) {
    Probe("A");
    Probe("B");
    // Made while Starts are running, this probe joins the end of the same round: it starts after B
    // and also gets an Update in this frame.
    gHooks["A.Start"] = [&](Component&) { Probe("MadeInStart"); };
    gHooks["B.Update"] = [&](Component& c) {
        // Limited to frame 1 so that a single probe is made. Born during the Updates, it wakes at
        // once but gets its Start and first Update in frame 2.
        if (c.world().frameCount() == 1) Probe("MadeInUpdate");
    };
    P("A")->Invoke(0, [&] { gLog.push_back("routine"); });
    Take();

    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"A.Start", "MadeInStart.Awake", "MadeInStart.OnEnable", "B.Start", "MadeInStart.Start",
                           "A.Update", "B.Update", "MadeInUpdate.Awake", "MadeInUpdate.OnEnable", "MadeInStart.Update",
                           "routine"}));
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"MadeInUpdate.Start", "A.Update", "B.Update", "MadeInStart.Update", "MadeInUpdate.Update"}));
}

// A store that notes each end-of-frame commit in the log.
class CommitNoter : public MirrorPrefs {
public:
    void CommitFrame() override { gLog.push_back("commit"); }
};

TEST_F(Core, OneFrameRunsInputStartsPhysicsUpdatesRoutinesThenEndOfFrame) {
    CommitNoter prefs;
    // The same services as the fixture's, except that the store is the one that logs its commits.
    Services s{prefs, ts.clock, ts.random, ts.loc, ts.games, ts.analytics, ts.links, ts.notifications, ts.log,
               svc.dataDir, svc.assetsDir};
    w = std::make_unique<World>(s);
    w->Create("Main Camera")->AddComponent<Camera>()->gameObject().localPosition = {0, 0, -10};
    GameObject* canvas = w->Create("Canvas");
    canvas->AddComponent<RectTransform>()->rect = {0, 0, kCanvasWidth, kCanvasHeight};
    canvas->AddComponent<Canvas>();
    GameObject* buy = w->Create("Buy", canvas);
    buy->AddComponent<RectTransform>()->rect = {0, 0, 200, 200};
    buy->AddComponent<Button>()->onClick.AddListener([&] {
        gLog.push_back("click");
        Probe("MadeInClick");
    });
    GameObject* a = Probe("A");
    GameObject* ball = Probe("Ball");
    // Without gravity the ball stays at the origin, where the Zone also lies, so the first physics
    // step reports the trigger.
    ball->AddComponent<Rigidbody2D>()->gravityScale = 0;
    ball->AddComponent<CircleCollider2D>();
    w->Create("Zone")->AddComponent<BoxCollider2D>()->isTrigger = true;
    gHooks["Ball.Trigger"] = [&](Component&) { Probe("MadeInTrigger"); };
    a->GetComponent<CoreProbe>()->Invoke(0, [&] {
        gLog.push_back("routine");
        // A monster spawned the way a kill spawns the next one: tappable from the next frame.
        GameObject* spawned = Probe("MadeInRoutine");
        spawned->localPosition = {0, 5, 0};
        spawned->AddComponent<BoxCollider2D>();
    });
    Take();

    w->PointerDown(0, {100, 100});
    // Both events are queued outside the frame. The click is handled inside it, after the pending
    // Starts and before physics.
    w->PointerUp(0, {100, 100});
    w->Frame(World::kFixedStep);  // one physics step
    // Where an object is made decides when it joins. The one from the click starts and updates in
    // this frame; those from the trigger and the routine only wake, and start in the next. The
    // commit follows them all.
    EXPECT_EQ(Take(), (Log{"A.Start", "Ball.Start",
                           "click", "MadeInClick.Awake", "MadeInClick.OnEnable", "MadeInClick.Start",
                           "Ball.Trigger", "MadeInTrigger.Awake", "MadeInTrigger.OnEnable",
                           "A.Update", "Ball.Update", "MadeInClick.Update",
                           "routine", "MadeInRoutine.Awake", "MadeInRoutine.OnEnable",
                           "commit"}));
    // What woke in the last frame starts before this frame's input reaches it.
    w->PointerDown(1, w->mainCamera()->WorldToScreenPoint({0, 5, 0}));
    // The tap reaches MadeInRoutine in the first frame after it was spawned, right after its Start
    // and before any Update.
    w->Frame(World::kFixedStep);
    EXPECT_EQ(Take(), (Log{"MadeInTrigger.Start", "MadeInRoutine.Start", "MadeInRoutine.Tap", "A.Update",
                           "Ball.Update", "MadeInClick.Update", "MadeInTrigger.Update", "MadeInRoutine.Update",
                           "commit"}));

    // A scene change is applied at the end of the frame, before the commit: what the new
    // scene writes as it wakes goes out with this frame.
    gHooks["A.Update"] = [&](Component& c) { c.world().LoadScene("core_second"); };
    w->Frame(World::kFixedStep);
    Log frame = Take();
    // Guards the iterator arithmetic below, which needs at least three entries.
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(Log(frame.end() - 3, frame.end()), (Log{"Other.Awake", "Other.OnEnable", "commit"}));
    // The world uses the local store above, which dies with this body, before TearDown runs. The
    // world therefore has to go first, here.
    w.reset();
}

TEST_F(Core, StartsRunInPhasesThenCreationOrder) {
    Load(R"([{"name": "L1", "components": [{"type": "CoreLate"}]},
             {"name": "P1", "components": [{"type": "CoreProbe"}]},
             {"name": "E1", "components": [{"type": "CoreEarly"}]},
             {"name": "L2", "components": [{"type": "CoreLate"}]},
             {"name": "E2", "components": [{"type": "CoreEarly"}]}])");
    // OnEnable entries are left out, since only the order of the Awakes matters here.
    Log awakes;
    for (auto& e : Take())
        if (e.ends_with(".Awake")) awakes.push_back(e);
    // Awake follows the order in the scene and ignores phases. Start below sorts by phase, E at
    // -10, then P, then L at 10, and keeps creation order within a phase.
    EXPECT_EQ(awakes, (Log{"L1.Awake", "P1.Awake", "E1.Awake", "L2.Awake", "E2.Awake"}));
    w->StartPending();
    EXPECT_EQ(Take(), (Log{"E1.Start", "E2.Start", "P1.Start", "L1.Start", "L2.Start"}));
}

TEST_F(Core, AwakeSeesEveryObjectOfItsScene) {
    CoreProbe* seen = nullptr;
    // "Last" stands after "First" in the scene, so finding it with its component shows that the
    // objects are all built before the first Awake runs.
    gHooks["First.Awake"] = [&](Component& c) { seen = c.world().Find("Last")->GetComponent<CoreProbe>(); };
    Load(R"([{"name": "First", "components": [{"type": "CoreProbe"}]},
             {"name": "Last", "components": [{"type": "CoreProbe"}]}])");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen, P("Last"));
}

TEST_F(Core, DestroyHidesAtOnceAndFreesAtFrameEnd) {
    GameObject* a = Probe("A");
    a->tag = "Enemy";
    GameObject* child = Probe("Kid", a);
    GameObject* keeper = Probe("Keeper");
    keeper->GetComponent<CoreProbe>()->Target = child;
    bool ran = false;
    // Runs in each frame while the object lives. The flag is set by the frame below and then
    // cleared, so a later true could only come from a run after the destruction.
    child->GetComponent<CoreProbe>()->Repeat(0, 0, [&] { ran = true; });
    w->Frame(kFrame);
    ran = false;
    Take();
    size_t before = w->Objects().size();

    w->Destroy(a);
    // The whole subtree is told at once, parent before child, and each gets OnDisable before
    // OnDestroy.
    EXPECT_EQ(Take(), (Log{"A.OnDisable", "A.OnDestroy", "Kid.OnDisable", "Kid.OnDestroy"}));
    // Both pointers may still be read here because the memory is kept until the end of the frame.
    // After the next Frame call neither may be used.
    EXPECT_TRUE(a->destroyed() && child->destroyed());
    EXPECT_EQ(w->Find("A"), nullptr);
    EXPECT_EQ(w->Find("A/Kid"), nullptr);
    EXPECT_TRUE(w->FindWithTag("Enemy").empty());
    EXPECT_EQ(w->FindSingle<CoreProbe>(), keeper->GetComponent<CoreProbe>());
    // Two fewer, the object and its child, though neither has been freed yet.
    EXPECT_EQ(w->Objects().size(), before - 2);
    w->Destroy(a);  // twice is harmless
    EXPECT_TRUE(Take().empty());

    w->Frame(kFrame);
    EXPECT_FALSE(ran);
    // The keeper's registered reference no longer points at freed memory.
    EXPECT_EQ(keeper->GetComponent<CoreProbe>()->Target, nullptr);
}

TEST_F(Core, DelayedDestroyLivesUntilDue) {
    GameObject* a = Probe("A");
    w->Destroy(a, 0.05);
    // Two frames make about 0.033 s, short of the 0.05 s asked for.
    Frames(2);
    EXPECT_FALSE(a->destroyed());
    Take();
    w->Frame(kFrame);  // 0.05 s reached: it still runs this frame, then goes
    EXPECT_EQ(Take(), (Log{"A.Update", "A.OnDisable", "A.OnDestroy"}));
    EXPECT_EQ(w->Find("A"), nullptr);
}

TEST_F(Core, FrameTimeIsClamped) {
    w->Frame(5.0);
    w->Frame(-1);
    // The frame of 5 s counts only as the longest allowed step, and the negative one as 0, so time
    // does not run backwards. Both still count as frames.
    EXPECT_DOUBLE_EQ(w->time(), World::kMaxFrameTime);
    EXPECT_FLOAT_EQ(w->deltaTime(), 0);
    EXPECT_EQ(w->frameCount(), 2u);
}

TEST_F(Core, RoutinesRunOnGameTime) {
    auto* p = Probe("A")->GetComponent<CoreProbe>();
    Log runs;
    p->Invoke(0.5, [&] { runs.push_back("half"); });
    RoutineId rep = p->Repeat(0.2, 0.3, [&] { runs.push_back("rep"); });
    RoutineId gone = p->Invoke(0.1, [&] { runs.push_back("cancelled"); });
    p->CancelRoutine(gone);
    EXPECT_FALSE(p->IsRoutineRunning(gone));
    EXPECT_TRUE(p->IsRoutineRunning(rep));

    Frames(30);  // 0.5 s of game time: both due then, in the order they were asked for
    // The repeating routine is due at 0.2 s and 0.5 s. At 0.5 s it ties with "half", which goes
    // first because it was asked for first.
    EXPECT_EQ(runs, (Log{"rep", "half", "rep"}));
    w->Frame(10);  // clamped to 0.1 s: 0.6 s
    w->Frame(10);
    // Only 0.7 s has passed, and the repeat is next due at 0.8 s.
    EXPECT_EQ(runs.size(), 3u);
    w->Frame(10);  // 0.8 s
    EXPECT_EQ(runs.size(), 4u);
    p->StopAllRoutines();
    EXPECT_FALSE(p->IsRoutineRunning(rep));
    Frames(120);
    EXPECT_EQ(runs.size(), 4u);
}

TEST_F(Core, ZeroWaitResumesNextFrameNotInTheSamePass) {
    auto* p = Probe("A")->GetComponent<CoreProbe>();
    std::vector<uint64_t> frames;
    std::function<void()> again = [&] {
        frames.push_back(w->frameCount());
        // Each run asks for the next with no wait. If that were served in the same pass, all three
        // runs would land in one frame.
        if (frames.size() < 3) p->Invoke(0, again);
    };
    // A negative wait counts as none, so the first run comes in frame 1.
    p->Invoke(-1, again);
    std::vector<uint64_t> fromUpdate;
    gHooks["A.Update"] = [&](Component& c) {
        // Asked for during an Update, the routine waits for frame 2, even though the routines of
        // frame 1 run after the Updates.
        if (c.world().frameCount() == 1) c.Invoke(0, [&] { fromUpdate.push_back(w->frameCount()); });
    };
    Frames(5);
    EXPECT_EQ(frames, (std::vector<uint64_t>{1, 2, 3}));
    EXPECT_EQ(fromUpdate, (std::vector<uint64_t>{2}));

    std::vector<uint64_t> every;
    p->Repeat(0, 0, [&] { every.push_back(w->frameCount()); });
    Frames(2);
    // Five frames have already run, so a repeat with no wait and no period runs once in each of
    // frames 6 and 7.
    EXPECT_EQ(every, (std::vector<uint64_t>{6, 7}));
}

TEST_F(Core, RoutinesDueTogetherRunInDueOrder) {
    auto* p = Probe("A")->GetComponent<CoreProbe>();
    Log runs;
    p->Invoke(0.05, [&] { runs.push_back("late"); });
    p->Invoke(0.01, [&] { runs.push_back("early"); });
    // One long frame makes both due together. They run by due time, 0.01 s before 0.05 s, although
    // "late" was asked for first.
    w->Frame(0.1);
    EXPECT_EQ(runs, (Log{"early", "late"}));
}

TEST_F(Core, DeactivationCancelsRoutinesForGood) {
    GameObject* a = Probe("A");
    auto* p = a->GetComponent<CoreProbe>();
    int runs = 0;
    RoutineId id = p->Repeat(0, 0.1, [&] { ++runs; });
    w->Frame(0.1);
    EXPECT_EQ(runs, 1);
    a->SetActive(false);
    EXPECT_FALSE(p->IsRoutineRunning(id));
    // Coming back does not revive the routine: the count stays at 1 through the next 30 frames. A
    // component that needs it again has to ask again.
    a->SetActive(true);
    Frames(30);
    EXPECT_EQ(runs, 1);
    a->SetActive(false);
    // The id 0 means that no routine was started, so a caller can tell a refusal from a real id.
    EXPECT_EQ(p->Invoke(0, [&] { ++runs; }), 0u);  // a hidden object starts none
}

TEST_F(Core, RoutineCancellingItselfOrDestroyingItsObject) {
    GameObject* a = Probe("A");
    auto* p = a->GetComponent<CoreProbe>();
    int runs = 0;
    // Declared before the routine exists so that the lambda can capture it; Repeat fills it in
    // before the first run.
    RoutineId self = 0;
    self = p->Repeat(0, 0, [&] {
        ++runs;
        p->CancelRoutine(self);
    });
    Frames(3);
    EXPECT_EQ(runs, 1);
    p->Repeat(0, 0, [&] {
        ++runs;
        // The object goes while its own routine is still running. Three frames then carry the test
        // past the point where it is freed, and the count shows no further run.
        w->Destroy(a);
    });
    Frames(3);
    EXPECT_EQ(runs, 2);
}

// ---- Lookups ------------------------------------------------------------------------------

TEST_F(Core, Lookups) {
    // Four objects are called "Gold": an active one in Hud, a hidden one under Panel, one in Shop
    // without a component, and one among the templates. Each lookup has to pick the right one or
    // none.
    Load(R"([{"name": "Hud", "children": [
                 {"name": "Gold", "tag": "Money", "components": [{"type": "CoreProbe"}]},
                 {"name": "Panel", "active": false, "children": [
                     {"name": "Gold", "tag": "Money", "components": [{"type": "CoreLate"}]}]}]},
             {"name": "Shop", "children": [{"name": "Gold", "tag": "Money"}]},
             {"name": "Spawner", "components": [{"type": "CoreProbe", "Seen": 1}]}])",
         R"([{"name": "Gold", "tag": "Money", "components": [{"type": "CoreEarly"}]}])");
    GameObject* hudGold = w->Find("Hud")->Child("Gold");
    GameObject* panelGold = w->Find("Panel")->Child("Gold");
    GameObject* shopGold = w->Find("Shop")->Child("Gold");

    // Turns a component into its object and keeps null as null, so the table can compare every
    // lookup as a GameObject pointer.
    auto obj = [](Component* c) { return c ? &c->gameObject() : nullptr; };
    struct Case {
        const char* what;
        GameObject* got;
        GameObject* want;
    } cases[] = {
        {"name: first in creation order", w->Find("Gold"), hudGold},
        {"path picks the repeated name", w->Find("Shop/Gold"), shopGold},
        {"inactive objects match by path", w->Find("Hud/Panel/Gold"), panelGold},
        {"anchored path from a root", w->Find("/Shop/Gold"), shopGold},
        {"anchored path not from a root", w->Find("/Panel/Gold"), nullptr},
        {"missing name", w->Find("Silver"), nullptr},
        {"missing path step", w->Find("Hud/Gold/Gold"), nullptr},
        {"descendant", w->Find("Hud")->FindDescendant("Panel/Gold"), panelGold},
        {"first with tag is active", w->FindFirstWithTag("Money"), hudGold},
        {"single of a type", obj(w->FindSingle<CoreProbe>()), hudGold},
        {"a base type finds derived", obj(w->FindSingle<CoreLate>(true)), panelGold},
        {"inactive skipped by default", obj(w->FindSingle<CoreLate>()), nullptr},
        {"templates never match", obj(w->FindSingle<CoreEarly>(true)), nullptr},
        {"component below", obj(w->Find("Hud")->GetComponentInChildren<CoreLate>(true)), panelGold},
        {"component below, active only", obj(w->Find("Hud")->GetComponentInChildren<CoreLate>()), nullptr},
    };
    for (auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // The hidden Gold carries the tag too but is left out; a search by tag sees active objects
    // only.
    EXPECT_EQ(w->FindWithTag("Money"), (std::vector<GameObject*>{hudGold, shopGold}));
    // Three are the Gold in Hud, the derived CoreLate under Panel and the Spawner. The template's
    // CoreEarly is not counted. Without the argument the hidden CoreLate drops out, leaving two.
    EXPECT_EQ(w->FindAll<CoreProbe>(true).size(), 3u);
    EXPECT_EQ(w->FindAll<CoreProbe>().size(), 2u);
    EXPECT_EQ(w->Roots().size(), 3u);
    EXPECT_EQ(panelGold->Path(), "Hud/Panel/Gold");

    // The remembered answer follows activity and destruction.
    w->Find("Panel")->SetActive(true);
    EXPECT_NE(w->FindSingle<CoreLate>(), nullptr);
    w->Destroy(w->Find("Panel"));
    EXPECT_EQ(w->FindSingle<CoreLate>(true), nullptr);
    w->Destroy(hudGold);
    // With the Gold in Hud destroyed, the search has to move on to the next probe instead of
    // returning the one it found before.
    EXPECT_EQ(&w->FindSingle<CoreProbe>()->gameObject(), w->Find("Spawner"));
}

TEST_F(Core, TransformComposesThroughParents) {
    GameObject* root = w->Create("Root");
    root->localPosition = {10, 0, 0};
    root->localScale = {2, 2, 1};
    GameObject* kid = w->Create("Kid", root);
    kid->localPosition = {1, 1, 0};
    // The parent's scale applies before its position: x is 10 + 2 * 1 = 12 and y is 0 + 2 * 1 = 2.
    // SetPosition below works backwards, (0 - 10) / 2 = -5.
    EXPECT_EQ(kid->position(), (Vec3{12, 2, 0}));
    kid->SetPosition({0, 0, 0});
    EXPECT_EQ(kid->localPosition, (Vec3{-5, 0, 0}));

    GameObject* a = w->Create("Walker");
    a->Translate({1, 2, 0});
    a->localEulerAngles.y = 180;
    // Translate moves along the object's own axes. Turned by 180 degrees about y, a step of +1 in
    // x goes to -1, which takes x from 1 back to 0.
    a->Translate({1, 0, 0});
    EXPECT_EQ(a->position(), (Vec3{0, 2, 0}));
}

TEST_F(Core, ReparentingFollowsActivity) {
    GameObject* hidden = w->Create("Hidden");
    hidden->SetActive(false);
    GameObject* a = Probe("A");
    w->Frame(kFrame);
    Take();
    // Moving under a hidden parent counts as being hidden, and moving out as being shown again.
    // Awake and Start are not repeated.
    a->SetParent(hidden);
    EXPECT_EQ(Take(), (Log{"A.OnDisable"}));
    a->SetParent(nullptr);
    EXPECT_EQ(Take(), (Log{"A.OnEnable"}));
    hidden->SetParent(a);
    hidden->SetParent(hidden);  // refused: no loops
    // hidden is already a child of this object, so accepting the call would close a loop. The
    // object keeps its old place as a root.
    a->SetParent(hidden);
    EXPECT_EQ(a->parent(), nullptr);
}

// ---- Scenes -------------------------------------------------------------------------------

TEST_F(Core, SceneChangeStopsTheOutgoingSceneAtOnce) {
    w->LoadSceneNow("core_first");
    Frames(1);
    Take();
    int routineRuns = 0;
    P("Second")->Repeat(0, 0, [&] { ++routineRuns; });
    gHooks["First.Update"] = [&](Component& c) {
        if (c.world().frameCount() == 2) c.world().LoadScene("core_second");
    };
    w->Frame(kFrame);
    // First asks for the change in its Update. Both outgoing objects are told at once, and Second,
    // whose Update was still to come, gets none. Hub is persistent and is neither told nor
    // destroyed.
    EXPECT_EQ(Take(), (Log{"Hub.Update", "First.Update", "First.Leaving", "Second.Leaving",
                           // the switch at the end of the frame; the second hub never wakes its probe
                           "First.OnDisable", "First.OnDestroy", "Second.OnDisable", "Second.OnDestroy",
                           "Other.Awake", "Other.OnEnable"}));
    // The routine was due in this very frame, but routines run after the Updates, by which time
    // its scene had been stopped.
    EXPECT_EQ(routineRuns, 0);
    EXPECT_EQ(w->ActiveScene(), "core_second");
    EXPECT_FALSE(w->SceneChangePending());
    w->Frame(kFrame);
    EXPECT_EQ(Take(), (Log{"Other.Start", "Hub.Update", "Other.Update"}));
}

// After a request nothing of the outgoing scene hears of anything: not a pending Start, not
// a later physics step of the same frame, not the next component of a tapped object.
TEST_F(Core, NothingOfTheOutgoingSceneRunsAfterTheRequest) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        Log ran;      // each must appear exactly once
        Log neverRan;
    };
    auto leave = [](Component& c) { c.world().LoadScene("core_second"); };
    const std::vector<Case> cases = {
        {"a Start still pending",
         [&] {
             Probe("Fresh");
             w->LoadScene("core_second");
         },
         {}, {"Fresh.Start", "Fresh.Update"}},
        {"a trigger of a later step",
         [&] {
             GameObject* ball = Probe("Ball");
             auto* rb = ball->AddComponent<Rigidbody2D>();
             rb->gravityScale = 0;
             ball->AddComponent<CircleCollider2D>();
             // The frame of 0.1 s holds five steps of 0.02 s, so the ball moves 0.2 units in each
             // and would reach both zones within one frame if nothing stopped it.
             rb->SetVelocity({10, 0});
             for (auto [name, x] : {std::pair{"Near", 0.0f}, {"Far", 1.2f}}) {  // steps 1 and 4
                 GameObject* z = Probe(name);
                 z->localPosition = {x, 0, 0};
                 auto* c = z->AddComponent<BoxCollider2D>();
                 c->size = {0.5f, 4};
                 c->isTrigger = true;
             }
             gHooks["Near.Trigger"] = leave;
         },
         {"Near.Trigger"}, {"Far.Trigger", "Ball.Update"}},
        {"the next component of a tapped object",
         [&] {
             w->Create("Main Camera")->localPosition = {0, 0, -10};
             w->Find("Main Camera")->AddComponent<Camera>();
             GameObject* rock = Probe("Rock");
             rock->AddComponent<BoxCollider2D>()->size = {20, 20};
             // A second probe on the same object. Both would log "Rock.Tap", so a count of exactly
             // one shows that the tap went no further after the request.
             rock->AddComponent<CoreProbe>();
             gHooks["Rock.Tap"] = leave;
             // The centre of a 1080 by 1920 screen, which looks straight at the rock at the
             // origin.
             w->PointerDown(0, {540, 960});
         },
         {"Rock.Tap"}, {"Rock.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a world still in its first scene, without the hooks and log of the case
        // before.
        SetUp();
        c.setup();
        w->Frame(0.1);  // five physics steps
        for (auto& e : c.ran) EXPECT_EQ(std::count(gLog.begin(), gLog.end(), e), 1) << e;
        for (auto& e : c.neverRan) EXPECT_EQ(std::count(gLog.begin(), gLog.end(), e), 0) << e;
        EXPECT_EQ(w->ActiveScene(), "core_second");
    }
}

TEST_F(Core, ImmediateLoadInsideAFrameKeepsTheFramesObjectsUntilItsEnd) {
    w->LoadSceneNow("core_first");
    gHooks["First.Update"] = [&](Component& c) {
        // The load happens inside an Update of the scene being replaced. Its objects have to stay
        // in memory until the frame ends, since this hook is still running on one of them.
        if (c.world().frameCount() == 1) c.world().LoadSceneNow("core_second");
    };
    w->Frame(kFrame);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "Second.Update"), 0);
    EXPECT_EQ(w->ActiveScene(), "core_second");
    w->Frame(kFrame);
    // The new scene gets its Update in the next frame, and nothing of the old one runs after it.
    EXPECT_EQ(gLog.back(), "Other.Update");
}

TEST_F(Core, ReloadTellsTheSceneAndRebuildsIt) {
    w->LoadSceneNow("core_first");
    CoreProbe* old = P("First");
    // Changes the live object only. Reading 0 after the reload shows that the scene was built anew
    // and not merely kept.
    old->Seen = 5;
    w->ReloadScene();
    EXPECT_TRUE(w->SceneChangePending());
    // The notice goes out during the call, while the change itself waits for the end of the frame.
    // Second is the last to hear it.
    EXPECT_EQ(gLog.back(), "Second.Leaving(reload)");
    w->Frame(kFrame);
    EXPECT_EQ(w->ActiveScene(), "core_first");
    EXPECT_EQ(P("First")->Seen, 0);
}

TEST_F(Core, AsyncLoadByBuildIndex) {
    w->LoadSceneNow("core_first");
    EXPECT_EQ(w->ActiveSceneIndex(), 0);
    auto op = w->LoadSceneAsync(1);
    EXPECT_FALSE(op->isDone);
    EXPECT_LT(op->progress, 0.9f);
    // The load may take more than one frame, so the loop waits for isDone, but for three frames at
    // most.
    for (int i = 0; i < 3 && !op->isDone; ++i) w->Frame(kFrame);
    EXPECT_TRUE(op->isDone);
    // A finished load reports 0.9 and not 1, so a display has to treat 0.9 as full.
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_EQ(w->ActiveScene(), "core_second");
    EXPECT_EQ(w->ActiveSceneIndex(), 1);

    w->LoadScene(0);
    w->Frame(kFrame);
    EXPECT_EQ(w->ActiveScene(), "core_first");
}

// The error has to come from the call itself, not from the later frame that would apply the
// change, and its message must contain the name or index asked for.
TEST_F(Core, MissingScenesAreErrorsNamingThem) {
    struct Case {
        std::function<void()> load;
        const char* named;
    } cases[] = {
        {[&] { w->LoadScene("nowhere"); }, "\"nowhere\""},
        {[&] { w->LoadSceneNow("nowhere"); }, "\"nowhere\""},
        {[&] { w->LoadSceneAsync("../core_world/scenes/core_first"); }, "core_first"},
        {[&] { w->LoadScene(7); }, "build index 7"},
        {[&] { w->LoadSceneAsync(-1); }, "build index -1"},
        {[&] { w->ReloadScene(); }, "no active scene"},
    };
    for (auto& c : cases) {
        try {
            c.load();
            // Reached only if the call did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << "no error for " << c.named;
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // A refused request must leave nothing behind that the next frame would try to carry out.
    EXPECT_FALSE(w->SceneChangePending());
}

TEST_F(Core, PersistentObjectsSurviveWithTheirRoutines) {
    w->LoadSceneNow("core_first");  // carries a CoreHub
    w->StartPending();
    GameObject* hub = w->FindFirstWithTag("CoreHub");
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->persistent());
    // The long frame is clamped to 0.1 s, so with the ten below the hub has run for 1.1 s and
    // ticked once.
    w->Frame(1.0);
    for (int i = 0; i < 10; ++i) w->Frame(0.1);
    EXPECT_DOUBLE_EQ(hub->GetComponent<CoreHub>()->Gold, 1);

    w->LoadScene("core_second");  // carries a CoreHub too, which removes itself
    w->Frame(0.1);
    EXPECT_EQ(w->FindWithTag("CoreHub"), (std::vector<GameObject*>{hub}));
    EXPECT_EQ(w->FindSingle<CoreHub>(), hub->GetComponent<CoreHub>());
    // The hub never skipped a beat: it ran through the frame of the request as well.
    for (int i = 0; i < 9; ++i) w->Frame(0.1);
    // The frame of the change brings the time to 1.2 s and the nine after it to 2.1 s, just past
    // the second tick. A count restarted by the scene change would still be short of its first.
    EXPECT_DOUBLE_EQ(hub->GetComponent<CoreHub>()->Gold, 2);
    // Persistent objects are not told that a scene leaves; the second hub's probe never woke.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "Hub.Leaving"), 0);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "Hub.Awake"), 1);
}

TEST_F(Core, PausingAndQuittingReachRunningComponents) {
    Probe("A");
    GameObject* b = Probe("B");
    // Hidden before the calls, B hears none of the three. A hears them at once, without a frame in
    // between.
    b->SetActive(false);
    Take();
    w->Pause(true);
    w->Pause(false);
    w->Quit();
    EXPECT_EQ(Take(), (Log{"A.Pause", "A.Resume", "A.Quit"}));
}

}  // namespace
