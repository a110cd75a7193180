// SaveFiles: saved games for the tests of what happens when one is damaged.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/storage/KeyValueStore.h"

namespace testing_support {

// Every byte of a file, or nothing when it cannot be read.
inline std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A saved game in folder of a few hundred entries (several pages) with the level index at 12,
// closed so that all of it is in the database file, then the page at pageIndex (from 0)
// overwritten by garbage. Returns the database file.
inline std::filesystem::path writeDamagedSave(const std::filesystem::path& folder, int pageIndex) {
    {
        auto store = engine::KeyValueStore::open(folder);
        for (int i = 0; i < 400; ++i) store->setString("MrData.entry" + std::to_string(i), std::string(40, 'v'));
        store->setInt("MrData.currLevelIndex", 12);
    }
    const std::filesystem::path file = folder / engine::KeyValueStore::FILE_NAME;
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(pageIndex) * 4096);
    const std::string garbage(4096, '\xA5');
    f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    return file;
}

} // namespace testing_support
