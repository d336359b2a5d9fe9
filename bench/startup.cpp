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

void BM_GameFirstFrame(benchmark::State& state) {
    Offscreen();
    std::string game = (BuildDir() / "src/tapdelve").string();
    fs::path store = fs::temp_directory_path() / ("tapdelve-bench-" + std::to_string(getpid()));
    for (auto _ : state)
        if (!Run({game, "--store", (store / "tapdelve.db").string(), "--quit-after-frames", "1"}))
            state.SkipWithError("tapdelve failed");
    fs::remove_all(store);
}
BENCHMARK(BM_GameFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
