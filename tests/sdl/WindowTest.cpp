// The game's window program, started as a player would (offscreen here).
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string err;
};

// Runs the game with the offscreen drivers (overridable; an empty value removes a variable) and
// collects its exit status and stderr.
Outcome RunGame(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
    std::map<std::string, std::string> vars{{"SDL_VIDEODRIVER", "offscreen"},
                                           {"SDL_AUDIODRIVER", "dummy"},
                                           {"SDL_FRAMEBUFFER_ACCELERATION", "0"}};
    for (auto& [k, v] : env) vars[k] = v;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // Inherited entries named in vars are left out, so a name never appears twice. An empty
        // value is then skipped below, which makes {"DISPLAY", ""} unset DISPLAY rather than set
        // it to nothing.
        if (!vars.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
    }
    for (auto& [k, v] : vars)
        if (!v.empty()) envText.push_back(k + "=" + v);

    TempDir errDir;
    std::string errFile = errDir / "stderr.txt";
    std::vector<std::string> argText{TAPDELVE_GAME};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    // argv and envp point into the strings of argText and envText, so neither vector may change
    // from here until execve has run.
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // Stderr goes to a file, not a pipe: the parent can simply wait, and a long message cannot
        // block the child on a full pipe.
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and buffers copied from
        // the test process, and 127 differs from the 0 and 2 the tests expect.
        _exit(127);
    }
    Outcome out;
    int status = 0;
    waitpid(pid, &status, 0);
    // A run killed by a signal reports 128 plus its number, as shells do: signal 11 gives 139, so
    // a crash cannot pass for a fault exit of 2.
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(errFile);
    std::stringstream ss;
    ss << in.rdbuf();
    out.err = ss.str();
    return out;
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// Each test gets its own fixture object, hence its own data folder and home, and no store carries
// over from one test to the next.
class WindowTest : public ::testing::Test {
protected:
    // A data folder holding only the placeholder scene.
    void SetUp() override {
        fs::create_directories(data.path() / "scenes");
        fs::copy_file(TAPDELVE_ROOT "/data/scenes/placeholder.json", data / "scenes/placeholder.json");
    }
    std::vector<std::string> Args(std::vector<std::string> extra) {
        // Nothing here creates the "save" folder, so the first test also requires the game to make
        // it. The frame limit ends a run that starts properly.
        std::vector<std::string> a{"--data", data.path().string(), "--store", home / "save/tapdelve.db",
                                   "--quit-after-frames", "30"};
        // Extras go last. The "bad frame count" case thus passes --quit-after-frames twice and
        // needs the second value, "many", to be looked at.
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    TempDir data, home;
};

TEST_F(WindowTest, StartsOffscreenAndQuitsCleanlyWithTheStoreWritten) {
    Outcome o = RunGame(Args({}));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::exists(home / "save/tapdelve.db"));
}

// Loading the valid placeholder instead would end with status 0, so status 2 together with the
// file's name shows which entry was picked.
TEST_F(WindowTest, FirstSceneIsTheFirstOfTheBuildListThatExists) {
    // "absent" has no file, so "broken" is the one loaded, and its fault stops the game.
    WriteFile(data / "scenes/build.json", R"(["absent", "broken", "placeholder"])");
    WriteFile(data / "scenes/broken.json", R"({"objects": [ {"name": "X", "components": [ {"type": "NoSuchType"} ] } ]})");
    Outcome o = RunGame(Args({}));
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.err.find("broken.json"), std::string::npos) << o.err;
}

TEST_F(WindowTest, FaultsStopWithAMessageAndStatusTwo) {
    WriteFile(data / "scenes/bad.json", "{ not json");
    // Each row gives the extra arguments and environment for one run, and a piece of text its
    // stderr must contain.
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        const char* says;
    } cases[] = {
        {"no video driver", {}, {{"SDL_VIDEODRIVER", "no-such-driver"}}, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"},
        {"no display, none asked for", {}, {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy"},
        {"no font", {"--assets", home.path().string()}, {}, "DejaVuSans.ttf"},
        {"bad scene data", {"--scene", "bad"}, {}, "bad.json"},
        {"missing scene", {"--scene", "nowhere"}, {}, "nowhere"},
        {"unknown option", {"--fullscreen"}, {}, "--fullscreen"},
        {"bad frame count", {"--quit-after-frames", "many"}, {}, "many"},
    };
    for (const auto& c : cases) {
        Outcome o = RunGame(Args(c.args), c.env);
        EXPECT_EQ(o.status, 2) << c.what << ": " << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << c.what << ": " << o.err;
    }
}

// Unlike a bad video driver, which ends the run with status 2, a bad audio driver must leave the
// exit status at 0.
TEST_F(WindowTest, RunsSilentWithoutAnAudioDevice) {
    Outcome o = RunGame(Args({}), {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(o.status, 0) << o.err;
}

}  // namespace
