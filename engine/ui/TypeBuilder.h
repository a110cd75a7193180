// TypeBuilder<T>: declares what templates may set on a component class and which of its methods
// controls and clips may call by name (see ComponentRegistry). The kind of a property follows
// from its C++ type:
//
//   bool, int, int64_t, float, double, std::string    JSON value of that type
//   glm::vec2 / vec3 / vec4                            [x, y(, z, w)]; a vec4 also "#rrggbb(aa)"
//   an enum with EnumNames<E>                          its name, "MiddleCenter"
//   T* or Handle<T> (T a component, or Node)           a node path (BindContext::findNode)
//   std::vector<T*> / std::vector<Handle<T>>           a list of node paths
//   std::shared_ptr<const Sprite>                      "path" or "path#name"
//   std::vector<std::shared_ptr<const Sprite>>         a list of sprites, or a sheet path: all of it
//   std::shared_ptr<const SpriteSheet>                 a sheet path
//   std::shared_ptr<const AnimationClip> (or a list)   a clip path, or a clip written inline
//   UiEvent<...>                                       handler names: "event_run", or
//                                                      {"handler": "event_setModel", "arg": "label"},
//                                                      or a list of them
//
// prop() takes a data member or a setter (void setX(V) / void setX(const V&)). handler() takes a
// method with no parameter, or one parameter: bool / int / float / glm::vec2 / std::string (the
// event's value), or a pointer to Node or to a component (the node the template names with "arg",
// or its component of that type).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/Handle.h"
#include "engine/scene/Node.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/UiEvent.h"

namespace engine {

struct Sprite;
class SpriteSheet;
struct AnimationClip;

// What a binding needs from the template being instantiated.
struct BindContext {
    // The template's resource path, for messages.
    std::string templatePath;
    // The node of the component being set, and the root of the instantiated tree.
    Node* node = nullptr;
    Node* root = nullptr;
    // Resolves the files the template named; null outside a template.
    const class Template* source = nullptr;
    // Handler names that must be found once the whole tree is bound: (control node, name, where).
    std::vector<std::tuple<Node*, std::string, std::string>>* pendingHandlers = nullptr;
    // Set while a property is being applied, for messages: "Button.onClick".
    std::string where;
    // Where the value being read lies in the template, as a JSON pointer
    // ("/children/0/components/1/clips/0"): what a value that is not a file (an inline
    // animation clip) is found by among what the template loaded.
    std::string valuePath;

    // A node by path: "" or "." the component's own node, "a/b" below it, "/a/b" below the
    // template's root, "/" the root itself, "../x" from the parent. nullptr when there is none.
    Node* findNode(std::string_view path) const;
    std::shared_ptr<const Sprite> sprite(std::string_view reference, std::string& error) const;
    std::vector<std::shared_ptr<const Sprite>> spriteList(const TemplateJson& value, std::string& error) const;
    std::shared_ptr<const SpriteSheet> sheet(std::string_view path, std::string& error) const;
    std::shared_ptr<const AnimationClip> clip(const TemplateJson& value, std::string& error) const;
};

// Names of an enum's values for templates: specialise with a static list of pairs.
//   template <> struct EnumNames<Alignment> { static constexpr std::pair<const char*, Alignment> values[] = {...}; };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

namespace detail {

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Item = T;
};
template <class T>
struct IsUiEvent : std::false_type {};
template <class... A>
struct IsUiEvent<UiEvent<A...>> : std::true_type {};

bool readColor(const TemplateJson& j, glm::vec4& out);
std::string typeNameOfJson(const TemplateJson& j);
// Reads the calls of an event and queues their handlers for the check after binding.
std::string readCalls(const TemplateJson& j, BindContext& ctx, std::vector<UiCall>& calls);

template <class U>
std::string readReference(const TemplateJson& j, BindContext& ctx, U*& out) {
    out = nullptr;
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected a node path, got " + typeNameOfJson(j);
    const std::string path = j.get<std::string>();
    Node* target = ctx.findNode(path);
    if (!target) return "no node at \"" + path + "\"";
    if constexpr (std::is_same_v<U, Node>) {
        out = target;
    } else {
        out = target->getComponent<U>();
        if (!out) return "node \"" + path + "\" has no such component";
    }
    return {};
}

template <class V>
std::string read(const TemplateJson& j, BindContext& ctx, V& out) {
    if constexpr (std::is_same_v<V, bool>) {
        if (!j.is_boolean()) return "expected true or false, got " + typeNameOfJson(j);
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<V>) {
        if (!j.is_number_integer()) return "expected an integer, got " + typeNameOfJson(j);
        out = j.get<V>();
    } else if constexpr (std::is_floating_point_v<V>) {
        if (!j.is_number()) return "expected a number, got " + typeNameOfJson(j);
        out = j.get<V>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!j.is_string()) return "expected a string, got " + typeNameOfJson(j);
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<V, glm::vec2> || std::is_same_v<V, glm::vec3>) {
        constexpr int n = V::length();
        if (j.is_number()) {
            out = V(j.get<float>());
            return {};
        }
        if (!j.is_array() || j.size() != static_cast<size_t>(n)) return "expected " + std::to_string(n) + " numbers";
        for (int i = 0; i < n; ++i) {
            if (!j[static_cast<size_t>(i)].is_number()) return "expected numbers";
            out[i] = j[static_cast<size_t>(i)].get<float>();
        }
    } else if constexpr (std::is_same_v<V, glm::vec4>) {
        if (!readColor(j, out)) return "expected 4 numbers or a colour \"#rrggbb(aa)\"";
    } else if constexpr (NamedEnum<V>) {
        if (!j.is_string()) return "expected a name, got " + typeNameOfJson(j);
        const std::string name = j.get<std::string>();
        for (const auto& [text, value] : EnumNames<V>::values)
            if (name == text) {
                out = value;
                return {};
            }
        std::string known;
        for (const auto& [text, value] : EnumNames<V>::values) known += (known.empty() ? "" : ", ") + std::string(text);
        return "unknown value \"" + name + "\" (known: " + known + ")";
    } else if constexpr (std::is_pointer_v<V>) {
        return readReference(j, ctx, out);
    } else if constexpr (IsHandle<V>::value) {
        typename IsHandle<V>::Target* target = nullptr;
        std::string error = readReference(j, ctx, target);
        out = target;
        return error;
    } else if constexpr (std::is_same_v<V, std::shared_ptr<const Sprite>>) {
        std::string error;
        if (j.is_null()) {
            out = nullptr;
            return {};
        }
        if (!j.is_string()) return "expected a sprite path, got " + typeNameOfJson(j);
        out = ctx.sprite(j.get<std::string>(), error);
        return error;
    } else if constexpr (std::is_same_v<V, std::vector<std::shared_ptr<const Sprite>>>) {
        std::string error;
        out = ctx.spriteList(j, error);
        return error;
    } else if constexpr (std::is_same_v<V, std::shared_ptr<const SpriteSheet>>) {
        std::string error;
        if (!j.is_string()) return "expected a sprite sheet path, got " + typeNameOfJson(j);
        out = ctx.sheet(j.get<std::string>(), error);
        return error;
    } else if constexpr (std::is_same_v<V, std::shared_ptr<const AnimationClip>>) {
        std::string error;
        out = ctx.clip(j, error);
        return error;
    } else if constexpr (IsUiEvent<V>::value) {
        return readCalls(j, ctx, out.calls);
    } else if constexpr (IsVector<V>::value) {
        if (!j.is_array()) return "expected a list, got " + typeNameOfJson(j);
        V list;
        std::string errors;
        const std::string listPath = ctx.valuePath;
        for (size_t i = 0; i < j.size(); ++i) {
            typename IsVector<V>::Item value{};
            ctx.valuePath = listPath + "/" + std::to_string(i);
            std::string error = read(j[i], ctx, value);
            if (!error.empty())
                errors += (errors.empty() ? "" : "; ") + error;
            else
                list.push_back(std::move(value));
        }
        ctx.valuePath = listPath;
        out = std::move(list);
        return errors;
    } else {
        static_assert(sizeof(V) == 0, "this property type cannot be read from a template");
    }
    return {};
}

template <class V>
constexpr PropertyKind kindOf() {
    if constexpr (std::is_same_v<V, std::shared_ptr<const Sprite>>)
        return PropertyKind::Sprite;
    else if constexpr (std::is_same_v<V, std::vector<std::shared_ptr<const Sprite>>>)
        return PropertyKind::SpriteList;
    else if constexpr (std::is_same_v<V, std::shared_ptr<const SpriteSheet>>)
        return PropertyKind::SpriteSheet;
    else if constexpr (std::is_same_v<V, std::shared_ptr<const AnimationClip>>)
        return PropertyKind::Clip;
    else if constexpr (std::is_same_v<V, std::vector<std::shared_ptr<const AnimationClip>>>)
        return PropertyKind::ClipList;
    else if constexpr (IsUiEvent<V>::value)
        return PropertyKind::Event;
    else if constexpr (std::is_pointer_v<V> || IsHandle<V>::value)
        return PropertyKind::Reference;
    else if constexpr (IsVector<V>::value) {
        using Item = typename IsVector<V>::Item;
        return (std::is_pointer_v<Item> || IsHandle<Item>::value) ? PropertyKind::Reference : PropertyKind::Value;
    } else
        return PropertyKind::Value;
}

// The component a handler's argument names: the node itself, or its component of that type.
template <class U>
U* argumentAs(Node* node) {
    if (!node) return nullptr;
    if constexpr (std::is_same_v<U, Node>)
        return node;
    else
        return node->getComponent<U>();
}

void reportHandlerMismatch(std::string_view expected, const HandlerValue& got);

} // namespace detail

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : _type(type) {}

    // A data member.
    template <class C, class V>
    requires(!std::is_function_v<V> && std::is_base_of_v<C, T>) TypeBuilder& prop(std::string name, V C::*member) {
        PropertyInfo info;
        info.kind = detail::kindOf<V>();
        info.apply = [member](Component& c, const TemplateJson& j, BindContext& ctx) -> std::string {
            return detail::read<V>(j, ctx, static_cast<T&>(c).*member);
        };
        _type.properties[std::move(name)] = std::move(info);
        return *this;
    }

    // A setter.
    template <class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& prop(std::string name, void (C::*setter)(A)) {
        using V = std::remove_cvref_t<A>;
        PropertyInfo info;
        info.kind = detail::kindOf<V>();
        info.apply = [setter](Component& c, const TemplateJson& j, BindContext& ctx) -> std::string {
            V value{};
            std::string error = detail::read<V>(j, ctx, value);
            if (error.empty()) (static_cast<T&>(c).*setter)(std::move(value));
            return error;
        };
        _type.properties[std::move(name)] = std::move(info);
        return *this;
    }

    // Anything else: apply returns what is wrong with the value, or "".
    TypeBuilder& custom(std::string name, PropertyKind kind,
                        std::function<std::string(T&, const TemplateJson&, BindContext&)> apply) {
        PropertyInfo info;
        info.kind = kind;
        info.apply = [apply = std::move(apply)](Component& c, const TemplateJson& j, BindContext& ctx) {
            return apply(static_cast<T&>(c), j, ctx);
        };
        _type.properties[std::move(name)] = std::move(info);
        return *this;
    }

    template <class C>
    requires std::is_base_of_v<C, T> TypeBuilder& handler(std::string name, void (C::*method)()) {
        _type.handlers[std::move(name)].call = [method](Component& c, const HandlerArgs&) {
            (static_cast<T&>(c).*method)();
        };
        return *this;
    }

    template <class C, class A>
    requires std::is_base_of_v<C, T> TypeBuilder& handler(std::string name, void (C::*method)(A)) {
        using V = std::remove_cvref_t<A>;
        _type.handlers[std::move(name)].call = [method](Component& c, const HandlerArgs& args) {
            T& self = static_cast<T&>(c);
            if constexpr (std::is_pointer_v<V>) {
                using U = std::remove_cv_t<std::remove_pointer_t<V>>;
                (self.*method)(detail::argumentAs<U>(args.argument));
            } else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                                 std::is_same_v<V, glm::vec2> || std::is_same_v<V, std::string>) {
                if (const V* v = std::get_if<V>(&args.value))
                    (self.*method)(*v);
                else
                    detail::reportHandlerMismatch(typeid(V).name(), args.value);
            } else {
                static_assert(sizeof(V) == 0, "a handler takes nothing, a value or a node/component pointer");
            }
        };
        return *this;
    }

    ComponentType& type() { return _type; }

private:
    ComponentType& _type;
};

namespace detail {
template <class T>
concept Describable = requires(TypeBuilder<T>& b) {
    T::describe(b);
};
} // namespace detail

template <class T>
TypeBuilder<T> ComponentRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
    ComponentType& type = put(std::move(name), typeid(T));
    type.createAsleep = [](Node& node) -> Component* { return node.addComponentAsleep<T>(); };
    TypeBuilder<T> builder(type);
    if constexpr (detail::Describable<T>) T::describe(builder);
    return builder;
}

} // namespace engine
