/*
 * Runs the game from text commands, one per line, against a World that the constructor wires to
 * its services. Execute splits off the first word, finds its handler in the Commands table and
 * passes it the rest of the line; the handler returns the text to print or throws RunnerError. Run
 * feeds a script through Execute and turns the first exception into an exit status. Game time
 * passes through Runner::Frames, which moves the clock before each world frame. Once quitted_ is
 * set, further lines and frames do nothing.
 */
#include "app/runner/Runner.h"

#include "app/runner/Inspect.h"
#include "sdl/Screenshot.h"
#include "shared/Format.h"
#include "shared/Stamps.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <istream>
#include <limits>
#include <ostream>
#include <string_view>

namespace td {

using runner::ResolveTarget;

uint64_t DefaultRunnerClock() { return TicksFromDate(2026, 1, 1, 12, 0, 0); }

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The result is a view into s, so the caller's text must outlive it. A CR is dropped at the end
// only, where a Windows line ending leaves it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && (IsSpace(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A command line being taken apart: tokens split at spaces, or the verbatim rest.
struct Line {
    std::string_view text;

    // Leaves the separating space in text, so Rest can tell it from spaces that belong to the
    // value. At the end of the line the result is empty, which Need turns into a usage error.
    std::string_view Token() {
        while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
        size_t end = 0;
        while (end < text.size() && !IsSpace(text[end])) ++end;
        std::string_view t = text.substr(0, end);
        text.remove_prefix(end);
        return t;
    }
    // Everything after the one space that ends the previous token, spaces included.
    std::string_view Rest() {
        // This consumes the separator, so a second call would eat a further space if the remainder
        // starts with one.
        if (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
        return text;
    }
    bool AtEnd() const { return Trim(text).empty(); }
};

struct Token {
    std::string_view text;
    // Lets a caller cut the line after a given word and keep the original spacing inside a name of
    // several words.
    size_t end;  // offset just past it in the line
};

// "a  bc" gives "a" with end 1 and "bc" with end 5.
std::vector<Token> Tokens(std::string_view s) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        // Trailing spaces bring i to the end with nothing collected; the test keeps them from
        // adding an empty token.
        if (i > start) out.push_back({s.substr(start, i - start), i});
    }
    return out;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

RunnerError Malformed(std::string_view value) { return RunnerError("malformed value " + Quoted(value)); }

template <class T> std::optional<T> ParseWhole(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text has to be used up: "12x", a leading "+" and a number too large for T all give
    // nullopt.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

double ParseNumber(std::string_view s) {
    auto v = ParseDecimal(s);
    if (!v || !std::isfinite(*v)) throw Malformed(s);
    return *v;
}

float ParseFloatPref(std::string_view s) {
    // These three spellings are matched first because ParseNumber rejects every value that is not
    // finite.
    if (s == "nan") return std::nanf("");
    if (s == "inf") return INFINITY;
    if (s == "-inf") return -INFINITY;
    // Beyond the float range is as malformed as an int past 32 bits, not a silent infinity.
    float v = float(ParseNumber(s));
    if (!std::isfinite(v)) throw Malformed(s);
    return v;
}

// The widget a player presses on obj (Button, Toggle, Slider, InputField), switched on or
// not; with below, also on the first descendant that carries one.
Component* WidgetOn(const GameObject& obj, bool below = true) {
    // The object's own components win over its children, and the search below goes depth first,
    // skipping destroyed children with all they carry.
    for (auto& c : obj.components()) {
        Component* w = c.get();
        if (dynamic_cast<Button*>(w) || dynamic_cast<Toggle*>(w) || dynamic_cast<Slider*>(w) ||
            dynamic_cast<InputField*>(w))
            return w;
    }
    if (!below) return nullptr;
    for (GameObject* child : obj.children())
        if (!child->destroyed())
            if (Component* w = WidgetOn(*child)) return w;
    return nullptr;
}

Vec2 RectCentre(const GameObject& obj) {
    // The RectTransform is used unchecked, so callers make sure that obj has one first, as Tap and
    // Reachable do.
    Rect r = obj.GetComponent<RectTransform>()->ScreenRect();
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Whether a press at the widget's centre lands on it. Input routing does not pass a press
// on from whatever covers the widget, not even from a part of the widget itself.
bool PressReaches(const World& world, const GameObject& target) {
    return WidgetAt(world, RectCentre(target)) == &target;
}

}  // namespace

// A friend of Runner, so that a handler can set quitted_. Each handler receives the line with the
// command name already taken off and returns an empty string when it has nothing to print.
struct Runner::Commands {
    using Fn = std::string (*)(Runner&, Line&);

    // Throws only when something is left on the line, so it belongs after the last token is taken
    // and before the command changes anything.
    static void Usage(const Line& line, const char* usage) {
        if (!line.AtEnd()) throw RunnerError(std::string("usage: ") + usage);
    }
    static std::string_view Need(std::string_view token, const char* usage) {
        if (token.empty()) throw RunnerError(std::string("usage: ") + usage);
        return token;
    }
    // Takes all that is left of the line, since names and paths may hold spaces; the target must
    // therefore be the command's last argument.
    static std::string_view NeedTarget(Line& line, const char* usage) {
        return Need(Trim(line.Rest()), usage);
    }

    static std::string SetPref(Runner& r, Line& line) {
        const char* usage = "set-pref KEY int|float|string VALUE";
        std::string key(Need(line.Token(), usage));
        std::string_view type = Need(line.Token(), usage);
        if (type != "int" && type != "float" && type != "string") throw Malformed(type);
        // After the type, text still holds the separator if one was written. "set-pref K string"
        // is thus a usage error, while the same line with one space after it stores an empty
        // string.
        if (line.text.empty()) throw RunnerError(std::string("usage: ") + usage);
        std::string_view value = line.Rest();
        if (type == "string") {
            r.prefs().SetString(key, std::string(value));
        } else if (type == "int") {
            // Numbers may have spaces around them, unlike strings, which are stored verbatim.
            // 2147483648 is refused because it does not fit 32 bits.
            auto v = ParseWhole<int32_t>(Trim(value));
            if (!v) throw Malformed(value);
            r.prefs().SetInt(key, *v);
        } else {
            r.prefs().SetFloat(key, ParseFloatPref(Trim(value)));
        }
        // No frame runs in this command, so it calls CommitFrame itself, as DeletePref does.
        r.prefs().CommitFrame();
        return {};
    }

    static std::string DeletePref(Runner& r, Line& line) {
        std::string key(Need(line.Token(), "delete-pref KEY"));
        // Checked before the delete, so "delete-pref A B" fails with A still in place.
        Usage(line, "delete-pref KEY");
        r.prefs().DeleteKey(key);
        r.prefs().CommitFrame();
        return {};
    }

    static std::string Load(Runner& r, Line& line) {
        std::string scene(Need(line.Token(), "load SCENE"));
        Usage(line, "load SCENE");
        r.world().LoadSceneNow(scene);
        // Starts what the load created without running a frame, so the clock stays where it was.
        r.world().StartPending();
        return {};
    }

    static std::string Frames(Runner& r, Line& line) {
        std::string_view n = Need(line.Token(), "frames N");
        Usage(line, "frames N");
        auto count = ParseWhole<int>(n);
        // Zero is accepted and runs nothing.
        if (!count || *count < 0) throw Malformed(n);
        r.Frames(*count);
        return {};
    }

    // A part of a frame counts as a whole one: 0.51 seconds is 30.6 frames and runs 31.
    static std::string Wait(Runner& r, Line& line) {
        std::string_view s = Need(line.Token(), "wait SECONDS");
        Usage(line, "wait SECONDS");
        double seconds = ParseNumber(s);
        if (seconds < 0) throw Malformed(s);
        // Whole frames of 1/60 s until the time has passed; the tolerance keeps "wait 1"
        // at 60 frames despite the rounding of seconds * 60.
        double frames = std::ceil(seconds / kFrameTime - 1e-6);
        // Converting a double beyond the int range is undefined, so the limit is tested before the
        // cast below.
        if (frames > double(std::numeric_limits<int>::max())) throw Malformed(s);
        r.Frames(int(frames));
        return {};
    }

    // Moves the clock alone; no world frame runs here. The sign is required, which keeps a move
    // apart from an absolute time.
    static std::string Clock(Runner& r, Line& line) {
        const char* usage = "clock +SECONDS | clock -SECONDS";
        std::string_view s = Need(line.Token(), usage);
        Usage(line, usage);
        if (s[0] != '+' && s[0] != '-') throw Malformed(s);
        double seconds = ParseNumber(s.substr(1));
        if (seconds < 0) throw Malformed(s);  // one sign only: "clock +-5" is no move
        // A move the tick count cannot hold would wrap the clock (backwards it stops at year 1).
        double ticks = std::round(seconds * double(kTicksPerSecond));
        // Either direction needs a tick count below 2^64. A forward move must also fit into what
        // is left between the current time and the largest count, so the second test applies to
        // "+" only.
        constexpr double kTickRange = 18446744073709551616.0;  // 2^64
        if (ticks >= kTickRange || (s[0] == '+' && ticks > double(UINT64_MAX - r.clock().NowTicks())))
            throw Malformed(s);
        r.clock().AdvanceSeconds(s[0] == '-' ? -seconds : seconds);
        return {};
    }

    // A finger down and up at one point, then the frame that handles it.
    static void Click(Runner& r, Vec2 at) {
        r.world().PointerDown(0, at);
        r.world().PointerUp(0, at);
        r.Frames(1);
    }

    // Aims at a point and does not ask what lies there: unlike press, it never answers "refused",
    // and whatever covers the target may get the tap.
    static std::string Tap(Runner& r, Line& line) {
        GameObject* obj = ResolveTarget(r.world(), NeedTarget(line, "tap TARGET"));
        Vec2 at;
        if (obj->GetComponent<RectTransform>()) {
            at = RectCentre(*obj);
        } else {
            // An object without a rect has only a world position, which takes the main camera to
            // turn into a screen point.
            Camera* cam = r.world().mainCamera();
            if (!cam) throw RunnerError("no camera to tap " + Quoted(obj->name()) + " through");
            at = cam->WorldToScreenPoint(obj->position());
        }
        Click(r, at);
        return {};
    }

    // The widget w of obj when a player could press it now; null (the press is refused) when
    // it is hidden, switched off, not interactable or covered at its centre.
    static Component* Reachable(Runner& r, const GameObject& obj, Component* w, const char* what) {
        // A target of the wrong kind is an error in the script and throws. A widget that cannot be
        // pressed at the moment is a normal outcome, which a script can observe as "refused".
        if (!w) throw RunnerError(Quoted(obj.name()) + " is not " + what);
        // Must come before PressReaches, which reads the rect without a check.
        if (!obj.GetComponent<RectTransform>()) throw RunnerError(Quoted(obj.name()) + " has no rect");
        if (!WidgetShown(obj) || !w->enabled || !Interactable(*w) || !PressReaches(r.world(), obj))
            return nullptr;
        return w;
    }

    static std::string Press(Runner& r, Line& line) {
        GameObject* obj = ResolveTarget(r.world(), NeedTarget(line, "press TARGET"));
        // Passing false demands the widget on the object itself, because Reachable tests that
        // object's own rect and visibility. Any of the kinds WidgetOn knows will do, not just a
        // Button.
        if (!Reachable(r, *obj, WidgetOn(*obj, false), "a button")) return "refused\n";
        Click(r, RectCentre(*obj));
        return {};
    }

    static std::string SetToggle(Runner& r, Line& line) {
        const char* usage = "toggle TARGET on|off";
        auto tokens = Tokens(line.text);
        if (tokens.size() < 2) throw RunnerError(std::string("usage: ") + usage);
        // The state is the last word, so everything before it can be a target with spaces.
        std::string_view state = tokens.back().text;
        if (state != "on" && state != "off") throw Malformed(state);
        // Cuts after the last word but one: from " Main Menu/Sound on" the cut at offset 16 leaves
        // "Main Menu/Sound" once trimmed.
        std::string_view target = Trim(line.text.substr(0, tokens[tokens.size() - 2].end));
        GameObject* obj = ResolveTarget(r.world(), target);
        auto* t = obj->GetComponent<Toggle>();
        if (!Reachable(r, *obj, t, "a toggle")) return "refused\n";
        // Sets the named state instead of clicking, so the result does not depend on the state
        // before.
        t->SetIsOn(state == "on");
        r.Frames(1);
        return {};
    }

    static std::string Type(Runner& r, Line& line) {
        const char* usage = "type TARGET TEXT";
        std::string_view rest = line.Rest();
        // The target is the shortest leading run of words that names an input field.
        for (const Token& t : Tokens(rest)) {
            std::string_view target = Trim(rest.substr(0, t.end));
            GameObject* obj = nullptr;
            // A prefix that names nothing is no error yet, because the name may go on: for "type
            // Name Field hi", "Name" is tried first and then "Name Field".
            try {
                obj = ResolveTarget(r.world(), target);
            } catch (const RunnerError&) {
                continue;
            }
            auto* f = obj->GetComponent<InputField>();
            // An object without an input field does not end the search either; a longer prefix may
            // still name one.
            if (!f) continue;
            if (!Reachable(r, *obj, f, "an input field")) return "refused\n";
            // Only the one separating space goes. Two spaces before "hi" type " hi", and a target
            // with nothing after it empties the field.
            std::string_view text = rest.substr(t.end);
            if (!text.empty()) text.remove_prefix(1);
            f->SetText(std::string(text));
            r.Frames(1);
            return {};
        }
        if (Trim(rest).empty()) throw RunnerError(std::string("usage: ") + usage);
        throw RunnerError("no input field in " + Quoted(Trim(rest)));
    }

    static std::string Pause(Runner& r, Line& line) {
        Usage(line, "pause");
        r.world().Pause(true);
        return {};
    }

    static std::string Resume(Runner& r, Line& line) {
        Usage(line, "resume");
        r.world().Pause(false);
        return {};
    }

    // "[PATH] TYPE.NAME rest...": the component and the member name. PATH may hold spaces.
    struct MemberRef {
        // Not null in what Member returns, since it throws when no component is found.
        Component* component;
        const TypeInfo& type;
        std::string name;
    };
    // memberToken is the index of the TYPE.NAME word in tokens, which must have been cut from this
    // same line, because their end offsets are used on it. The words before it form the path.
    static MemberRef Member(Runner& r, std::string_view line, size_t memberToken, const std::vector<Token>& tokens) {
        auto [typeName, member] = runner::SplitMember(tokens[memberToken].text);
        const TypeInfo& type = runner::TypeNamed(typeName);
        Component* c = nullptr;
        // No word before the member means no path, so the type's single instance is taken.
        if (memberToken == 0) {
            c = runner::SingleInstance(r.world(), type);
            if (!c) throw RunnerError("no " + typeName + " in the scene");
        } else {
            std::string_view path = Trim(line.substr(0, tokens[memberToken - 1].end));
            GameObject* obj = ResolveTarget(r.world(), path);
            c = runner::ComponentOn(*obj, type);
            if (!c) throw RunnerError(Quoted(path) + " carries no " + typeName);
        }
        return {c, type, member};
    }

    static std::string Call(Runner& r, Line& line) {
        std::string_view rest = line.Rest();
        auto tokens = Tokens(rest);
        std::vector<double> args;
        size_t i = tokens.size();
        // Arguments are collected from the back, as the path may have any number of words. In
        // "Shop Item 2 Buyer.Buy 3 1" the scan takes 1 and 3 and stops at "Buyer.Buy", so the 2
        // stays in the path "Shop Item 2".
        while (i > 0) {
            auto v = ParseDecimal(tokens[i - 1].text);
            if (!v) break;
            // Inserting at the front restores the written order.
            args.insert(args.begin(), *v);
            --i;
        }
        // Covers an empty line as well as one made of numbers only, and keeps i - 1 below from
        // wrapping.
        if (i == 0) throw RunnerError("usage: call [PATH] TYPE.METHOD [NUMBER...]");
        MemberRef ref = Member(r, rest, i - 1, tokens);
        const MethodInfo* m = ref.type.Method(ref.name);
        if (!m) throw RunnerError("no method " + Quoted(tokens[i - 1].text));
        // The count is checked before the call, so m->call gets exactly as many numbers as the
        // method declares.
        if (args.size() != size_t(m->arity))
            throw RunnerError(std::string(tokens[i - 1].text) + " takes " + ShortestText(m->arity) +
                              " numbers, not " + ShortestText(double(args.size())));
        m->call(*ref.component, args);
        // What the call created starts now, as after any handler.
        r.world().StartPending();
        return {};
    }

    static std::string Print(Runner& r, Line& line) {
        const char* usage = "print text|active|interactable|fill TARGET | print field [PATH] TYPE.FIELD | print pref KEY";
        std::string_view what = Need(line.Token(), usage);
        if (what == "pref") {
            std::string key(Need(line.Token(), usage));
            Usage(line, usage);
            Prefs& p = r.prefs();
            // Asked first so that a missing key prints "absent" and stays distinct from a stored
            // value that no typed read returns.
            if (!p.HasKey(key)) return "absent\n";
            // The first typed read that yields a value decides the word printed in front of it.
            if (auto v = p.Int(key)) return "int " + ShortestText(*v) + "\n";
            if (auto v = p.Float(key)) return "float " + runner::FloatText(*v) + "\n";
            if (auto v = p.String(key)) return "string " + *v + "\n";
            return "unreadable\n";  // present, but no read returns it (a float that is not finite)
        }
        if (what == "field") {
            std::string_view rest = line.Rest();
            auto tokens = Tokens(rest);
            if (tokens.empty()) throw RunnerError(std::string("usage: ") + usage);
            // The member is the last word here, as print field takes no arguments after it.
            MemberRef ref = Member(r, rest, tokens.size() - 1, tokens);
            const FieldInfo* f = ref.type.Field(ref.name);
            if (!f) throw RunnerError("no field " + Quoted(tokens.back().text));
            return runner::FieldText(*ref.component, *f) + "\n";
        }
        // Tested before the target is resolved, so a misspelt word is reported as such and not as
        // a missing object.
        if (what != "text" && what != "active" && what != "interactable" && what != "fill") throw Malformed(what);
        GameObject* obj = ResolveTarget(r.world(), NeedTarget(line, usage));
        if (what == "active") return obj->activeInHierarchy() ? "1\n" : "0\n";
        if (what == "text") {
            // An input field's own text comes before any label or placeholder below it.
            if (auto* f = obj->GetComponent<InputField>()) return f->text + "\n";
            if (auto* t = obj->GetComponentInChildren<Text>(true)) return t->text + "\n";
            if (auto* f = obj->GetComponentInChildren<InputField>(true)) return f->text + "\n";
            throw RunnerError(Quoted(obj->name()) + " has no text");
        }
        if (what == "fill") {
            if (auto* img = obj->GetComponentInChildren<Image>(true)) return runner::FloatText(img->fillAmount) + "\n";
            throw RunnerError(Quoted(obj->name()) + " has no image");
        }
        // Looser than press: the widget may sit below the target, and neither visibility nor
        // covering is considered. A 1 here does not mean that press will go through.
        Component* w = WidgetOn(*obj);
        if (!w) throw RunnerError(Quoted(obj->name()) + " has no button, toggle or slider");
        return Interactable(*w) ? "1\n" : "0\n";
    }

    static std::string FormatCmd(Runner&, Line& line) {
        const char* usage = "format FORM VALUE";
        std::string_view name = Need(line.Token(), usage);
        std::string_view value = Need(line.Token(), usage);
        Usage(line, usage);
        auto form = LadderByName(name);
        if (!form) throw RunnerError("unknown form " + Quoted(name));
        return Format(*form, ParseNumber(value)) + "\n";
    }

    static std::string PatternCmd(Runner&, Line& line) {
        std::string_view value = Need(line.Token(), "pattern VALUE PATTERN");
        // The pattern is the verbatim rest and may hold spaces. It may even be empty, but then the
        // space after VALUE must be there.
        if (line.text.empty()) throw RunnerError("usage: pattern VALUE PATTERN");
        double v = ParseNumber(value);
        return Pattern(v, line.Rest()) + "\n";
    }

    static std::string Screenshot(Runner& r, Line& line) {
        std::string path(Trim(line.Rest()));
        // Five characters are the least that leave a name before ".png"; the length test also
        // keeps size() - 4 from wrapping on short paths.
        if (path.size() < 5 || path.substr(path.size() - 4) != ".png") throw RunnerError("usage: screenshot FILE.png");
        std::string error;
        if (!sdl::RenderScreenshot(r.world(), path, &error)) throw RunnerError("screenshot: " + error);
        return {};
    }

    static std::string Quit(Runner& r, Line& line) {
        Usage(line, "quit");
        r.world().Quit();
        // From here on Execute returns nothing for any line, and Frames stops its loop.
        r.quitted_ = true;
        return {};
    }

    static Fn Find(std::string_view name) {
        // Names match exactly, including case. A new command needs its handler and an entry here;
        // without the entry Execute reports it as unknown.
        static const std::pair<std::string_view, Fn> table[] = {
            {"set-pref", SetPref}, {"delete-pref", DeletePref}, {"load", Load},
            {"frames", Frames},    {"wait", Wait},              {"clock", Clock},
            {"tap", Tap},          {"press", Press},            {"toggle", SetToggle},
            {"type", Type},        {"pause", Pause},            {"resume", Resume},
            {"print", Print},      {"call", Call},              {"format", FormatCmd},
            {"pattern", PatternCmd}, {"screenshot", Screenshot}, {"quit", Quit},
        };
        for (auto& [n, fn] : table)
            if (n == name) return fn;
        return nullptr;
    }
};

// clock_ and random_ read options_, not the parameter, which has been moved from by then. This
// relies on options_ being declared before them in the class.
Runner::Runner(RunnerOptions options)
    : options_(std::move(options)), clock_(options_.clockTicks), random_(options_.seed) {
    if (options_.dataDir.empty()) options_.dataDir = TAPDELVE_ROOT "/data";
    const bool memory = options_.storePath.empty();
    prefs_ = memory ? MakeMemoryPrefs() : MakeSqlitePrefs(options_.storePath, &log_);
    games_ = MakeLocalGameServices(memory ? std::string() : options_.storePath + ".profile", &log_);
    // Links are only recorded: a script never opens a browser.
    auto links = std::make_unique<RecordingLinks>();
    // The plain pointer is taken before ownership moves to links_. It stays valid as long as the
    // Runner keeps that object.
    recLinks_ = links.get();
    links_ = std::move(links);
    // Only an in-memory run records analytics and notifications; with a store path their recorded
    // pointers stay null.
    if (memory) {
        auto analytics = std::make_unique<RecordingAnalytics>();
        recAnalytics_ = analytics.get();
        analytics_ = std::move(analytics);
        auto notifications = std::make_unique<RecordingNotifications>();
        recNotifications_ = notifications.get();
        notifications_ = std::move(notifications);
    } else {
        analytics_ = MakeFileAnalytics(options_.storePath + ".analytics.jsonl", &clock_);
        notifications_ = MakeLogNotifications(log_);
    }
    std::string csv = options_.dataDir + "/localization.csv";
    std::error_code ec;
    std::string error;
    // A missing file is passed over silently, and one that fails to load is logged; neither stops
    // the runner. The ec overload keeps exists from throwing.
    if (std::filesystem::exists(csv, ec) && !loc_.LoadFile(csv, &error))
        log_.Write("texts not loaded, showing keys: " + error);
    services_ = std::unique_ptr<Services>(new Services{*prefs_, clock_, random_, loc_, *games_, *analytics_, *links_,
                                                       *notifications_, log_, options_.dataDir,
                                                       TAPDELVE_ROOT "/assets"});
    // Built last because it works on the services assembled above.
    world_ = std::make_unique<World>(*services_);
}

Runner::~Runner() {
    // The world goes first, while its services still exist, so that anything stored during its
    // teardown is included in the flush. An exception leaving a destructor would end the program,
    // hence the empty catch.
    world_.reset();
    try {
        prefs_->Flush();
    } catch (...) {
    }
}

void Runner::Flush() { prefs_->Flush(); }

void Runner::Frames(int n) {
    constexpr uint64_t kFramesPerSecond = 60;
    for (int i = 0; i < n && !quitted_; ++i) {
        // Each step is the difference of two rounded-down totals, so rounding errors do not add
        // up: any 60 frames in a row advance exactly kTicksPerSecond. With 100 ticks a second the
        // first steps would be 1, 2 and 2.
        uint64_t before = framesRun_ * kTicksPerSecond / kFramesPerSecond;
        ++framesRun_;
        // Set before the world's frame, so the frame already sees its own time.
        clock_.Set(clock_.NowTicks() + framesRun_ * kTicksPerSecond / kFramesPerSecond - before);
        world_->Frame(kFrameTime);
        if (world_->QuitRequested()) {  // the game's own quit button
            world_->Quit();
            quitted_ = true;
        }
    }
}

std::string Runner::Execute(const std::string& text) {
    std::string_view s = Trim(text);
    // The trimmed copy serves only this test; the handlers work on raw, which keeps trailing
    // spaces.
    if (s.empty() || s.front() == '#' || quitted_) return {};
    // Keep the line's tail verbatim (patterns and texts may end in spaces); only a CR goes.
    std::string_view raw = text;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    while (!raw.empty() && IsSpace(raw.front())) raw.remove_prefix(1);
    Line line{raw};
    std::string_view name = line.Token();
    Commands::Fn fn = Commands::Find(name);
    if (!fn) throw RunnerError("unknown command " + Quoted(name));
    return fn(*this, line);
}

std::string Runner::Print(const std::string& what) {
    std::string out = Execute("print " + what);
    // Removes one line end only; line breaks that belong to the value itself stay.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

int Runner::Run(std::istream& script, std::ostream& out, std::ostream& err) {
    std::string text;
    int number = 0;
    int status = 0;
    while (!quitted_ && std::getline(script, text)) {
        // Blank and comment lines count too, so the reported number matches the script as an
        // editor shows it.
        ++number;
        try {
            out << Execute(text);
            out.flush();
        } catch (const std::exception& e) {
            err << "line " + ShortestText(number) + ": " + e.what() + "\n";
            // A bad line or bad scene data is the script's fault; anything else is the game's.
            status = dynamic_cast<const RunnerError*>(&e) || dynamic_cast<const SceneError*>(&e) ? 2 : 1;
        }
        if (status) break;
    }
    // Also reached after a failing line, so what the earlier lines stored is kept. After a quit
    // this flush is skipped, and the destructor still makes one.
    if (!quitted_) Flush();
    return status;
}

}  // namespace td
