// Start-up of the game: from starting the program to its exit after the first presented
// frame (--quit-after-frames 1), against a bare SDL program that opens the same window and
// presents one frame. Both run offscreen. Target: the game at most twice the bare window.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path BuildDir() { return fs::read_symlink("/proc/self/exe").parent_path().parent_path(); }

bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Offscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 0);
}

void BM_BareWindow(benchmark::State& state) {
    Offscreen();
    std::string bare = (BuildDir() / "bench/bare_window").string();
    for (auto _ : state)
        if (!Run({bare})) state.SkipWithError("bare_window failed");
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game with extra arguments, against a save in a folder of its own that the first run makes.
void GameFirstFrame(benchmark::State& state, const std::vector<std::string>& extra) {
    Offscreen();
    std::string game = (BuildDir() / "src/tapdelve").string();
    fs::path store = fs::temp_directory_path() / ("tapdelve-bench-" + std::to_string(getpid()));
    std::vector<std::string> args{game, "--store", (store / "tapdelve.db").string(), "--quit-after-frames", "1"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (auto _ : state)
        if (!Run(args)) state.SkipWithError("tapdelve failed");
    fs::remove_all(store);
}

// The first scene of the build list (the menu).
void BM_GameFirstFrame(benchmark::State& state) { GameFirstFrame(state, {}); }
BENCHMARK(BM_GameFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The placeholder scene: a title, a line and two sprites, so mostly the fixed cost of starting.
void BM_GamePlaceholderFirstFrame(benchmark::State& state) { GameFirstFrame(state, {"--scene", "placeholder"}); }
BENCHMARK(BM_GamePlaceholderFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
