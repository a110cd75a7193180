/*
 * These tests check how model records enter a table under their short name and how they are found
 * again. Each add takes a resource path and JSON text and answers Added, Duplicate or Malformed,
 * and the tests compare that answer with the table's contents, the message handed back and the
 * captured log. The last test feeds the table from real files through the resource loader. Because
 * a name leaves out its folders, models in different folders share one set of names.
 */
#include "data/ModelTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


#include "engine/log/Log.h"
#include "engine/res/Resources.h"
#include "engine/res/TextAsset.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Blocks holds three numbers per position, so this record has two positions and OTHER has one. The
// tests use that count to tell which of the two a name leads to.
const char* const RECORD = R"({"Blocks":[0,0,0,1,0,0],"Size":{"x":2,"y":1,"z":1}})";
const char* const OTHER = R"({"Blocks":[0,0,0],"Size":{"x":1,"y":1,"z":1}})";

TEST(ModelTableTest, RecordNameIsTheResourceNameWithoutFolders) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"data/model/tower", "tower"},
        {"data/model/castles/keep", "keep"},
        {"tower", "tower"},
        {"data/model/tower.v2", "tower.v2"}, // resource paths carry no extension; a dot is part of the name
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(ModelTable::recordName(path), name) << path;
}

TEST(ModelTableTest, RecordsAreFoundByName) {
    ModelTable table;
    EXPECT_EQ(table.add("data/model/tower", RECORD), ModelTable::AddResult::Added);
    EXPECT_EQ(table.add("data/model/sub/hut", OTHER), ModelTable::AddResult::Added);
    ASSERT_NE(table.find("tower"), nullptr);
    EXPECT_EQ(table.find("tower")->positions().size(), 2u);
    EXPECT_EQ(table.find("hut")->positions().size(), 1u);
    // Lookup takes the short name exactly: the full path finds nothing, and neither does a
    // different letter case.
    EXPECT_EQ(table.find("data/model/tower"), nullptr);
    EXPECT_EQ(table.find("Tower"), nullptr);
    EXPECT_EQ(table.size(), 2u);

    // The pointer is taken before a hundred more records go in and compared afterwards. Callers
    // may hold on to a record while others are added, which storage that moves its elements on
    // growth would break.
    const ProtoModel* tower = table.find("tower");
    for (int i = 0; i < 100; ++i) table.add("data/model/m" + std::to_string(i), OTHER);
    EXPECT_EQ(table.find("tower"), tower) << "records stay where they are while the table grows";
}

TEST(ModelTableTest, ASecondModelOfTheSameNameIsRefusedAndTheFirstKept) {
    ModelTable table;
    ASSERT_EQ(table.add("data/model/a/tower", RECORD), ModelTable::AddResult::Added);
    engine::LogCapture log;
    std::string problem;
    EXPECT_EQ(table.add("data/model/b/tower", OTHER, problem), ModelTable::AddResult::Duplicate);
    EXPECT_NE(problem.find("\"tower\""), std::string::npos) << problem;
    EXPECT_NE(problem.find("data/model/b/tower"), std::string::npos) << problem;
    // The text is not JSON, yet the answer is Duplicate and not Malformed: a name already taken
    // decides the result whatever the content.
    EXPECT_EQ(table.add("data/model/b/tower", "not even json"), ModelTable::AddResult::Duplicate);
    EXPECT_TRUE(log.lines().empty()) << "the caller reports a duplicate: it stops the load";
    // Two positions means RECORD is still there, since OTHER would give one.
    EXPECT_EQ(table.find("tower")->positions().size(), 2u);
}

// Two files of one name in one folder differ only in their extensions, which the resource path
// leaves out: the message tells them apart by the files.
TEST(ModelTableTest, ADuplicateIsNamedByBothItsFiles) {
    ModelTable table;
    std::string problem;
    // The fourth argument names the source file. It is remembered with the record, so a later
    // clash can report the earlier file as well as the new one.
    ASSERT_EQ(table.add("data/model/tower", RECORD, problem, "data/model/tower.json"), ModelTable::AddResult::Added);
    EXPECT_EQ(table.sourceOf("tower"), "data/model/tower.json");
    EXPECT_EQ(table.add("data/model/tower", OTHER, problem, "data/model/tower.txt"), ModelTable::AddResult::Duplicate);
    EXPECT_NE(problem.find("data/model/tower.json and data/model/tower.txt"), std::string::npos) << problem;
}

TEST(ModelTableTest, AMalformedRecordIsSkippedWithAnErrorNamingIt) {
    ModelTable table;
    engine::LogCapture log;
    EXPECT_EQ(table.add("data/model/broken", R"({"Blocks":[0,0,0]})"), ModelTable::AddResult::Malformed);
    // The count is fatal because the next lines read the first entry.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("data/model/broken"), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("no \"Size\""), std::string::npos) << log.lines()[0];
    // A malformed record leaves no entry behind under its name.
    EXPECT_FALSE(table.contains("broken"));
    EXPECT_TRUE(table.empty());

    // Cleared so that the comparison below sees just the line written by the next add.
    log.clear();
    std::string problem;
    EXPECT_EQ(table.add("data/model/other", "[]", problem), ModelTable::AddResult::Malformed);
    EXPECT_EQ(log.lines(), std::vector<std::string>{problem}) << "logged and handed back alike";
    EXPECT_NE(problem.find("data/model/other"), std::string::npos) << problem;

    log.clear();
    ModelTable quiet(ModelTable::Logging::Quiet);
    EXPECT_EQ(quiet.add("data/model/broken", "[]", problem), ModelTable::AddResult::Malformed);
    EXPECT_TRUE(log.lines().empty()) << "a quiet table only hands the message back";
    EXPECT_NE(problem.find("data/model/broken"), std::string::npos) << problem;
}

// Through the real loader: the file tower.json (or tower.txt) is the resource data/model/tower.
TEST(ModelTableTest, ARecordFileIsFoundByItsNameWithoutExtension) {
    const testing_support::TempFolder folder;
    const fs::path& root = folder.path();
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "data/model/castles");
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so its
    // content is on disk before loading starts.
    std::ofstream(root / "data/model/tower.json") << RECORD;
    std::ofstream(root / "data/model/castles/keep.txt") << OTHER;

    ModelTable table;
    {
        // The loader lives in an inner scope and is gone before the table is checked, so the
        // lookups run without it.
        engine::Resources resources(root);
        // Loading is asynchronous: the request finishes while pump is called, so the loop has to
        // drive it before the result is read.
        auto request = resources.loadAll<engine::TextAsset>("data/model");
        while (!request->done()) resources.pump();
        ASSERT_TRUE(request->result());
        for (const auto& item : *request->result()) table.add(item.path, item.asset->text);
    }
    EXPECT_TRUE(table.contains("tower"));
    EXPECT_TRUE(table.contains("keep"));
    EXPECT_EQ(table.size(), 2u);
}

} // namespace
