// Fuzzes the composite number formats (NumberFormat): the input is a double (its first 8 bytes,
// as stored in memory) followed by the composite format text, so the corpus holds the formats
// the game writes with the values it shows. Formatting never fails, whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    double value = 0;
    const size_t head = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, head);
    const std::string_view composite(reinterpret_cast<const char*>(data) + head, size - head);
    NumberFormat::format(composite, value);
    NumberFormat::formatText(composite, composite);
    // The decimals of the fixed form come from the first byte of the text, signed, so that the
    // clamp at both ends is reached.
    const int decimals = composite.empty() ? 2 : static_cast<int8_t>(composite.front());
    NumberFormat::fixed(value, decimals, true);
    NumberFormat::fixed(value, decimals, false);
    return 0;
}
