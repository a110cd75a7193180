// ComponentRegistry: the component classes that templates can name, by type name ("Image",
// "UiGameRun"), each with the properties a template may set and the handlers that controls and
// animation clips may call by name. A class declares both in one place, its describe function:
//
//   class UiGameRun : public BaseUi {
//   public:
//       template <class T>
//       static void describe(engine::TypeBuilder<T>& t) {
//           BaseUi::describe(t);                                  // the base's handlers
//           t.prop("anchorRoot", &UiGameRun::anchorRoot)          // bound by path in the template
//            .prop("anchorSpeedHorizontal", &UiGameRun::anchorSpeedHorizontal)
//            .handler("event_nextStep", &UiGameRun::event_nextStep);
//       }
//   };
//   engine::ComponentRegistry::global().add<UiGameRun>("UiGameRun");
//
// add<T>() calls T::describe when T has one (see TypeBuilder.h for the property kinds). The
// registry is filled at start-up, before templates load: loader threads read it while decoding.
//
// Handlers are found by name on the nearest component, from a node up through its ancestors,
// whose registered class declares one of that name ("the nearest view"); only registered
// classes take part, matched by their exact class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <variant>

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

namespace engine {

// Templates are read keeping the order in which their author wrote the keys, so that properties
// apply in that order (a sprite before the native size it gives).
using TemplateJson = nlohmann::ordered_json;

class Component;
class Node;
struct BindContext;
template <class T>
class TypeBuilder;

// The value an event hands its handlers (a toggle's state, a slider's value, a scroll position),
// or none.
using HandlerValue = std::variant<std::monostate, bool, int, float, glm::vec2, std::string>;

struct HandlerArgs {
    HandlerValue value;
    // The node a template names as the call's argument (for handlers taking a node or a component).
    Node* argument = nullptr;
};

// A node by a path relative to another: "" or "." the node itself, "a/b" below it, "../a" from
// its parent (as often as needed). nullptr when there is none.
Node* findRelative(Node* from, std::string_view path);

// What a property holds; the kinds other than Value name files a template decode loads first.
enum class PropertyKind { Value, Reference, Event, Sprite, SpriteList, SpriteSheet, Clip, ClipList };

struct PropertyInfo {
    PropertyKind kind = PropertyKind::Value;
    // Applies a template value to a component; returns what is wrong with the value, or "".
    std::function<std::string(Component&, const TemplateJson&, BindContext&)> apply;
};

struct HandlerInfo {
    std::function<void(Component&, const HandlerArgs&)> call;
};

struct ComponentType {
    std::string name;
    std::type_index type = typeid(void);
    // Adds a new component of this type to node, asleep (see Node::addComponentAsleep).
    std::function<Component*(Node&)> createAsleep;
    std::map<std::string, PropertyInfo, std::less<>> properties;
    std::map<std::string, HandlerInfo, std::less<>> handlers;

    const PropertyInfo* property(std::string_view name) const;
    const HandlerInfo* handler(std::string_view name) const;
};

class ComponentRegistry {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The registry templates use.
    static ComponentRegistry& global();

    // Registers T under name (again: replaces the earlier registration) and runs T::describe.
    template <class T>
    TypeBuilder<T> add(std::string name);

    // The type of that name, or nullptr.
    const ComponentType* find(std::string_view name) const;
    // The registered type of a component's exact class, or nullptr.
    const ComponentType* typeOf(const Component& component) const;

    // The nearest component (on from, then its ancestors) whose type has the handler; {nullptr,
    // nullptr} when none has.
    std::pair<Component*, const HandlerInfo*> findHandler(const Node* from, std::string_view name) const;
    // Calls the nearest handler of that name. False, calling nothing, when there is none.
    bool invoke(const Node* from, std::string_view name, const HandlerArgs& args) const;

    // Every registration as it is now, to put back with restore(). The registry is global and
    // registering only adds to it; a test harness takes one before each test and restores it
    // after, so a test sees the types it registers itself and never those of an earlier test
    // that ran in the same process.
    struct Snapshot {
        std::map<std::string, ComponentType, std::less<>> byName;
        // The name typeOf() answers with for each class (the last one it was registered under).
        std::unordered_map<std::type_index, std::string> nameOfType;
    };
    Snapshot snapshot() const;
    // Puts the registrations of a snapshot back: names registered since are dropped, names
    // registered again get their earlier registration back in the same entry (pointers to an
    // entry of the snapshot stay valid). Not while templates load on other threads.
    void restore(const Snapshot& snapshot);

private:
    ComponentType& put(std::string name, std::type_index type);

    mutable std::shared_mutex _mutex;
    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> _byName;
    std::unordered_map<std::type_index, ComponentType*> _byType;
};

} // namespace engine
