// tapdelve-run: the game without a window, driven by a script of commands.
#include "app/runner/Runner.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: tapdelve-run [--memory | --store PATH] [--seed N] [--clock TICKS] [--data DIR] [SCRIPT]\n"
    "  --memory  an in-memory store (default)\n"
    "  --store   a SQLite store file, created when missing\n"
    "  --seed    seed of the random source (default 1)\n"
    "  --clock   the wall clock's start in local ticks (default 2026-01-01 12:00:00)\n"
    "  --data    scenes and texts (default: the game's data/)\n"
    "  SCRIPT    one command per line (default: standard input)\n";

// Accepts plain decimal digits only. from_chars takes no leading space or plus sign, and no minus
// for an unsigned type; "12a" stops early and fails the end test, and a value over 64 bits sets
// ec. On failure out may already hold a partial value, so callers must not use it.
bool ParseUnsigned(std::string_view s, uint64_t& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc{} && end == s.data() + s.size();
}

// Returns the exit code so that main can report and leave in one statement.
int BadUsage(const std::string& why) {
    std::cerr << "tapdelve-run: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    td::RunnerOptions options;
    std::string script;
    bool memory = false, haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        bool takesValue = a == "--store" || a == "--seed" || a == "--clock" || a == "--data";
        // Checked once here for the four options with a value, which makes each argv[++i] below
        // stay in range.
        if (takesValue && i + 1 >= argc) return BadUsage(std::string(a) + " needs a value");
        if (a == "--memory") {
            memory = true;
        } else if (a == "--store") {
            options.storePath = argv[++i];
            // An empty path is refused because an empty storePath already means that no store file
            // was asked for.
            if (options.storePath.empty()) return BadUsage("--store needs a path");
        } else if (a == "--seed") {
            if (!ParseUnsigned(argv[++i], options.seed)) return BadUsage("--seed needs a whole number");
        } else if (a == "--clock") {
            if (!ParseUnsigned(argv[++i], options.clockTicks)) return BadUsage("--clock needs a tick count");
        } else if (a == "--data") {
            options.dataDir = argv[++i];
        } else if (a.starts_with("-") && a != "-") {
            return BadUsage("unknown option " + std::string(a));
        } else if (haveScript) {
            return BadUsage("one script only");
        } else {
            script = a;
            haveScript = true;
        }
    }
    // Tested after the loop so the order of the two options does not matter. The memory flag
    // serves only this test, since leaving storePath empty is what selects the default.
    if (memory && !options.storePath.empty()) return BadUsage("--memory and --store exclude each other");

    // Screenshots render offscreen and nothing is ever heard, whatever the environment says.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // Stays closed unless a script file was named, and is_open() below uses that to choose between
    // the file and standard input.
    std::ifstream file;
    if (haveScript && script != "-") {
        file.open(script);
        if (!file) {
            std::cerr << "tapdelve-run: cannot read " << script << "\n";
            return 2;
        }
    }
    // The runner is constructed inside the try as well, so a failure during set-up gives a message
    // and exit code 2, just like one during the script. Otherwise Run's own result becomes the
    // exit code.
    try {
        td::Runner runner(options);
        return runner.Run(file.is_open() ? file : std::cin, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "tapdelve-run: " << e.what() << "\n";
        return 2;
    }
}
