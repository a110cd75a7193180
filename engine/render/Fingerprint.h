// Fingerprint: a running 64-bit hash (FNV-1a over 32-bit words) of what a frame draws, so that
// two frames can be told apart without keeping either: the Renderer keeps the shadow map and
// the picture of the scene while their fingerprints stay the same, and passes add what they
// draw. Enough to tell frames apart, and cheap for thousands of instances; not a checksum
// against an adversary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace engine {

class Fingerprint {
public:
    // Adds raw bytes. Only types without padding may be added this way: padding bytes hold
    // whatever was there before and would tell equal values apart.
    void addBytes(const void* data, size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 4 <= bytes; i += 4) {
            uint32_t word;
            std::memcpy(&word, p + i, 4);
            mixWord(word);
        }
        uint32_t tail = 0;
        if (i < bytes) {
            std::memcpy(&tail, p + i, bytes - i);
            mixWord(tail);
        }
    }
    // Numbers, glm vectors and matrices, and other plain types without padding.
    template <class T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>, "add the fields one by one");
        addBytes(&value, sizeof value);
    }
    void add(bool value) { mixWord(value ? 1u : 0u); }
    void add(std::string_view text) {
        add(static_cast<uint64_t>(text.size()));
        addBytes(text.data(), text.size());
    }
    void add(const void* pointer) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer))); }

    uint64_t value() const { return _hash; }

private:
    void mixWord(uint32_t word) { _hash = (_hash ^ word) * 1099511628211ull; }
    uint64_t _hash = 1469598103934665603ull;
};

} // namespace engine
