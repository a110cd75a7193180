// Short, namespace-free names of C++ types ("MrEvent", "BuildingBox"). The singletons name the
// node they create after their class, and the child helpers name pooled children after the kind
// of component they hold; both need the name before any instance exists.
#pragma once

#include <string>
#include <typeinfo>

// The demangled name of type with every enclosing namespace or class dropped; template
// arguments are kept as they are ("Pool<engine::Node>" stays whole).
std::string shortTypeName(const std::type_info& type);

// Cached per type: computing it demangles.
template <class T>
const std::string& typeNameOf() {
    static const std::string name = shortTypeName(typeid(T));
    return name;
}
