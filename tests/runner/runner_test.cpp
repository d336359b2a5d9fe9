// The headless runner in-process: commands, targets, printed values, line errors, the store.
#include "app/runner/Runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

// A component with one field of each kind the runner prints, and a few callable methods.
class RunnerProbe : public td::Component {
public:
    // The probe scene overrides some of these defaults, which is why Gold prints as 1.55 and not
    // 0.
    double Gold = 0, Huge = 0;
    float Speed = 0;
    int Count = 0, Taps = 0, Pauses = 0;
    bool Ready = true, Flag = false;
    std::string Label;
    td::GameObject* Panel = nullptr;
    td::Text* GoldText = nullptr;
    // Stays null, to show how an empty reference prints and that it is rejected as a target.
    td::Text* Nothing = nullptr;
    std::vector<td::Text*> Texts;
    std::vector<double> Prices;

    // Also wired to the Buy button, so Count reveals both presses and direct calls.
    void Bump() { ++Count; }
    void Add(int n) { Count += n; }
    void SetFlag(bool on) { Flag = on; }
    void OnTap(const td::Pointer&) override { ++Taps; }
    // Counts only the switch into pause; a pause followed by a resume adds 1.
    void OnApplicationPause(bool paused) override { Pauses += paused ? 1 : 0; }

    // The runner finds members by the names given here, so a new field or method needs an entry
    // before a script can print or call it.
    static void Describe(td::TypeBuilder<RunnerProbe>& t) {
        t.field("Gold", &RunnerProbe::Gold).field("Huge", &RunnerProbe::Huge).field("Speed", &RunnerProbe::Speed)
            .field("Count", &RunnerProbe::Count).field("Taps", &RunnerProbe::Taps)
            .field("Pauses", &RunnerProbe::Pauses).field("Ready", &RunnerProbe::Ready)
            .field("Flag", &RunnerProbe::Flag).field("Label", &RunnerProbe::Label)
            .field("Panel", &RunnerProbe::Panel).field("GoldText", &RunnerProbe::GoldText)
            .field("Nothing", &RunnerProbe::Nothing).field("Texts", &RunnerProbe::Texts)
            .field("Prices", &RunnerProbe::Prices)
            .method("Bump", &RunnerProbe::Bump).method("Add", &RunnerProbe::Add)
            .method("SetFlag", &RunnerProbe::SetFlag);
    }
};
TD_REGISTER(RunnerProbe);

td::RunnerOptions ProbeOptions() {
    td::RunnerOptions o;
    // The macro must expand to a string literal, because it is joined to the path at compile time.
    o.dataDir = TAPDELVE_TESTS_DIR "/runner/data";
    return o;
}

struct ScriptResult {
    int status;
    std::string out, err;
};

// Runs a whole script as the program would. Unlike Execute, which throws RunnerError, a failing
// line comes back as status 2 with its message in err.
ScriptResult RunScript(td::Runner& r, const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out, err;
    int status = r.Run(in, out, err);
    return {status, out.str(), err.str()};
}

class ProbeScene : public ::testing::Test {
protected:
    // Each test gets its own runner with the scene freshly loaded, so counters start from the
    // scene's values.
    void SetUp() override { r.Execute("load probe"); }
    td::Runner r{ProbeOptions()};
};

// --- Lines the runner refuses to guess at.

TEST(RunnerLines, MalformedLinesThrowWithoutTouchingTheStore) {
    // The set-pref lines all use the key K, so one check below catches a value stored before the
    // fault was noticed. 99999999999 is too large for a 32-bit int, and 1e39 is beyond the largest
    // float, about 3.4e38. The clock command needs exactly one sign, so both "5" and "+-5" fail.
    const char* lines[] = {
        "fly",          "frames",           "frames -1",        "frames 2.5",      "frames x",
        "wait soon",    "wait -1",          "clock 5",          "clock +x",        "clock",
        "set-pref K",   "set-pref K bool 1", "set-pref K int 1.5", "set-pref K int 99999999999",
        "set-pref K float abc", "set-pref K int", "delete-pref", "delete-pref K L", "print pref",
        "print colour X", "print",          "format whole abc", "format sideways 1", "format whole",
        "pattern abc #", "pattern 5",       "quit now",         "pause 3",         "screenshot shot.bmp",
        // Values past what the store, the frame count or the tick count can hold.
        "set-pref K float 1e39", "set-pref K float -1e39", "wait 1e300", "clock +1e300", "clock -1e300",
        "clock +-5",     "clock --5",
    };
    for (const char* line : lines) {
        // A new runner for every line keeps one line's effects from hiding or causing another's
        // failure.
        td::Runner r;
        EXPECT_THROW(r.Execute(line), td::RunnerError) << line;
        EXPECT_FALSE(r.prefs().HasKey("K")) << line;
        // Matters for "quit now": the extra word must stop the command before it takes effect.
        EXPECT_FALSE(r.quitted()) << line;
    }
}

TEST_F(ProbeScene, MissingTargetsAndMembersThrow) {
    // Some of these targets exist but lack what the command needs: Panel/Title has text but cannot
    // be pressed, and Panel carries no RunnerProbe. Such lines throw, while a button that is
    // merely blocked answers "refused".
    const char* lines[] = {
        "print text Nowhere",         "press Nowhere",             "tap Nowhere",
        "print active",               "press Panel/Title",         "toggle Buy on",
        "toggle Sound maybe",         "toggle Sound",              "type Nowhere hello",
        "print text @Slider",         "print text @NoSuchType",    "print text RunnerProbe.Nothing",
        "print text RunnerProbe.Gold", "print field Nope.X",       "print field RunnerProbe.Nope",
        "print field RunnerProbe",    "print field Panel RunnerProbe.Gold", "print fill Panel/Title",
        "call RunnerProbe.Add",       "call RunnerProbe.Bump 1",   "call RunnerProbe.Nope",
        "call 5",                     "call Nowhere RunnerProbe.Bump",
    };
    for (const char* line : lines) EXPECT_THROW(r.Execute(line), td::RunnerError) << line;
    // Calls with a wrong argument count or an unknown object must fail before the method runs, so
    // Count is still 0.
    EXPECT_EQ(r.Print("field RunnerProbe.Count"), "0");
}

TEST(RunnerRun, ReportsTheLineNumberAndStopsThere) {
    td::Runner r;
    auto res = RunScript(r, "print pref A\n\n# a comment\nfly away\nset-pref A int 1\n");
    EXPECT_EQ(res.status, 2);
    EXPECT_EQ(res.out, "absent\n");
    EXPECT_EQ(res.err, "line 4: unknown command 'fly'\n");
    EXPECT_FALSE(r.prefs().HasKey("A"));
}

TEST(RunnerRun, QuitLeavesTheRestUnrun) {
    td::Runner r;
    // The first two lines end in \r\n; a carriage return left in place would spoil both the number
    // and the quit command. The unknown command at the end raises no error because it is never
    // reached.
    auto res = RunScript(r, "set-pref A int 1\r\nquit\r\nset-pref A int 2\nfly\n");
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    EXPECT_TRUE(r.quitted());
    EXPECT_EQ(r.Print("pref A"), "");  // nothing runs after quit
    // Print gives nothing after quit, so the value is read from the store directly.
    EXPECT_EQ(r.prefs().GetInt("A"), 1);
}

TEST(RunnerRun, ASceneThatFailsToLoadEndsWithItsMessage) {
    td::Runner r(ProbeOptions());
    auto res = RunScript(r, "load no-such-scene\nset-pref A int 1\n");
    EXPECT_EQ(res.status, 2);
    // Only the line prefix and the scene name are fixed; the rest of the message may change
    // freely.
    EXPECT_EQ(res.err.rfind("line 1: ", 0), 0u) << res.err;
    EXPECT_NE(res.err.find("no-such-scene"), std::string::npos) << res.err;
    EXPECT_FALSE(r.prefs().HasKey("A"));
}

// --- Stored values.

TEST(RunnerPrefs, PrintShowsTypeAndValue) {
    // 16777217 is 2^24 + 1, which a float cannot hold, so it reads back as 16777216. A string
    // value starts after a single space and keeps its other spaces, and an empty string is still a
    // stored value, distinct from "absent". NaN is accepted by set-pref but prints as
    // "unreadable".
    struct Case {
        const char* set;
        const char* print;
    } cases[] = {
        {"set-pref K int 3", "int 3"},
        {"set-pref K int -2147483648", "int -2147483648"},
        {"set-pref K float 1.5", "float 1.5"},
        {"set-pref K float 0.1", "float 0.1"},
        {"set-pref K float 16777217", "float 16777216"},  // single precision
        {"set-pref K float 3e38", "float 3e+38"},
        {"set-pref K float 3.4688339e-19", "float 3.4688339e-19"},  // no double noise
        {"set-pref K float -1.3644713e-24", "float -1.3644713e-24"},
        {"set-pref K string two  words ", "string two  words "},
        {"set-pref K string ", "string "},
        {"set-pref K float nan", "unreadable"},
    };
    for (const Case& c : cases) {
        td::Runner r;
        r.Execute(c.set);
        EXPECT_EQ(r.Print("pref K"), c.print) << c.set;
        r.Execute("delete-pref K");
        EXPECT_EQ(r.Print("pref K"), "absent") << c.set;
    }
}

TEST(RunnerPrefs, StoreFileSurvivesIntoTheNextRun) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "tapdelve-runner-store";
    // The folder name is fixed and is not removed at the end, so a store from an earlier run has
    // to go first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    td::RunnerOptions o;
    o.storePath = (dir / "save.db").string();
    {
        // The inner scope destroys this runner, and with it its hold on the file, before the
        // second one opens the same path.
        td::Runner first(o);
        auto res = RunScript(first, "set-pref Level int 7\nset-pref PlayerGold string 1E+250\n"
                                    "set-pref Gone int 1\ndelete-pref Gone\nframes 3\n");
        ASSERT_EQ(res.status, 0) << res.err;
    }
    {
        td::Runner second(o);
        EXPECT_EQ(second.Print("pref Level"), "int 7");
        EXPECT_EQ(second.Print("pref PlayerGold"), "string 1E+250");
        EXPECT_EQ(second.Print("pref Gone"), "absent");
        // This script runs no frames, so the change must reach the file on quit alone. It also
        // replaces an int with a float under the same key.
        auto res = RunScript(second, "set-pref Level float 2.5\nquit\n");
        ASSERT_EQ(res.status, 0) << res.err;
    }
    td::Runner third(o);
    EXPECT_EQ(third.Print("pref Level"), "float 2.5");
}

// --- Number texts and the two text commands.

TEST(RunnerText, FormatAndPatternPassThrough) {
    td::Runner r;
    // 1234 / 1000 is 1.234, cut to 1.23K, while zero gives an empty text and so a bare newline.
    // 0.125 is exact in binary, a true tie, and .13 shows that ties round away from zero; "#" also
    // drops the leading zero.
    EXPECT_EQ(r.Execute("format whole 1234"), "1.23K\n");
    EXPECT_EQ(r.Execute("format whole 0"), "\n");
    EXPECT_EQ(r.Execute("format percent 0.5"), "50%\n");
    EXPECT_EQ(r.Execute("pattern 0.125 #.##"), ".13\n");
    // The pattern is the rest of the line, spaces at both ends included.
    EXPECT_EQ(r.Execute("pattern 5  # HP "), " 5 HP \n");
}

// --- Clock and frames.

TEST(RunnerClock, FramesMoveTheClockBySixtiethsAndClockMovesItAlone) {
    td::Runner r;
    uint64_t start = r.clock().NowTicks();
    EXPECT_EQ(start, td::DefaultRunnerClock());
    r.Execute("frames 60");
    // Sixty frames must make exactly one second, so rounding in single frames may not add up.
    EXPECT_EQ(r.clock().NowTicks() - start, td::kTicksPerSecond);
    EXPECT_EQ(r.world().frameCount(), 60u);
    r.Execute("wait 1");
    EXPECT_EQ(r.world().frameCount(), 120u);
    r.Execute("wait 0.01");  // less than a frame still runs one
    EXPECT_EQ(r.world().frameCount(), 121u);
    uint64_t before = r.clock().NowTicks();
    r.Execute("clock +3600");
    r.Execute("clock -0.5");
    // Forward 3600 s and back 0.5 s. The frame count below stays at 121 because clock changes the
    // time without running the world.
    EXPECT_EQ(r.clock().NowTicks() - before, 3600 * td::kTicksPerSecond - td::kTicksPerSecond / 2);
    EXPECT_EQ(r.world().frameCount(), 121u);
}

TEST(RunnerClock, OptionsSetTheStartAndTheSeed) {
    td::RunnerOptions o;
    o.clockTicks = 12345;
    o.seed = 9;
    // Two runners with equal options must draw the same numbers, which makes a script repeatable.
    td::Runner a(o), b(o);
    EXPECT_EQ(a.clock().NowTicks(), 12345u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.random().Range(0, 1000000), b.random().Range(0, 1000000));
}

// --- Targets and printed values in a scene.

TEST_F(ProbeScene, PrintsFieldsInTheirShortestForms) {
    // Object names may contain spaces, so in "Row 7 RunnerProbe.Label" the last word is the member
    // and everything before it is the object. "@CircleCollider2D" picks an object by component
    // type, and "RunnerProbe.GoldText" follows the reference to its target. A path such as
    // Other/Title separates objects that share a name, and null entries keep their place in a
    // printed list.
    struct Case {
        const char* what;
        const char* value;
    } cases[] = {
        {"field RunnerProbe.Gold", "1.55"},
        {"field RunnerProbe.Huge", "1e+250"},
        {"field RunnerProbe.Speed", "0.1"},
        {"field RunnerProbe.Count", "0"},
        {"field RunnerProbe.Ready", "1"},
        {"field RunnerProbe.Label", "two words"},
        {"field RunnerProbe.Panel", "Panel"},
        {"field RunnerProbe.GoldText", "Title"},
        {"field RunnerProbe.Nothing", "null"},
        {"field RunnerProbe.Texts", "Title, null, Title"},
        {"field RunnerProbe.Prices", "1.5, 1e+250"},
        {"field Coin RunnerProbe.Label", "coin"},
        {"field Row 7 RunnerProbe.Label", "row"},
        {"field @CircleCollider2D RunnerProbe.Label", "coin"},
        {"field Buy Button.onClick", "RunnerProbe.Bump"},
        {"field Bar Image.fillAmount", "0.25"},
        {"field Main Camera Camera.background", "0.1, 0.1, 0.15, 1"},
        {"fill Bar", "0.25"},
        {"text Buy", "Buy"},  // the text below the target
        {"text Panel/Title", "Hello"},
        {"text Other/Title", "Bye"},
        {"text Row 7/Price", "1.5K"},
        {"text RunnerProbe.GoldText", "Hello"},
        {"active Hidden", "0"},
        {"active RunnerProbe.Panel", "1"},
        {"active @InputField", "1"},
        {"interactable Locked", "0"},
        {"interactable Buy", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Print(c.what), c.value) << c.what;
}

TEST_F(ProbeScene, PressGoesThroughOnlyWhereAFingerCould) {
    EXPECT_EQ(r.Execute("press Buy"), "");
    EXPECT_EQ(r.Print("field RunnerProbe.Count"), "1");
    // A refusal is an ordinary answer and not an error, so a script can go on after it.
    for (const char* refused : {"press Locked", "press Hidden", "press Covered"})
        EXPECT_EQ(r.Execute(refused), "refused\n") << refused;
    EXPECT_EQ(r.Print("field RunnerProbe.Count"), "1");
    EXPECT_EQ(r.world().frameCount(), 1u);  // a refused press runs no frame
}

TEST_F(ProbeScene, ToggleTypeTapAndCall) {
    EXPECT_EQ(r.Execute("toggle Sound on"), "");
    EXPECT_EQ(r.Print("field RunnerProbe.Flag"), "1");
    r.Execute("toggle Sound off");
    EXPECT_EQ(r.Print("field RunnerProbe.Flag"), "0");

    // The doubled and trailing spaces are part of the typed text and must survive.
    r.Execute("type Name Sir  Knight ");
    EXPECT_EQ(r.Print("text Name"), "Sir  Knight ");  // the field's text, not its placeholder

    // Coin has a probe of its own; the tap must reach that one and leave the scene's first probe
    // at 0.
    r.Execute("tap Coin");
    EXPECT_EQ(r.Print("field Coin RunnerProbe.Taps"), "1");
    EXPECT_EQ(r.Print("field RunnerProbe.Taps"), "0");

    r.Execute("call RunnerProbe.Add 5");
    // Without an object name the call above goes to the first probe; this one names Row 7, so the
    // totals stay apart at 5 and -2.
    r.Execute("call Row 7 RunnerProbe.Add -2");
    EXPECT_EQ(r.Print("field RunnerProbe.Count"), "5");
    EXPECT_EQ(r.Print("field Row 7 RunnerProbe.Count"), "-2");

    r.Execute("pause");
    r.Execute("resume");
    EXPECT_EQ(r.Print("field RunnerProbe.Pauses"), "1");
}

TEST_F(ProbeScene, ADestroyedObjectIsNoTarget) {
    // No frame runs between the destruction and the lookup, so the object must stop being a target
    // at once.
    r.world().Destroy(r.world().Find("Bar"));
    EXPECT_THROW(r.Execute("print fill Bar"), td::RunnerError);
}

}  // namespace

namespace {

// PNG stores sizes with the high byte first. The top byte is widened to unsigned before the shift,
// as 200 << 24 would not fit an int.
uint32_t BigEndian(const unsigned char* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

TEST_F(ProbeScene, ScreenshotWritesAFullCanvasPng) {
    namespace fs = std::filesystem;
    fs::path file = fs::path(::testing::TempDir()) / "tapdelve-runner-shot.png";
    // With any older shot gone, the file can only open below if this command wrote it.
    fs::remove(file);
    r.Execute("screenshot " + file.string());
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // 24 bytes reach just far enough: an 8-byte signature, the length and type of the first chunk,
    // then the width at 16 and the height at 20.
    unsigned char head[24] = {};
    size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    ASSERT_EQ(got, sizeof head);
    // The first signature byte is not a letter, so the name starts at the second.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    EXPECT_EQ(BigEndian(head + 16), 1080u);
    EXPECT_EQ(BigEndian(head + 20), 1920u);

    // A path that cannot be written must raise an error and not pass silently.
    EXPECT_THROW(r.Execute("screenshot " + (file.parent_path() / "no-such-dir" / "x.png").string()),
                 td::RunnerError);
}

}  // namespace
