/*
 * Checks how a text is found in a CSV table, first in the chosen language, then in English, then
 * as the key itself, and how broken tables are turned away. Most tests load kTable and compare
 * what Get returns.
 */
#include "platform/Localization.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace td {
namespace {

// Mixes both kinds of line ending with a quoted comma, doubled quotes, a line break inside quotes,
// a blank line and a row with too few cells.
const char* kTable =
    "Key,English,Russian,Japanese,Korean\r\n"
    "Dungeon.deep,Deep dungeon,Глубокое подземелье,深いダンジョン,깊은 던전\r\n"
    "City.MAX,MAX,МАКС,,\r\n"
    "Quoted,\"Gold, souls and \"\"crystals\"\"\",\"Две\nстроки\",x,y\r\n"
    "\r\n"
    "Short,Only English\n"
    "NoEnglish,,Только русский,,\n";

TEST(Localization, TextsFallBackToEnglishThenToTheKey) {
    Localization loc;
    ASSERT_TRUE(loc.LoadCsv(kTable));
    struct Row { const char* language; const char* key; const char* want; };
    const Row rows[] = {
        {"English", "Dungeon.deep", "Deep dungeon"},
        {"Russian", "Dungeon.deep", "Глубокое подземелье"},
        {"Japanese", "Dungeon.deep", "深いダンジョン"},
        {"Korean", "Dungeon.deep", "깊은 던전"},
        {"Japanese", "City.MAX", "MAX"},          // empty cell
        {"Korean", "Short", "Only English"},      // cell missing from the row
        {"Russian", "NoEnglish", "Только русский"},
        {"English", "NoEnglish", "NoEnglish"},    // nothing to fall back on but the key
        {"Russian", "Unknown.key", "Unknown.key"},
        {"English", "Quoted", "Gold, souls and \"crystals\""},
        {"Russian", "Quoted", "Две\nстроки"},
        {"Klingon", "Dungeon.deep", "Deep dungeon"},
    };
    for (const Row& r : rows) {
        loc.SetLanguage(r.language);
        EXPECT_EQ(loc.Get(r.key), r.want) << r.language << " " << r.key;
    }
    // The row before used Russian, so an unknown name switches to English rather than leaving the
    // previous language in place.
    EXPECT_EQ(loc.Language(), "English");  // the unknown language was not taken
}

TEST(Localization, ALanguageChosenBeforeTheTableIsKept) {
    Localization loc;
    // There are no columns to check the name against yet, so it has to be held until LoadCsv.
    loc.SetLanguage("Russian");
    ASSERT_TRUE(loc.LoadCsv(kTable));
    EXPECT_EQ(loc.Language(), "Russian");
    EXPECT_EQ(loc.Get("City.MAX"), "МАКС");
}

TEST(Localization, AMissingKeyIsHandedBackByAReferenceThatStaysValid) {
    Localization loc;
    ASSERT_TRUE(loc.LoadCsv(kTable));
    // The key is a temporary that dies with this statement, and the 200 misses below could move or
    // drop a stored copy; the reference must outlast both.
    const std::string& text = loc.Get(std::string("Temporary.") + "key");
    for (int i = 0; i < 200; ++i) loc.Get("Other" + std::to_string(i));
    EXPECT_EQ(text, "Temporary.key");
}

TEST(Localization, MalformedTextIsRefusedAndTheOldTableKept) {
    struct Row { const char* csv; const char* errorPart; };
    const Row rows[] = {
        {"Key,English\nA,\"never closed\n", "line 2"},
        {"Key,English\nA,\"closed\"trailing\n", "line 2"},
        {"Name,English\nA,B\n", "line 1"},
        {"Key\nA\n", "line 1"},
        {"", "line 1"},
    };
    Localization loc;
    ASSERT_TRUE(loc.LoadCsv(kTable));
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(loc.LoadCsv(r.csv, &error)) << r.csv;
        EXPECT_NE(error.find(r.errorPart), std::string::npos) << r.csv << " -> " << error;
        EXPECT_EQ(loc.Get("Dungeon.deep"), "Deep dungeon");
    }
}

TEST(Localization, LoadsAFileWithAByteOrderMark) {
    test::TempDir dir;
    // If the three leading bytes were not skipped, the first header cell would not equal Key and
    // the load would be refused.
    std::ofstream(dir / "loc.csv", std::ios::binary) << "\xEF\xBB\xBFKey,English\nHello,Hi\n";
    Localization loc;
    std::string error;
    ASSERT_TRUE(loc.LoadFile(dir / "loc.csv", &error)) << error;
    EXPECT_EQ(loc.Get("Hello"), "Hi");
    EXPECT_FALSE(loc.LoadFile(dir / "missing.csv", &error));
    EXPECT_NE(error.find("missing.csv"), std::string::npos);
}

}  // namespace
}  // namespace td
