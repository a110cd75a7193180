// The store in the frame: a saved game that cannot be used, because its folder cannot be opened or
// because its file is damaged past the pages SQLite reads to open it, gives way to a throwaway
// store, says so in one line, and leaves the file as it was.
#include "engine/storage/StorageSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/log/Log.h"
#include "support/SaveFiles.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StorageSystem;
using testing_support::TempFolder;

using testing_support::contentsOf;
using testing_support::writeDamagedSave;

TEST(StorageSystem, ASaveDamagedPastItsFirstPageIsLeftAloneForAThrowawayStoreWithOneLogLine) {
    TempFolder folder;
    const fs::path file = writeDamagedSave(folder.path(), 2);
    const std::string before = contentsOf(file);
    {
        engine::LogCapture log;
        StorageSystem system(folder.path());
        EXPECT_FALSE(system.persistent());
        EXPECT_TRUE(system.damaged());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("is damaged")) << log.lines().front();
        EXPECT_EQ(log.lines().front().find('\n'), std::string::npos) << "one line";

        // The run goes on, on its own store.
        KeyValueStore& store = system.store();
        EXPECT_NE(store.path(), file);
        EXPECT_EQ(store.getInt("MrData.currLevelIndex", 0), 0);
        store.setInt("MrData.currLevelIndex", 3);
        store.flush();
        EXPECT_EQ(store.getInt("MrData.currLevelIndex", 0), 3);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(contentsOf(file), before) << "the damaged file was written to";
}

TEST(StorageSystem, ASoundSaveIsUsedAsItIs) {
    TempFolder folder;
    {
        auto store = KeyValueStore::open(folder.path());
        store->setInt("MrData.currLevelIndex", 12);
    }
    engine::LogCapture log;
    StorageSystem system(folder.path());
    EXPECT_TRUE(system.persistent());
    EXPECT_FALSE(system.damaged());
    EXPECT_EQ(system.store().getInt("MrData.currLevelIndex", 0), 12);
    EXPECT_TRUE(log.lines().empty());
}

TEST(StorageSystem, DamageFoundByAReadIsLoggedOnceAndNothingMoreIsWrittenToTheFile) {
    TempFolder folder;
    const fs::path file = writeDamagedSave(folder.path(), 2);
    const std::string before = contentsOf(file);
    {
        engine::LogCapture log;
        // Opened without the check, as if the damage had come while the game ran.
        auto store = KeyValueStore::open(folder.path());
        ASSERT_NE(store, nullptr);
        for (int i = 0; i < 400; ++i) store->getString("MrData.entry" + std::to_string(i), "");
        EXPECT_TRUE(store->damaged());
        EXPECT_EQ(log.lines().size(), 1u) << "one line, not one per read";
        store->setInt("MrData.currGold", 77);
        store->flush();
        EXPECT_EQ(store->getInt("MrData.currGold", 0), 77) << "the run keeps what it earned in memory";
        EXPECT_EQ(log.lines().size(), 1u) << log.lines().back();
    }
    EXPECT_EQ(contentsOf(file), before) << "the damaged file was written to";
}
