/*
 * Exercises the desktop versions of game services, analytics, links and notifications through what
 * they leave behind: files in a temporary folder and lines in a RecordingLog. Results are read
 * back by a second route, such as reopening the store, parsing the event file or listing the
 * records of a fake opener. The last test fixes the starting state of TestServices.
 */
#include "platform/Services.h"
#include "shared/Stamps.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace td {
namespace {

using test::TempDir;

// A missing or empty file gives an empty list rather than an error.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(LocalGameServices, KeepsTheBestScoreAndHighestProgressAcrossRuns) {
    TempDir dir;
    std::string path = dir / "store.db";
    auto prefs = MakeSqlitePrefs(path);  // the profile may share the store's file
    // Committed first, so the file already holds a key of the game's own that must survive beside
    // the profile.
    prefs->SetInt("Count", 5);
    prefs->CommitFrame();
    {
        // This object ends with the block, so the one opened later can show only what was saved.
        auto games = MakeLocalGameServices(path);
        EXPECT_FALSE(games->IsSignedIn());
        bool signedIn = false;
        games->SignIn([&](bool ok) { signedIn = ok; });
        EXPECT_TRUE(signedIn);
        EXPECT_TRUE(games->IsSignedIn());
        int oks = 0;
        // Counts the reports answered with true. All six are, so a lower score such as 90 after
        // 120 is accepted even though it does not replace the best.
        auto ok = [&](bool b) { oks += b; };
        games->ReportScore(120, "stage", ok);
        games->ReportScore(90, "stage", ok);
        games->ReportScore(7, "realm", ok);
        games->ReportProgress("a1", 50, ok);
        games->ReportProgress("a1", 100, ok);
        games->ReportProgress("a1", 20, ok);
        EXPECT_EQ(oks, 6);
        bool refused = true;
        // Progress that is not a number is refused and leaves no entry: a2 is absent from the list
        // below.
        games->ReportProgress("a2", std::nan(""), [&](bool b) { refused = !b; });
        EXPECT_TRUE(refused);
        games->SignOut();
        EXPECT_FALSE(games->IsSignedIn());
    }
    RecordingLog log;
    auto games = MakeLocalGameServices(path, &log);
    games->ShowLeaderboardUI();
    games->ShowAchievementsUI();
    // Boards are listed by name, realm before stage, although stage was reported first. 120
    // outlasts the later 90, and 100% the later 20.
    std::vector<std::string> want = {"Leaderboards: 2 boards", "  realm 7", "  stage 120",
                                     "Achievements: 1 reported", "  a1 100%"};
    EXPECT_EQ(log.lines, want);
    // None of it reached the game's keys.
    auto reread = MakeSqlitePrefs(path);
    EXPECT_EQ(reread->Int("Count"), 5);
    for (const char* k : {"stage", "realm", "a1"}) EXPECT_FALSE(reread->HasKey(k));
}

TEST(LocalGameServices, AnEmptyPathKeepsTheProfileInMemory) {
    RecordingLog log;
    auto games = MakeLocalGameServices("", &log);
    games->ReportScore(3, "best");
    games->ShowLeaderboardUI();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Leaderboards: 1 boards", "  best 3"}));
}

TEST(FileAnalytics, TheCheckAnswersOnTheNextPumpAndEventsAreLinesWhileCollectionIsOn) {
    TempDir dir;
    // The logs folder does not exist yet, so the writer has to create it.
    std::string path = dir / "logs/events.jsonl";
    FakeClock clock(1234567);
    auto analytics = MakeFileAnalytics(path, &clock);
    int answers = 0;
    analytics->CheckDependencies([&](bool available) {
        // The first answer adds 1 and the nested one 10, so the sum tells which have run: 0 before
        // a pump, then 1, then 11.
        answers += available;
        // If a request made inside a callback were answered in the same pump, a callback that
        // keeps asking could hold that pump for ever.
        analytics->CheckDependencies([&](bool) { answers += 10; });  // waits for the pump after
    });
    EXPECT_EQ(answers, 0);
    analytics->LogEvent("before collection");
    analytics->PumpCallbacks();
    EXPECT_EQ(answers, 1);
    analytics->PumpCallbacks();
    EXPECT_EQ(answers, 11);
    analytics->SetCollectionEnabled(true);
    analytics->LogEvent("WheelSpin");
    clock.AdvanceSeconds(1);
    analytics->LogEvent("quote \" and \\ and\nline");
    analytics->SetCollectionEnabled(false);
    analytics->LogEvent("after");
    auto lines = Lines(path);
    // Events logged while collection is off are dropped, not kept for later, so just the two in
    // the middle are written.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"event":"WheelSpin","ticks":1234567})");
    auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(second["event"], "quote \" and \\ and\nline");
    // 1234567 plus one second of 10,000,000 ticks.
    EXPECT_EQ(second["ticks"], 11234567u);
}

// The opener gets the address as its single argument, untouched by any shell.
TEST(SystemLinks, OnlyWebAddressesReachTheOpenerAsOneArgument) {
    TempDir dir;
    std::filesystem::create_directory(dir / "calls");
    // A script of this name, first on the PATH, takes the place of the real opener and records its
    // argument count and arguments.
    std::string opener = dir / "xdg-open";
    // One file per call, so openers running side by side cannot interleave their records.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << (dir / "calls") << "'/$$\n";
    chmod(opener.c_str(), 0755);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (dir.path + ":" + oldPath).c_str(), 1);

    RecordingLog log;
    auto links = MakeSystemLinks(&log);
    // A shell would split this at the space or run the parts after the semicolon and in $(id).
    const std::string tricky = "https://example.org/a b?x=1;touch '" + (dir / "pwned") + "'&y=$(id)";
    links->Open(tricky);
    links->Open("HTTP://example.org/");
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-h", "", "http://", "https://x\nrm"})
        links->Open(bad);
    // PATH belongs to the whole process, so it is put back for later tests.
    setenv("PATH", oldPath.c_str(), 1);

    auto calls = [&] {
        std::vector<std::string> got;
        for (auto& e : std::filesystem::directory_iterator(dir / "calls")) {
            auto lines = Lines(e.path().string());
            // An empty record means the script has created its file but not written to it yet.
            got.push_back(lines.empty() ? "" : lines[0]);
        }
        return got;
    };
    std::vector<std::string> got;
    // Openers are not waited for, so this polls for up to 500 times 10 ms, about five seconds, and
    // stops early at two complete records.
    for (int i = 0; i < 500; ++i) {
        got = calls();
        if (got.size() >= 2 && std::count(got.begin(), got.end(), "") == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = {"1|HTTP://example.org/|", "1|" + tricky + "|"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    // One line for each of the six refused addresses. The line break inside the last one must not
    // split its log line.
    ASSERT_EQ(log.lines.size(), 6u);
    for (const auto& line : log.lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

TEST(LogNotifications, WritesOneLineAndShowsNothing) {
    RecordingLog log;
    auto n = MakeLogNotifications(log);
    n->Schedule({28800, "Wheel", "A free spin is waiting", "#FFAA00", "icon_0"});
    ASSERT_EQ(log.lines.size(), 1u);
    // The colour and the icon do not appear in the line.
    EXPECT_EQ(log.lines[0], "Notification in 28800 s: Wheel - A free spin is waiting");
}

TEST(TestServices, StartsAtNoonOnNewYearsDayWithSeedOne) {
    TestServices t;
    EXPECT_EQ(t.services.clock.NowTicks(), TicksFromDate(2026, 1, 1, 12, 0, 0));
    // A fresh generator with seed 1 gives the same first number, so nothing has been drawn from
    // the one in services yet.
    Random one(1);
    EXPECT_EQ(t.services.random.Range(0, 1 << 30), one.Range(0, 1 << 30));
    EXPECT_FALSE(t.services.prefs.HasKey("Count"));
    EXPECT_TRUE(std::filesystem::is_directory(t.services.dataDir + "/scenes"));
    EXPECT_TRUE(t.log.lines.empty());
}

}  // namespace
}  // namespace td
