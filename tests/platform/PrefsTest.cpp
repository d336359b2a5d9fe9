/*
 * Runs one table of store behaviours against the memory and SQLite backends of Prefs, then checks
 * what concerns the SQLite file alone. A write can be read back at once but reaches the file with
 * CommitFrame, Flush or the destructor. The file tests therefore open a second store on the same
 * path to see what was really saved, and use a RecordingLog to see whether the store reported
 * trouble.
 */
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>

namespace td {
namespace {

using test::TempDir;

// One behaviour of the store: what a frame writes, and what must read back afterwards.
struct StoreCase {
    const char* name;
    std::function<void(Prefs&)> write;
    // Runs before and after the commit and, for SQLite, after a reopen, so it has to hold each
    // time and cannot change the store.
    std::function<void(const Prefs&)> check;
};

const char kOddText[] = "Привет, \"мир\"\n\0tail";
// The text has a zero byte in the middle. sizeof counts the whole array and the minus 1 drops just
// the final terminator; building from the pointer alone would lose the tail.
const std::string kOdd(kOddText, sizeof kOddText - 1);
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

const StoreCase kCases[] = {
    {"each type reads back",
     [](Prefs& p) {
         p.SetInt("Count", 3000);
         p.SetFloat("Wood", 0.1f);
         p.SetString("PlayerGold", "1.5E+200");
     },
     [](const Prefs& p) {
         EXPECT_EQ(p.Int("Count"), 3000);
         // An exact comparison, because the float must come back with the same bits.
         EXPECT_EQ(p.Float("Wood"), 0.1f);
         EXPECT_EQ(p.String("PlayerGold"), "1.5E+200");
     }},
    {"extreme values keep every bit",
     [](Prefs& p) {
         p.SetInt("min", std::numeric_limits<int32_t>::min());
         p.SetInt("max", std::numeric_limits<int32_t>::max());
         p.SetFloat("big", std::numeric_limits<float>::max());
         p.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
         p.SetFloat("negzero", -0.0f);
         p.SetString("text", kOdd);
         p.SetString("", "empty key");
         p.SetString("empty", "");
     },
     [](const Prefs& p) {
         EXPECT_EQ(p.Int("min"), std::numeric_limits<int32_t>::min());
         EXPECT_EQ(p.Int("max"), std::numeric_limits<int32_t>::max());
         EXPECT_EQ(p.Float("big"), std::numeric_limits<float>::max());
         EXPECT_EQ(p.Float("tiny"), std::numeric_limits<float>::denorm_min());
         // Asks whether a value is present, not whether it is non-zero. The sign is checked apart
         // because -0.0f equals 0.0f, so a plain comparison would miss a lost sign.
         ASSERT_TRUE(p.Float("negzero"));
         EXPECT_TRUE(std::signbit(*p.Float("negzero")));
         EXPECT_EQ(p.String("text"), kOdd);
         EXPECT_EQ(p.String(""), "empty key");
         EXPECT_EQ(p.String("empty"), "");
     }},
    {"a read of another type, or of a float that is not finite, is missing",
     [](Prefs& p) {
         p.SetInt("i", 7);
         p.SetFloat("f", 2.5f);
         // Looks like a number but is stored as text, so Int and Float both find nothing: the
         // store does not convert between types.
         p.SetString("s", "12");
         p.SetFloat("nan", kNaN);
         p.SetFloat("inf", kInf);
         p.SetFloat("-inf", -kInf);
     },
     [](const Prefs& p) {
         EXPECT_FALSE(p.Float("i"));
         EXPECT_FALSE(p.String("i"));
         EXPECT_FALSE(p.Int("f"));
         EXPECT_FALSE(p.String("f"));
         EXPECT_FALSE(p.Int("s"));
         EXPECT_FALSE(p.Float("s"));
         for (const char* k : {"nan", "inf", "-inf"}) {
             // The key exists although its value cannot be read, so HasKey says yes, Float gives
             // nothing and GetFloat returns the default of 4.
             EXPECT_TRUE(p.HasKey(k)) << k;
             EXPECT_FALSE(p.Float(k)) << k;
             EXPECT_EQ(p.GetFloat(k, 4.0f), 4.0f) << k;
         }
         EXPECT_EQ(p.GetInt("f", -1), -1);
         EXPECT_EQ(p.GetString("i", "def"), "def");
     }},
    {"a key written again takes the new type",
     [](Prefs& p) {
         p.SetInt("k", 1);
         p.SetString("k", "now text");
         p.SetFloat("g", 1.0f);
         p.SetFloat("g", 2.0f);
     },
     [](const Prefs& p) {
         EXPECT_FALSE(p.Int("k"));
         EXPECT_EQ(p.String("k"), "now text");
         EXPECT_EQ(p.Float("g"), 2.0f);
     }},
    {"delete one key",
     [](Prefs& p) {
         p.SetInt("gone", 1);
         p.SetInt("kept", 2);
         p.DeleteKey("gone");
         // Deleting an unknown key has no effect and must not create it.
         p.DeleteKey("never there");
     },
     [](const Prefs& p) {
         EXPECT_FALSE(p.HasKey("gone"));
         EXPECT_FALSE(p.HasKey("never there"));
         EXPECT_EQ(p.Int("kept"), 2);
         EXPECT_EQ(p.GetInt("gone", 9), 9);
     }},
    {"delete all, then writes of the same frame",
     [](Prefs& p) {
         p.SetInt("a", 1);
         p.SetString("b", "x");
         p.DeleteAll();
         // Order counts within a frame: this write survives because it follows DeleteAll, while a
         // and b go.
         p.SetInt("after", 5);
     },
     [](const Prefs& p) {
         EXPECT_FALSE(p.HasKey("a"));
         EXPECT_FALSE(p.HasKey("b"));
         EXPECT_EQ(p.Int("after"), 5);
     }},
};

// Both backends must behave alike; the SQLite one must also read the same after a reopen.
class StoreCases : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreCases, Memory) {
    auto p = MakeMemoryPrefs();
    GetParam().write(*p);
    GetParam().check(*p);
    p->CommitFrame();
    GetParam().check(*p);
}

TEST_P(StoreCases, SqliteBeforeAndAfterReopen) {
    TempDir dir;
    RecordingLog log;
    {
        auto p = MakeSqlitePrefs(dir / "store.db", &log);
        // Puts a row into the file first, so each case runs against a store that already holds
        // saved data.
        p->SetInt("from an earlier frame", 1);
        p->CommitFrame();
        GetParam().write(*p);
        GetParam().check(*p);  // reads come from memory before the commit
        p->CommitFrame();
        GetParam().check(*p);
    }
    auto again = MakeSqlitePrefs(dir / "store.db", &log);
    GetParam().check(*again);
    // Storing NaN or infinity is not treated as trouble either, so no case may log a line.
    EXPECT_TRUE(log.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(Prefs, StoreCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "delete one key" becomes delete_one_key. Two case names that differ
                             // just in punctuation would clash.
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c)
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

TEST(SqlitePrefs, WritesReachTheFileOnlyWhenTheFrameCommits) {
    TempDir dir;
    auto writer = MakeSqlitePrefs(dir / "store.db");
    writer->SetInt("one", 1);
    writer->SetInt("two", 2);
    // A second store sees only what is in the file, so it misses the key that writer still holds
    // in memory.
    EXPECT_FALSE(MakeSqlitePrefs(dir / "store.db")->HasKey("one"));
    writer->CommitFrame();
    auto reader = MakeSqlitePrefs(dir / "store.db");
    EXPECT_EQ(reader->Int("one"), 1);
    EXPECT_EQ(reader->Int("two"), 2);

    writer->DeleteKey("one");
    // Flush saves pending changes just as CommitFrame does.
    writer->Flush();
    EXPECT_FALSE(MakeSqlitePrefs(dir / "store.db")->HasKey("one"));
    writer->DeleteAll();
    writer->CommitFrame();
    EXPECT_FALSE(MakeSqlitePrefs(dir / "store.db")->HasKey("two"));
}

TEST(SqlitePrefs, AFrameThatWroteNothingLeavesTheFileAlone) {
    TempDir dir;
    auto p = MakeSqlitePrefs(dir / "store.db");
    p->SetInt("k", 1);
    p->CommitFrame();
    // In write-ahead mode a commit that writes appends to store.db-wal, so its size shows whether
    // anything was written.
    auto size = [&] { return std::filesystem::file_size(dir / "store.db-wal"); };
    auto before = size();
    for (int i = 0; i < 5; ++i) p->CommitFrame();
    p->Flush();
    EXPECT_EQ(size(), before);
    p->SetInt("k", 2);
    p->CommitFrame();
    EXPECT_GT(size(), before);
}

// A commit that fails (here: another copy of the game holds the write lock) loses nothing: the
// frame's writes go out with the next commit that succeeds.
TEST(SqlitePrefs, AFailedCommitIsRetriedWithTheNextFrame) {
    TempDir dir;
    RecordingLog log;
    auto p = MakeSqlitePrefs(dir / "store.db", &log);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "store.db").c_str(), &other), SQLITE_OK);
    // Takes the write lock at once and holds it until the ROLLBACK, so both commits in between
    // fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    p->SetInt("first", 1);
    p->CommitFrame();
    p->SetInt("second", 2);
    p->CommitFrame();
    EXPECT_EQ(log.lines.size(), 1u);  // one line for the whole failing stretch
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing new was set since the lock went, so this commit has to carry the writes of both
    // failed frames.
    p->CommitFrame();
    auto reader = MakeSqlitePrefs(dir / "store.db");
    EXPECT_EQ(reader->Int("first"), 1);
    EXPECT_EQ(reader->Int("second"), 2);
}

TEST(SqlitePrefs, CreatesTheMissingFolder) {
    TempDir dir;
    // Neither folder exists, so two levels have to be created.
    std::string path = dir / "deep/er/store.db";
    MakeSqlitePrefs(path)->SetString("k", "v");
    EXPECT_EQ(MakeSqlitePrefs(path)->String("k"), "v");  // the destructor flushed
}

TEST(SqlitePrefs, AnUnusablePathKeepsValuesInMemoryAndTouchesNothing) {
    TempDir dir;
    {
        // A plain file sits where the path needs a folder, so the store cannot be created beneath
        // it.
        std::FILE* f = std::fopen((dir / "plain-file").c_str(), "w");
        std::fputs("not a folder", f);
        std::fclose(f);
    }
    RecordingLog log;
    auto p = MakeSqlitePrefs(dir / "plain-file/store.db", &log);
    p->SetInt("k", 4);
    p->CommitFrame();
    EXPECT_EQ(p->Int("k"), 4);
    // The store reports once that it cannot use the path; the commit does not add a second line.
    EXPECT_EQ(log.lines.size(), 1u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.exists();
    // Just plain-file itself, so nothing was created beside it.
    EXPECT_EQ(entries, 1);
}

TEST(DefaultStorePath, FollowsTheDataFolderOfTheUser) {
    struct Row { const char* xdg; const char* home; const char* want; };
    // XDG_DATA_HOME counts only as an absolute path. When it is relative, empty or unset, the path
    // is built from HOME instead.
    const Row rows[] = {
        {"/data/xdg", "/home/u", "/data/xdg/tapdelve/tapdelve.db"},
        {"relative/ignored", "/home/u", "/home/u/.local/share/tapdelve/tapdelve.db"},
        {"", "/home/u", "/home/u/.local/share/tapdelve/tapdelve.db"},
        {nullptr, "/home/u", "/home/u/.local/share/tapdelve/tapdelve.db"},
    };
    // Copied into strings because setenv may invalidate the pointer getenv returned. hadXdg tells
    // unset from empty, so the variable can be removed again afterwards rather than left set to
    // nothing.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    bool hadXdg = std::getenv("XDG_DATA_HOME");
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Row& r : rows) {
        if (r.xdg) setenv("XDG_DATA_HOME", r.xdg, 1); else unsetenv("XDG_DATA_HOME");
        setenv("HOME", r.home, 1);
        EXPECT_EQ(DefaultStorePath(), r.want) << (r.xdg ? r.xdg : "(unset)");
    }
    if (hadXdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1); else unsetenv("XDG_DATA_HOME");
    setenv("HOME", oldHome.c_str(), 1);
}

}  // namespace
}  // namespace td
