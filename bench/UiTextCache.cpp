// Text bitmaps through the shared cache: a hit (a label drawn again: one lookup) and a miss (a
// new string: fontconfig's face choice, SDL2_ttf's rendering and the copy into the bitmap) for a
// short bold label with an outline at 40 pixels, the common case of the game's screens.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/TextCache.h"

namespace {

engine::TextStyle labelStyle() {
    engine::TextStyle style;
    style.pixelSize = 40;
    style.bold = true;
    style.outline = 3;
    return style;
}

void BM_TextCacheHit(benchmark::State& state) {
    engine::TextCache cache;
    const engine::TextStyle style = labelStyle();
    cache.get("Level 12", style);
    for (auto _ : state) benchmark::DoNotOptimize(cache.get("Level 12", style).get());
}

void BM_TextCacheMiss(benchmark::State& state) {
    engine::TextCache cache;
    const engine::TextStyle style = labelStyle();
    cache.get("warm up the font", style);
    int n = 0;
    for (auto _ : state) {
        // A string not seen before every time.
        benchmark::DoNotOptimize(cache.get("Gold " + std::to_string(n++), style).get());
    }
}

} // namespace

BENCHMARK(BM_TextCacheHit)->Name("UiTextCache/hit");
BENCHMARK(BM_TextCacheMiss)->Name("UiTextCache/miss")->Unit(benchmark::kMicrosecond);
