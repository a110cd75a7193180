// EventTypeName<T>: the name a value type goes by in the event bus's typed channel keys
// ("BOX_BROKEN-BuildingBox"). The bus cannot know the game's value types, which live in higher
// layers, so each layer specialises this trait right after its own type:
//
//   template <> struct EventTypeName<BuildingBox> { static constexpr const char* value = "BuildingBox"; };
//
// A type without a specialisation cannot travel on the bus (the primary is left undefined, so
// the mistake shows at compile time rather than as a channel nobody listens to).
#pragma once

#include <any>

template <class T>
struct EventTypeName;

// The general-object channel, used for the toast text: the value is a std::any (holding a
// std::string for the toast), and its channel is named after the general object, "Object".
template <>
struct EventTypeName<std::any> {
    static constexpr const char* value = "Object";
};
