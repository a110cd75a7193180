// Fuzzes the text catalogue's reading (Catalogue::parse) with any bytes as the JSON text of a
// language's file. Whatever it reads, a file that was not read holds no texts, and filling any
// text it holds with a placeholder value ends with no placeholder of that name left.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "engine/text/Catalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::Catalogue::File file = engine::Catalogue::parse(text, "text/fuzz.json");
    if (!file.read && !file.texts.empty()) __builtin_trap();
    for (const auto& [key, value] : file.texts) {
        const std::string filled = engine::Catalogue::fill(value, {{"seconds", "7"}});
        if (filled.find("{seconds}") != std::string::npos) __builtin_trap();
    }
    return 0;
}
