// Fuzzes the desktop host's settings (HostSettings::parse) with any bytes as the JSON text of
// host.json. Whatever it reads, the settings it returns stay in their documented ranges: a fill
// rate from 0 to 1 and advertisement seconds that are finite and not negative.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "host/HostSettings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every rejected file is logged; the fuzzer's output would drown in it.
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const HostSettings settings = HostSettings::parse(text, "fuzz/host.json");
    if (!(settings.fillRate >= 0.0f && settings.fillRate <= 1.0f)) __builtin_trap();
    if (!(std::isfinite(settings.adSeconds) && settings.adSeconds >= 0.0f)) __builtin_trap();
    return 0;
}
