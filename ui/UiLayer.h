// UiLayer: the four layers a screen can be opened on, lowest first, as flags so that closeAll can
// take a mask of several. A screen belongs to exactly one single layer; which draws above which
// follows the order of MrUi's four layer roots.
#pragma once

#include <cstdint>

enum class UiLayer : int32_t {
    Normal = 1,
    NormalAlert = 2,
    System = 4,
    SystemAlert = 8,
    ALL = 15,
};

constexpr UiLayer operator|(UiLayer a, UiLayer b) {
    return static_cast<UiLayer>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr UiLayer operator&(UiLayer a, UiLayer b) {
    return static_cast<UiLayer>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
