// tapdelve: the game in its window.
#include "engine/Engine.h"
#include "sdl/GameWindow.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: tapdelve [--data DIR] [--assets DIR] [--store PATH] [--scene NAME] [--quit-after-frames N]\n"
    "  --data    scenes, catalogue and texts (default: the game's data/)\n"
    "  --assets  sprites, sounds and fonts (default: the game's assets/)\n"
    "  --store   the save file (default: tapdelve.db in the user's data folder)\n"
    "  --scene   the first scene (default: the first scene of data/scenes/build.json)\n"
    "  --quit-after-frames  leave as on quit after N frames\n";

// Settings from the command line. An empty store or scene means "not given" and is replaced in
// RunGame; quitAfterFrames stays 0 when not given, a value the parser refuses from the user.
struct Options {
    std::string dataDir = TAPDELVE_ROOT "/data";
    std::string assetsDir = TAPDELVE_ROOT "/assets";
    std::string store;
    std::string scene;
    int quitAfterFrames = 0;
};

// Only prints; the caller picks the exit code.
void Fail(const std::string& message) { std::fprintf(stderr, "tapdelve: %s\n", message.c_str()); }

// Returns false (after saying why) on a malformed command line.
bool ParseOptions(int argc, char** argv, Options& o, bool& help) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Help ends parsing at once, so arguments after it are not checked: "--help --bogus"
        // succeeds, while "--bogus --help" fails on the first word.
        if (a == "--help" || a == "-h") {
            help = true;
            return true;
        }
        // The four text options differ only in where the value goes, so a pointer to the
        // destination lets them share the code below. Null means the argument is the frame count
        // or unknown.
        std::string* target = a == "--data" ? &o.dataDir : a == "--assets" ? &o.assetsDir
                            : a == "--store" ? &o.store : a == "--scene" ? &o.scene : nullptr;
        bool frames = a == "--quit-after-frames";
        if (!target && !frames) {
            Fail("unknown option " + std::string(a));
            return false;
        }
        // Must come before the ++i below, which would otherwise step past the last argument. The
        // next word is taken as the value whatever it looks like, even if it starts with "--".
        if (i + 1 >= argc) {
            Fail(std::string(a) + " needs a value");
            return false;
        }
        std::string_view v = argv[++i];
        if (target) {
            *target = v;
            continue;
        }
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.quitAfterFrames);
        // All three tests are needed: "abc" or a number too large for int sets ec, "12x" parses as
        // 12 but leaves end short of the text's end, and "0" or "-3" parses fully but is below 1.
        if (ec != std::errc{} || end != v.data() + v.size() || o.quitAfterFrames < 1) {
            Fail("--quit-after-frames needs a whole number of at least 1, not " + std::string(v));
            return false;
        }
    }
    return true;
}

// The first scene of the build list whose file exists, else the placeholder.
std::string FirstScene(const std::string& dataDir) {
    fs::path scenes = fs::path(dataDir) / "scenes";
    // A missing list is accepted and leads to the placeholder, but a list that exists and is
    // malformed throws, so a typo in it is reported and not hidden behind the placeholder.
    std::ifstream in(scenes / "build.json");
    if (in) {
        nlohmann::json list;
        try {
            list = nlohmann::json::parse(in);
        } catch (const nlohmann::json::exception& e) {
            throw td::SceneError((scenes / "build.json").string() + ": " + e.what());
        }
        if (!list.is_array()) throw td::SceneError((scenes / "build.json").string() + ": not a list of scene names");
        // Entries that are not strings, or whose scene file is absent, are skipped; the order of
        // the list decides among the rest.
        for (const auto& name : list)
            if (name.is_string() && fs::exists(scenes / (name.get<std::string>() + ".json")))
                return name.get<std::string>();
    }
    return "placeholder";
}

// Builds the services, then the world on top of them, and runs until the window is done.
// Declaration order matters: locals are destroyed in reverse, so the world goes first, then the
// services it was given, and the window and log last. Keep any new service above the world.
int RunGame(const Options& o) {
    td::StderrLog log;
    std::string error;
    auto window = td::sdl::GameWindow::Open(o.assetsDir, log, &error);
    if (!window) {
        Fail(error);
        return 2;
    }

    // Made absolute before taking the parent because a bare file name has none: "save.db" started
    // from /home/u gives the folder /home/u, not an empty path.
    std::string storePath = o.store.empty() ? td::DefaultStorePath() : o.store;
    // The profile and the analytics file live in the save's folder (the user's data folder);
    // each creates that folder when it opens.
    fs::path folder = fs::absolute(storePath).parent_path();
    auto prefs = td::MakeSqlitePrefs(storePath, &log);
    auto clock = td::MakeSystemClock();
    // Seeded from the current time, so runs differ.
    td::Random random(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    td::Localization loc;
    // Missing texts are only logged; the game still starts.
    if (!loc.LoadFile(o.dataDir + "/localization.csv", &error)) log.Write("texts not loaded, showing keys: " + error);
    auto games = td::MakeLocalGameServices((folder / "profile.db").string(), &log);
    auto analytics = td::MakeFileAnalytics((folder / "analytics.jsonl").string());
    auto links = td::MakeSystemLinks(&log);
    auto notifications = td::MakeLogNotifications(log);
    td::Services services{*prefs, *clock, random, loc, *games, *analytics, *links, *notifications, log,
                          o.dataDir, o.assetsDir};

    td::World world(services);
    // Audio is attached before the first scene loads, so it is in place when that scene's objects
    // are created.
    window->AttachAudio(world);
    world.LoadSceneNow(o.scene.empty() ? FirstScene(o.dataDir) : o.scene);
    window->Run(world, o.quitAfterFrames);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    bool help = false;
    if (!ParseOptions(argc, argv, options, help)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Handlers are tried in order, so SceneError has to stand before the general one. It exits
    // with 2, like a bad command line or a window that did not open; other exceptions exit with 1.
    try {
        return RunGame(options);
    } catch (const td::SceneError& e) {
        Fail(e.what());
        return 2;
    } catch (const std::exception& e) {
        Fail(e.what());
        return 1;
    }
}
