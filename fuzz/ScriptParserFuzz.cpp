// Fuzzes the reading of a --script file (parseScript) with any bytes as the script's text: parse
// only, nothing runs. What it accepts is checked the way the driver relies on it: commands in
// line order, each with its text as written, and a refused script names its line. jsonString,
// which quotes the commands in the report lines, must give a string without control characters.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const ScriptParse parsed = parseScript(in);
    if (!parsed.error.empty() && !parsed.error.starts_with("line ")) __builtin_trap();
    int previous = 0;
    for (const ScriptCommand& c : parsed.commands) {
        if (c.line <= previous || c.name.empty() || !c.text.starts_with(c.name)) __builtin_trap();
        previous = c.line;
        for (char ch : jsonString(c.text))
            if (static_cast<unsigned char>(ch) < 0x20) __builtin_trap();
    }
    return 0;
}
