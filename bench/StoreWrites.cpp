// One frame of key/value writes, 1 to 1,000 entries, including the end-of-frame commit. The keys
// already exist (as in play, where the same progress entries are rewritten) and the kinds are
// mixed the way the game's data layer writes them: integers, floats and strings.
#include "engine/storage/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void StoreWriteFrame(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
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
        std::vector<std::string> keys;
        for (int i = 0; i < entries; ++i) keys.push_back("MrData.entry" + std::to_string(i));

        int frame = 0;
        auto writeFrame = [&] {
            for (int i = 0; i < entries; ++i) {
                switch (i % 3) {
                case 0: store->setInt(keys[i], frame + i); break;
                case 1: store->setFloat(keys[i], static_cast<float>(frame) * 0.5f); break;
                default: store->setString(keys[i], std::to_string(1'000'000'000'000LL + frame)); break;
                }
            }
            store->flush();
            ++frame;
        };
        writeFrame(); // warm-up: creates the entries
        for (auto _ : state) writeFrame();
        state.SetItemsProcessed(state.iterations() * entries);
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(StoreWriteFrame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
