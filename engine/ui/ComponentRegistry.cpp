/*
 * Keeps the component types by name and by class, and uses them to route events to handlers. put
 * fills both maps under the exclusive lock, while find and typeOf read them under the shared one.
 * readCalls turns template JSON into UiCall entries; invokeCall takes such an entry, resolves its
 * argument node and has invoke walk up from the owner's node to the nearest handler.
 */
#include "engine/ui/ComponentRegistry.h"

#include <cstdio>
#include <mutex>

#include "engine/log/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/TypeBuilder.h"

namespace engine {

const PropertyInfo* ComponentType::property(std::string_view name) const {
    // The result points into the map, so it dangles once put clears this type's properties for a
    // new registration.
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
}

const HandlerInfo* ComponentType::handler(std::string_view name) const {
    auto it = handlers.find(name);
    return it == handlers.end() ? nullptr : &it->second;
}

ComponentRegistry& ComponentRegistry::global() {
    static ComponentRegistry registry;
    return registry;
}

// The lock ends on return, so whatever the caller then writes to the entry is unguarded. That is
// why registering has to be finished before loader threads start reading.
ComponentType& ComponentRegistry::put(std::string name, std::type_index type) {
    std::unique_lock lock(_mutex);
    auto& slot = _byName[name];
    // The class mapping is erased only if it points at this entry. If a class was registered as
    // "A" and then "B", it maps to "B", and registering "A" again for another class must leave
    // that alone.
    if (slot) {
        // Registered again: the entry is reused, so pointers to it stay valid.
        if (auto it = _byType.find(slot->type); it != _byType.end() && it->second == slot.get()) _byType.erase(it);
        slot->properties.clear();
        slot->handlers.clear();
    } else {
        slot = std::make_unique<ComponentType>();
    }
    slot->name = std::move(name);
    slot->type = type;
    _byType[type] = slot.get();
    return *slot;
}

// Types are copied by value and classes map to names rather than pointers, so later changes to the
// registry can't reach into the snapshot.
ComponentRegistry::Snapshot ComponentRegistry::snapshot() const {
    std::shared_lock lock(_mutex);
    Snapshot copy;
    for (const auto& [name, type] : _byName) copy.byName.emplace(name, *type);
    for (const auto& [type, entry] : _byType) copy.nameOfType.emplace(type, entry->name);
    return copy;
}

void ComponentRegistry::restore(const Snapshot& snapshot) {
    std::unique_lock lock(_mutex);
    // Until _byType is rebuilt below, it may hold pointers to entries erased here; the exclusive
    // lock keeps readers from seeing them.
    std::erase_if(_byName, [&](const auto& entry) { return !snapshot.byName.contains(entry.first); });
    for (const auto& [name, saved] : snapshot.byName) {
        // Assigning into the existing object, rather than replacing the unique_ptr, keeps its
        // address.
        auto& slot = _byName[name];
        if (slot)
            *slot = saved;
        else
            slot = std::make_unique<ComponentType>(saved);
    }
    _byType.clear();
    for (const auto& [type, name] : snapshot.nameOfType) _byType[type] = _byName.find(name)->second.get();
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    std::shared_lock lock(_mutex);
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : it->second.get();
}

const ComponentType* ComponentRegistry::typeOf(const Component& component) const {
    std::shared_lock lock(_mutex);
    auto it = _byType.find(std::type_index(typeid(component)));
    return it == _byType.end() ? nullptr : it->second;
}

// Components of one node are tried in index order before moving to the parent, so a handler on the
// parent hides one of the same name on the grandparent. Unregistered components and those being
// destroyed are passed over.
std::pair<Component*, const HandlerInfo*> ComponentRegistry::findHandler(const Node* from, std::string_view name) const {
    for (const Node* n = from; n; n = n->parent()) {
        for (size_t i = 0; i < n->componentCount(); ++i) {
            Component* c = n->component(i);
            if (c->isDestroying()) continue;
            if (const ComponentType* type = typeOf(*c))
                if (const HandlerInfo* h = type->handler(name)) return {c, h};
        }
    }
    return {nullptr, nullptr};
}

bool ComponentRegistry::invoke(const Node* from, std::string_view name, const HandlerArgs& args) const {
    auto [component, handler] = findHandler(from, name);
    if (!handler) return false;
    // No registry lock is held here, so a handler can itself look up types or invoke others.
    handler->call(*component, args);
    return true;
}

Node* findRelative(Node* from, std::string_view path) {
    if (!from) return nullptr;
    if (path.empty() || path == ".") return from;
    while (path == ".." || path.substr(0, 3) == "../") {
        from = from->parent();
        if (!from) return nullptr;
        // "../a" loses three characters and leaves "a"; a bare ".." loses two and leaves an empty
        // path, which means the node reached. Climbing past the root has already returned nullptr.
        path.remove_prefix(path.size() >= 3 ? 3 : 2);
    }
    return path.empty() ? from : from->find(path);
}

namespace detail {

void invokeCall(const Component* owner, const UiCall& call, const HandlerValue& value) {
    Node* node = owner ? owner->node() : nullptr;
    if (!node) return;
    HandlerArgs args;
    args.value = value;
    args.argument = findRelative(node, call.argument);
    // A missing argument node is logged, but the call still goes ahead with a null argument.
    if (!args.argument) Log::error("UI: " + node->path() + ": no node \"" + call.argument + "\" for " + call.handler);
    if (!ComponentRegistry::global().invoke(node, call.handler, args))
        Log::error("UI: " + node->path() + ": no view above it has a handler \"" + call.handler + "\"");
}

void reportHandlerMismatch(std::string_view expected, const HandlerValue& got) {
    // Indexed by the variant's index(), so the order must match the alternatives of HandlerValue.
    static const char* names[] = {"nothing", "bool", "int", "float", "vec2", "string"};
    Log::error("UI: a handler taking " + std::string(expected) + " was called with " + names[got.index()]);
}

std::string typeNameOfJson(const TemplateJson& j) { return j.type_name(); }

// "#ff8000" becomes about (1, 0.5, 0, 1), since each byte is divided by 255. List components are
// taken as they are, without scaling or clamping. On failure out is left untouched.
bool readColor(const TemplateJson& j, glm::vec4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return false;
        // Alpha starts at 255, so a six-digit colour is opaque.
        unsigned v[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
            unsigned byte = 0;
            if (std::sscanf(s.c_str() + 1 + i * 2, "%2x", &byte) != 1) return false;
            v[i] = byte;
        }
        out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    for (const auto& c : j)
        if (!c.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return true;
}

// Takes null, one call or a list. A bad item adds to the error text without stopping the rest:
// ["a", 5] yields a call to "a" and one error. An empty result means no errors.
std::string readCalls(const TemplateJson& j, BindContext& ctx, std::vector<UiCall>& calls) {
    calls.clear();
    std::string errors;
    auto one = [&](const TemplateJson& item) {
        UiCall call;
        if (item.is_string()) {
            call.handler = item.get<std::string>();
        } else if (item.is_object() && item.contains("handler") && item["handler"].is_string()) {
            call.handler = item["handler"].get<std::string>();
            if (item.contains("arg")) {
                if (!item["arg"].is_string()) {
                    errors += (errors.empty() ? "" : "; ") + std::string("\"arg\" must be a node path");
                    return;
                }
                call.argument = item["arg"].get<std::string>();
                // Without a node in the context the path can't be checked here, so the call is
                // accepted as written.
                if (ctx.node && !findRelative(ctx.node, call.argument)) {
                    errors += (errors.empty() ? "" : "; ") + ("no node at \"" + call.argument + "\" for " + call.handler);
                    return;
                }
            }
        } else {
            errors += (errors.empty() ? "" : "; ") +
                      std::string("a call is a handler name or {\"handler\": ..., \"arg\": ...}");
            return;
        }
        // An empty handler name means no call and is not reported as an error.
        if (call.handler.empty()) return;
        // Must come before the move below, which takes the handler name out of call.
        if (ctx.pendingHandlers) ctx.pendingHandlers->emplace_back(ctx.node, call.handler, ctx.where);
        calls.push_back(std::move(call));
    };
    if (j.is_array()) {
        for (const auto& item : j) one(item);
    } else if (!j.is_null()) {
        one(j);
    }
    return errors;
}

} // namespace detail
} // namespace engine
