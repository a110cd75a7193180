// One frame of key/value reads of existing entries, 1 to 1,000 of them, from a store of 3,000
// entries, including the end of the frame (flush), which closes the frame's read transaction.
// Kinds are mixed the way the game's data layer reads them: integers, floats and strings.
#include "engine/storage/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int ENTRIES_PER_KIND = 1000;

void StoreReadFrame(benchmark::State& state) {
    const int reads = static_cast<int>(state.range(0));
    std::string folder = (std::filesystem::temp_directory_path() / "vh-bench-store-XXXXXX").string();
    if (!::mkdtemp(folder.data())) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        auto store = engine::KeyValueStore::open(folder);
        if (!store) {
            state.SkipWithError("cannot open the store");
            return;
        }
        std::vector<std::string> keys; // int, float, string, int, ...
        for (int i = 0; i < ENTRIES_PER_KIND; ++i) {
            keys.push_back("MrData.int" + std::to_string(i));
            store->setInt(keys.back(), i);
            keys.push_back("MrData.float" + std::to_string(i));
            store->setFloat(keys.back(), static_cast<float>(i) * 0.25f);
            keys.push_back("MrData.string" + std::to_string(i));
            store->setString(keys.back(), std::to_string(9'000'000'000'000LL + i));
        }
        store->flush();

        std::size_t next = 0;
        for (auto _ : state) {
            for (int i = 0; i < reads; ++i, next = (next + 1) % keys.size()) {
                switch (next % 3) {
                case 0: benchmark::DoNotOptimize(store->getInt(keys[next], -1)); break;
                case 1: benchmark::DoNotOptimize(store->getFloat(keys[next], -1.0f)); break;
                default: benchmark::DoNotOptimize(store->getString(keys[next], "")); break;
                }
            }
            store->flush();
        }
        state.SetItemsProcessed(state.iterations() * reads);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(StoreReadFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
