// The SQLite store as a file other processes and crashes see.
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace td {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Damaged(const TempDir& dir) {
    std::vector<std::string> found;
    for (auto& e : fs::directory_iterator(dir.path))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

TEST(StoreFile, WhatOneProcessCommittedTheNextReads) {
    TempDir dir;
    std::string path = dir / "store.db";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto p = MakeSqlitePrefs(path);
        p->SetInt("Count", 42);
        p->SetFloat("Wood", 12.5f);
        p->SetString("PlayerGold", "1E+250");
        p->CommitFrame();
        p->SetInt("never committed", 1);
        _exit(0);  // no destructor: only what the frame committed may survive
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    auto p = MakeSqlitePrefs(path);
    EXPECT_EQ(p->Int("Count"), 42);
    EXPECT_EQ(p->Float("Wood"), 12.5f);
    EXPECT_EQ(p->String("PlayerGold"), "1E+250");
    EXPECT_FALSE(p->HasKey("never committed"));
}

// A writer killed at any moment leaves a store that opens and holds one whole committed frame:
// never a mix of two frames, never less than the frame it last reported as committed.
TEST(StoreFile, AKilledWriterLeavesExactlyAWholeCommittedFrame) {
    constexpr int kRounds = 300, kKeys = 40;
    TempDir dir;
    std::string path = dir / "store.db";
    std::mt19937 rng(20260101);
    std::uniform_int_distribution<int> delayUs(0, 5000);
    int32_t stored = 0;
    int advancedRounds = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto p = MakeSqlitePrefs(path);
            int32_t frame = p->GetInt("k0"), ready = -1;
            if (write(fds[1], &ready, sizeof ready) != sizeof ready) _exit(1);
            for (;;) {
                ++frame;
                // Some frames wipe everything first: the wipe and the rewrite are one unit too.
                if (frame % 5 == 0) p->DeleteAll();
                for (int k = 0; k < kKeys; ++k) p->SetInt("k" + std::to_string(k), frame);
                p->SetString("text", std::to_string(frame));
                p->CommitFrame();
                if (write(fds[1], &frame, sizeof frame) != sizeof frame) _exit(1);
            }
        }
        close(fds[1]);
        // Odd rounds may kill the child while it is still opening the store; even rounds wait
        // for its first committed frame, so that half the rounds land among commits however
        // slowly the child is scheduled.
        int32_t reported = stored, f = 0;
        if (round % 2 == 0) {
            while (f <= 0) ASSERT_EQ(read(fds[0], &f, sizeof f), ssize_t(sizeof f)) << "round " << round;
            reported = f;
        }
        usleep(useconds_t(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;
        while (read(fds[0], &f, sizeof f) == sizeof f)
            if (f > 0) reported = f;
        close(fds[0]);

        RecordingLog log;
        auto p = MakeSqlitePrefs(path, &log);
        ASSERT_TRUE(log.lines.empty()) << "round " << round << ": " << log.lines[0];
        // Before the first commit the store is empty; after it every key holds the same frame.
        int32_t frame = p->GetInt("k0");
        for (int k = 1; k < kKeys; ++k) {
            auto v = p->Int("k" + std::to_string(k));
            ASSERT_EQ(v.value_or(0), frame) << "round " << round << " key " << k;
            ASSERT_EQ(v.has_value(), frame != 0) << "round " << round << " key " << k;
        }
        ASSERT_EQ(p->String("text"), frame ? std::optional(std::to_string(frame)) : std::nullopt) << "round " << round;
        // The child may have committed one frame more than it managed to report.
        ASSERT_GE(frame, reported) << "round " << round;
        ASSERT_LE(frame, reported + 1) << "round " << round;
        advancedRounds += frame != stored;
        stored = frame;
    }
    EXPECT_TRUE(Damaged(dir).empty());
    // Proves nothing unless the kills landed while frames were being written.
    EXPECT_GE(advancedRounds, kRounds / 2);
}

// A file that cannot be read as a store is kept, byte for byte, under a new name; the game
// starts on an empty store that works and persists.
TEST(StoreFile, ADamagedFileIsMovedAsideAndAFreshStoreStarts) {
    struct Row {
        const char* name;
        std::function<std::string(const std::string& goodFile)> damage;
    };
    const Row rows[] = {
        {"not a database", [](const std::string&) { return std::string("PlayerGold=100\n", 15) + std::string(5000, 'x'); }},
        {"pages overwritten",
         [](const std::string& good) {
             std::string b = good;
             for (size_t i = 4096 + 8; i < b.size(); i += 7) b[i] = char(0xA5 ^ (i & 0xff));
             return b;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::string path = dir / "store.db";
        {
            auto p = MakeSqlitePrefs(path);
            for (int k = 0; k < 400; ++k) p->SetString("key" + std::to_string(k), std::string(40, char('a' + k % 26)));
            p->CommitFrame();
        }
        std::string bytes = row.damage(ReadAll(path));
        WriteAll(path, bytes);

        RecordingLog log;
        {
            auto p = MakeSqlitePrefs(path, &log);
            EXPECT_FALSE(p->HasKey("key0"));
            p->SetInt("fresh", 1);
            p->CommitFrame();
        }
        ASSERT_EQ(log.lines.size(), 1u);
        auto aside = Damaged(dir);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::path(aside[0]).filename().string().rfind("store.db.damaged-", 0), 0u);
        EXPECT_NE(log.lines[0].find(aside[0]), std::string::npos) << log.lines[0];
        EXPECT_EQ(ReadAll(aside[0]), bytes);

        RecordingLog second;
        EXPECT_EQ(MakeSqlitePrefs(path, &second)->Int("fresh"), 1);
        EXPECT_TRUE(second.lines.empty());
        EXPECT_EQ(Damaged(dir).size(), 1u);
    }
}

}  // namespace
}  // namespace td
