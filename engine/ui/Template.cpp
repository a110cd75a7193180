/*
 * Turns JSON text into a tree of nodes, in two phases that share only the expanded JSON and the
 * assets kept beside it. parse() checks the text against its limits, splices nested templates into
 * the JSON in place, then walks the result once to load the sprite sheets and clips it names.
 * instantiate() is const and can run many times over that data: it builds the nodes recursively,
 * applies the postponed references and handlers, checks the handlers and wakes the components.
 * Inline clips are tied to the properties that use them by JSON pointer strings, which both phases
 * must compose in the same way. Failures in what a template names are stored while loading and
 * surface when an instance is built.
 */
#include "engine/ui/Template.h"

#include <cstdint>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/log/Log.h"
#include "engine/res/ResourceLimits.h"
#include "engine/res/Resources.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SpriteSheet.h"
#include "engine/ui/TemplateSources.h"
#include "engine/ui/TypeBuilder.h"

namespace engine {
namespace {

using json = TemplateJson;

// Any one of these keys, whatever its value, makes a node a UI node; "rect" is not among them
// because applyRect() reads it on its own and lets it override them.
const char* const RECT_KEYS[] = {"anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "offsetMin", "offsetMax"};

// Anchor corners and pivot as fractions with y pointing up, so the top edge is y = 1. Where min
// and max differ the preset stretches, and applyRect() tells the two sorts apart by that
// comparison alone.
struct Preset {
    const char* name;
    glm::vec2 min, max, pivot;
};

// Anchor presets: a point of the parent (the pivot at the same point) or a stretch along an edge.
const Preset PRESETS[] = {
    {"top-left", {0, 1}, {0, 1}, {0, 1}},
    {"top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}},
    {"top-right", {1, 1}, {1, 1}, {1, 1}},
    {"left", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}},
    {"center", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
    {"right", {1, 0.5f}, {1, 0.5f}, {1, 0.5f}},
    {"bottom-left", {0, 0}, {0, 0}, {0, 0}},
    {"bottom", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}},
    {"bottom-right", {1, 0}, {1, 0}, {1, 0}},
    {"stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}},
    {"top-stretch", {0, 1}, {1, 1}, {0.5f, 1}},
    {"middle-stretch", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}},
    {"bottom-stretch", {0, 0}, {1, 0}, {0.5f, 0}},
    {"left-stretch", {0, 0}, {0, 1}, {0, 0.5f}},
    {"center-stretch", {0.5f, 0}, {0.5f, 1}, {0.5f, 0.5f}},
    {"right-stretch", {1, 0}, {1, 1}, {1, 0.5f}},
};

// A single number fills both components, so 8 reads as (8, 8). On failure out is left as it was.
bool readVec2(const json& j, glm::vec2& out) {
    if (j.is_number()) {
        out = glm::vec2(j.get<float>());
        return true;
    }
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A single number fills all three components. On failure out may be partly written: [1, 2, "x"]
// sets x and y before it returns false, so callers may use out only after true.
bool readVec3(const json& j, glm::vec3& out) {
    if (j.is_number()) {
        out = glm::vec3(j.get<float>());
        return true;
    }
    if (!j.is_array() || j.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

bool hasRectKeys(const json& j) {
    for (const char* key : RECT_KEYS)
        if (j.contains(key)) return true;
    return false;
}

// "path#name" into its two parts.
// A key as one step of a JSON pointer ('~' and '/' escaped).
std::string pointerStep(std::string_view key) {
    // The loading pass and setProperties() both build their pointers with this, so an odd key
    // still gives the same string in both: "a/b" becomes "/a~1b" and "a~b" becomes "/a~0b".
    std::string step = "/";
    for (char c : key) step += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return step;
}

// Splits at the first '#': "ui/icons.atlas#ok" gives "ui/icons.atlas" and "ok", and a reference
// without one gives an empty name. Both parts are views into the argument, so they must not
// outlive it.
std::pair<std::string_view, std::string_view> splitSprite(std::string_view reference) {
    const size_t hash = reference.find('#');
    if (hash == std::string_view::npos) return {reference, {}};
    return {reference.substr(0, hash), reference.substr(hash + 1)};
}

} // namespace

// --- BindContext ----------------------------------------------------------------------------

Node* BindContext::findNode(std::string_view path) const {
    // An empty path or "." is the bound node itself, a leading '/' starts from the root of the
    // instance, and anything else is resolved from the bound node. "/" alone is the root.
    if (!node) return nullptr;
    if (path.empty() || path == ".") return node;
    if (path.front() == '/') {
        if (!root) return nullptr;
        path.remove_prefix(1);
        return path.empty() ? root : root->find(path);
    }
    return findRelative(node, path);
}

std::shared_ptr<const SpriteSheet> BindContext::sheet(std::string_view path, std::string& error) const {
    if (!source) {
        error = "no template to load sprite sheets from";
        return nullptr;
    }
    return source->sheet(path, error);
}

// The sheet comes from what the template has already loaded, so nothing is read from disk here.
// When the sheet is absent, error keeps the reason sheet() gave; the message about a missing name
// is only for a sheet that did load.
std::shared_ptr<const Sprite> BindContext::sprite(std::string_view reference, std::string& error) const {
    auto [path, name] = splitSprite(reference);
    auto loaded = sheet(path, error);
    if (!loaded) return nullptr;
    auto s = SpriteSheet::sprite(loaded, name);
    if (!s) error = "no sprite \"" + std::string(name) + "\" in \"" + std::string(path) + "\"";
    return s;
}

std::vector<std::shared_ptr<const Sprite>> BindContext::spriteList(const TemplateJson& value, std::string& error) const {
    std::vector<std::shared_ptr<const Sprite>> result;
    // One string stands for a whole sheet, while a list picks sprites one by one.
    if (value.is_string()) {
        auto loaded = sheet(value.get<std::string>(), error);
        return SpriteSheet::all(loaded);
    }
    if (!value.is_array()) {
        error = "expected a sprite sheet path or a list of sprites";
        return result;
    }
    for (const auto& item : value) {
        // Each item gets its own error text, so that one bad item doesn't drop the rest: the good
        // sprites are returned in order and the messages are joined with "; ". A caller can
        // therefore get both sprites and a non-empty error.
        std::string e;
        auto s = item.is_string() ? sprite(item.get<std::string>(), e) : nullptr;
        if (!item.is_string()) e = "expected a sprite path";
        if (s)
            result.push_back(std::move(s));
        else
            error += (error.empty() ? "" : "; ") + e;
    }
    return result;
}

std::shared_ptr<const AnimationClip> BindContext::clip(const TemplateJson& value, std::string& error) const {
    if (!source) {
        error = "no template to load animation clips from";
        return nullptr;
    }
    // valuePath matters only for a clip written inline, which has no path of its own to be found
    // by.
    return source->clip(value, valuePath, error);
}

// --- parsing --------------------------------------------------------------------------------

Template::Template() : _root(std::make_unique<TemplateJson>()) {}
// Defined here, where the JSON type is complete, because unique_ptr needs the full type to delete
// it.
Template::~Template() = default;

std::shared_ptr<Template> Template::parse(std::string_view text, std::string path, const TemplateSources& sources) {
    auto t = std::make_shared<Template>();
    t->_path = std::move(path);
    const std::string where = "template \"" + t->_path + "\"";
    // Size and nesting are checked on the raw text, before the parser builds any values from it.
    if (text.size() > ResourceLimits::TEMPLATE_BYTES)
        throw std::runtime_error(where + ": " + std::to_string(text.size()) + " bytes, over the limit of " +
                                 ResourceLimits::bytesText(ResourceLimits::TEMPLATE_BYTES));
    if (std::string deep = ResourceLimits::checkJsonDepth(text, where); !deep.empty()) throw std::runtime_error(deep);
    try {
        *t->_root = json::parse(text);
    } catch (const json::exception& e) {
        // Every fault of the text, not only its syntax: a number beyond a double is out_of_range.
        throw std::runtime_error(where + ": " + e.what());
    }
    if (!t->_root->is_object()) throw std::runtime_error(where + ": the root is not a JSON object");
    // The order matters: loadDependencies() must see the nested templates' components too, and the
    // pointers it stores inline clips under are positions in the expanded tree.
    t->expand(sources);
    t->loadDependencies(sources);
    return t;
}

// Rewrites _root in place until no node has a nested template left to splice in. A nested template
// that can't be found, read or parsed is noted in _problems and its node goes on with its own
// keys; exceeding the limits on nodes, depth or total bytes throws and fails the whole template.
void Template::expand(const TemplateSources& sources) {
    const std::string where = "template \"" + _path + "\"";
    // Depth first with a stack of its own rather than recursion: how deep the tree goes is the
    // file's to choose, the stack of a loader thread is not. Children are pushed in reverse so
    // nodes are visited in file order.
    struct Pending {
        json* node;
        int nesting; // templates this node lies inside of
        int depth;   // 1 for the root
    };
    std::vector<Pending> stack{{_root.get(), 0, 1}};
    size_t nodes = 0;
    // Sums every read over the whole expansion, so a file included twice counts twice. This bounds
    // the work even where each single file is within its own limit.
    uint64_t nestedBytes = 0;
    while (!stack.empty()) {
        const Pending item = stack.back();
        stack.pop_back();
        json& node = *item.node;
        if (!node.is_object()) continue;
        // Only objects are counted. Including a template replaces the node in place, so it adds to
        // nesting but neither to this count nor to the depth.
        if (++nodes > ResourceLimits::TEMPLATE_NODES)
            throw std::runtime_error(where + ": more than " + std::to_string(ResourceLimits::TEMPLATE_NODES) +
                                     " nodes with its nested templates expanded (does a template include itself?)");
        if (item.depth > ResourceLimits::TEMPLATE_NODE_DEPTH)
            throw std::runtime_error(where + ": nodes nested deeper than " +
                                     std::to_string(ResourceLimits::TEMPLATE_NODE_DEPTH) + " levels");

        // A node that names a template becomes that template's root, whose own root may name
        // another one; the including nodes' keys are laid over it afterwards, innermost first.
        int nesting = item.nesting;
        // Each entry holds the keys of one including node and the nesting level they were written
        // at, outermost first. If X names A and A names B, this ends as [X, A] while node holds B.
        std::vector<std::pair<json, int>> includers;
        while (node.contains("template") && node["template"].is_string()) {
            // Copied out of the JSON before the next line moves the node away.
            const std::string nested = node["template"].get<std::string>();
            json own = std::move(node);
            own.erase("template");
            includers.emplace_back(std::move(own), nesting);
            // Every early exit below leaves this empty object behind, so the including nodes' keys
            // can still be laid over something valid.
            node = json::object();
            if (nesting >= ResourceLimits::TEMPLATE_NESTING) {
                _problems.push_back("nested template \"" + nested + "\": nested too deep (does it include itself?)");
                break;
            }
            const auto file = sources.resolve(nested, {".json"});
            if (file.empty()) {
                _problems.push_back("nested template \"" + nested + "\" not found");
                break;
            }
            std::vector<uint8_t> bytes;
            std::string error;
            if (!sources.read(file, ResourceLimits::TEMPLATE_BYTES, bytes, error)) {
                _problems.push_back("nested template \"" + nested + "\": " + error);
                break;
            }
            nestedBytes += bytes.size();
            if (nestedBytes > ResourceLimits::TEMPLATE_EXPANDED_BYTES)
                throw std::runtime_error(where + ": its nested templates add up to more than " +
                                         ResourceLimits::bytesText(ResourceLimits::TEMPLATE_EXPANDED_BYTES) +
                                         " (does a template include itself?)");
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            try {
                if (std::string deep = ResourceLimits::checkJsonDepth(text, sources.shown(file)); !deep.empty())
                    throw std::runtime_error(deep);
                // Replaces the node with the file's root, which the loop condition then tests
                // again for a "template" of its own. A root that isn't an object is thrown to the
                // handler just below, which turns it into a problem and resets the node.
                node = json::parse(text);
                if (!node.is_object()) throw std::runtime_error("the root is not a JSON object");
            } catch (const std::exception& e) {
                _problems.push_back("nested template \"" + nested + "\": " + e.what());
                node = json::object();
                break;
            }
            // Reached only when a file was really spliced in, so failed includes don't deepen the
            // level.
            ++nesting;
        }

        // The templates each child came from: a nested template's children lie one level further in.
        std::vector<int> childNesting;
        if (node.contains("children") && node["children"].is_array()) childNesting.assign(node["children"].size(), nesting);
        // Backwards, so the outermost node is laid over last and wins. With X naming A and A
        // naming B, A's keys go over B's and then X's go over both.
        for (auto it = includers.rbegin(); it != includers.rend(); ++it) {
            auto& [own, level] = *it;
            // The including node's own keys win; its components and children come after the nested ones.
            for (auto& [key, value] : own.items()) {
                const bool appends = key == "components" || key == "children";
                // Appending needs a list on both sides; otherwise the including node's value
                // replaces the nested one like any other key.
                if (appends && node.contains(key) && node[key].is_array() && value.is_array()) {
                    // Keeps childNesting in step with the list. Nested children [a, b] at level 1
                    // plus an including node's [c] at level 0 give [a, b, c] with levels [1, 1,
                    // 0].
                    if (key == "children") childNesting.insert(childNesting.end(), value.size(), level);
                    for (auto& v : value) node[key].push_back(std::move(v));
                } else {
                    // The nested children are gone, so their levels go too; a value that isn't a
                    // list leaves no levels.
                    if (key == "children") childNesting.assign(value.is_array() ? value.size() : 0, level);
                    node[key] = std::move(value);
                }
            }
        }

        if (node.contains("children") && node["children"].is_array()) {
            json& children = node["children"];
            // The stack holds pointers to the elements of this array, so the array must not grow
            // or shrink from here on. That holds because its merging is finished and a child, when
            // visited, is only rewritten in its own place. The test comes before the decrement,
            // which lets the unsigned index stop after 0.
            for (size_t i = children.size(); i-- > 0;)
                stack.push_back({&children[i], i < childNesting.size() ? childNesting[i] : nesting, item.depth + 1});
        }
    }
}

// Loads a sheet once however many sprites of it are named: "a.atlas#x" and "a.atlas#y" share one
// entry. A failed load is stored as a null entry, so it isn't tried again, and its reason is kept
// for sheet() to return.
void Template::needSheet(std::string_view reference, const TemplateSources& sources) {
    const std::string path(splitSprite(reference).first);
    if (_sheets.count(path)) return;
    std::string error;
    auto sheet = SpriteSheet::loadShared(path, sources, error);
    if (!sheet) _loadErrors["sheet:" + path] = error;
    _sheets[path] = std::move(sheet);
}

// A clip is either a path, loaded once per template, or an object, parsed on the spot and stored
// under its JSON pointer. Values of other types are passed over and leave no record, so clip()
// later answers that the clip is not loaded.
void Template::needClip(const json& value, const std::string& valuePath, const TemplateSources& sources) {
    if (value.is_string()) {
        const std::string path = value.get<std::string>();
        if (_clips.count(path)) return;
        std::string error;
        auto clip = AnimationClip::loadShared(path, sources, error);
        if (!clip) _loadErrors["clip:" + path] = error;
        _clips[path] = std::move(clip);
    } else if (value.is_object()) {
        try {
            // The right side is evaluated first, so a parse that throws leaves no entry behind.
            // clip() relies on this, as it returns an inline entry without testing it for null.
            _inlineClips[valuePath] = AnimationClip::parse(value, {});
        } catch (const std::exception& e) {
            _loadErrors["inline:" + valuePath] = e.what();
        }
    }
}

// Looks at the registered kind of each property to learn which values name files. Unknown
// properties are skipped without a word here, because setProperties() reports them with the node's
// path.
void Template::needComponentFiles(const json& c, const std::string& componentPath, const TemplateSources& sources) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return;
    const ComponentType* type = ComponentRegistry::global().find(c["type"].get<std::string>());
    if (!type) return; // reported when instantiated
    for (const auto& [key, value] : c.items()) {
        const PropertyInfo* p = type->property(key);
        if (!p) continue;
        const std::string valuePath = componentPath + pointerStep(key);
        switch (p->kind) {
        case PropertyKind::Sprite:
        case PropertyKind::SpriteSheet:
            if (value.is_string()) needSheet(value.get<std::string>(), sources);
            break;
        case PropertyKind::SpriteList:
            if (value.is_string())
                needSheet(value.get<std::string>(), sources);
            else if (value.is_array())
                for (const auto& item : value)
                    if (item.is_string()) needSheet(item.get<std::string>(), sources);
            break;
        case PropertyKind::Clip: needClip(value, valuePath, sources); break;
        case PropertyKind::ClipList:
            if (value.is_array())
                for (size_t i = 0; i < value.size(); ++i) needClip(value[i], valuePath + "/" + std::to_string(i), sources);
            break;
        default: break;
        }
    }
}

void Template::loadDependencies(const TemplateSources& sources) {
    // expand() has bounded the tree; a stack of its own still keeps the walk off the thread's.
    // Each node goes with its JSON pointer, which names the inline clips under it.
    std::vector<std::pair<const json*, std::string>> stack{{_root.get(), ""}};
    while (!stack.empty()) {
        // Moved into a local pair before the pop, so the path stays valid while new entries are
        // pushed.
        const auto [node, path] = std::move(stack.back());
        stack.pop_back();
        if (!node->is_object()) continue;
        // Counted after expansion, so nested templates' nodes are included, and children that
        // aren't objects are left out, as buildChildren() leaves them out.
        ++_nodeCount;
        if (node->contains("components") && (*node)["components"].is_array()) {
            const json& components = (*node)["components"];
            for (size_t i = 0; i < components.size(); ++i)
                needComponentFiles(components[i], path + "/components/" + std::to_string(i), sources);
        }
        if (node->contains("children") && (*node)["children"].is_array()) {
            const json& children = (*node)["children"];
            for (size_t i = children.size(); i-- > 0;)
                stack.emplace_back(&children[i], path + "/children/" + std::to_string(i));
        }
    }
}

// Never loads anything. A null entry and a missing one both end in an error, the first with the
// reason recorded by needSheet().
std::shared_ptr<const SpriteSheet> Template::sheet(std::string_view path, std::string& error) const {
    auto it = _sheets.find(path);
    if (it != _sheets.end() && it->second) return it->second;
    auto failed = _loadErrors.find("sheet:" + std::string(path));
    error = failed != _loadErrors.end() ? failed->second : "sprite sheet \"" + std::string(path) + "\" is not loaded";
    return nullptr;
}

std::shared_ptr<const AnimationClip> Template::clip(const json& value, std::string_view valuePath,
                                                    std::string& error) const {
    std::string key;
    if (value.is_string()) {
        auto it = _clips.find(value.get<std::string>());
        if (it != _clips.end() && it->second) return it->second;
        // The prefix keeps the errors of sheets, clip files and inline clips apart in the one map,
        // where the same path could otherwise stand for two of them.
        key = "clip:" + value.get<std::string>();
    } else {
        auto it = _inlineClips.find(valuePath);
        if (it != _inlineClips.end()) return it->second;
        key = "inline:" + std::string(valuePath);
    }
    auto failed = _loadErrors.find(key);
    error = failed != _loadErrors.end() ? failed->second : std::string("animation clip is not loaded");
    return nullptr;
}

void Template::registerResourceTypes(Resources& resources, float spriteDensity) {
    // The loaders below capture this by value, so they keep working after this function has
    // returned.
    const TemplateSources sources(resources.root(), spriteDensity);
    resources.registerType<Template>(
        "Template", {".json"},
        [sources](const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return parse(text, sources.resourcePathOf(file), sources);
        },
        ResourceLimits::TEMPLATE_BYTES);
    resources.registerType<SpriteSheet>(
        "SpriteSheet", {".atlas", ".svg", ".png"},
        [sources](const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
            return SpriteSheet::decode(bytes, file, sources.resourcePathOf(file), sources);
        },
        ResourceLimits::IMAGE_BYTES);
    resources.registerType<AnimationClip>(
        "AnimationClip", {".anim"},
        [](const std::vector<uint8_t>& bytes, const std::filesystem::path& file) {
            return AnimationClip::parseFile(bytes, file.stem().string());
        },
        ResourceLimits::ANIMATION_BYTES);
}

// --- instantiation --------------------------------------------------------------------------

struct Template::Build {
    // Work put off until the whole tree stands. The value points into the template's own JSON,
    // which is not changed after parse(), and the text is the node's path followed by ": " and the
    // property, a form instantiate() takes apart again.
    struct Deferred {
        Component* component;
        const PropertyInfo* property;
        const json* value;
        std::string where;
    };
    Node* root = nullptr;
    std::vector<Deferred> deferred;
    // The node, the handler's name and the property it was written for, checked once all
    // references are bound.
    std::vector<std::tuple<Node*, std::string, std::string>> handlers;
    int errors = 0;
};

void Template::report(Build& b, const std::string& at, const std::string& what) const {
    ++b.errors;
    Log::error("template \"" + _path + "\": " + at + ": " + what);
}

// Makes one node and, through buildChildren(), everything below it. The recursion is bounded
// because expand() has already refused trees deeper than TEMPLATE_NODE_DEPTH. The node must exist
// first, since its final name goes into the path used by every message, and the rect comes before
// the children because its result decides whether they get one by default.
Node* Template::build(const json& j, Node* parent, bool rectParent, const std::string& where, const std::string& path,
                      Build& b) const {
    Node* n = createNode(j, parent, b);
    const std::string at = where.empty() ? n->name() : where + "/" + n->name();
    applyTransform(j, *n, at, b);
    const bool isRect = applyRect(j, *n, rectParent, at, b);
    addComponents(j, *n, at, path, b);
    buildChildren(j, *n, isRect, at, path, b);
    return n;
}

// The node, named as the template says; an unnamed root takes the template's file name.
Node* Template::createNode(const json& j, Node* parent, Build& b) const {
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : std::string();
    if (name.empty()) {
        const size_t slash = _path.find_last_of('/');
        // b.root is still null only for the first node of an instance, so a root placed under a
        // parent is named after the file too: "ui/UiGame" gives "UiGame". Any later node without a
        // name is called "node".
        name = parent == nullptr || !b.root ? (slash == std::string::npos ? _path : _path.substr(slash + 1)) : "node";
    }
    Node* n = parent ? parent->createChild(name) : World::current()->createNode(name);
    // Set before any component is added, so properties applied during the build can already
    // resolve paths from the root.
    if (!b.root) b.root = n;
    return n;
}

// "active", "position", "rotation" and "scale".
void Template::applyTransform(const json& j, Node& n, const std::string& at, Build& b) const {
    if (j.contains("active") && j["active"].is_boolean() && !j["active"].get<bool>()) n.setActive(false);
    glm::vec3 v3;
    if (j.contains("position")) {
        if (readVec3(j["position"], v3))
            n.setLocalPosition(v3);
        else
            report(b, at, "\"position\" takes [x, y, z]");
    }
    if (j.contains("rotation")) {
        // Tested before readVec3(), which would spread a single number over all axes: 90 has to
        // become (0, 0, 90) and not (90, 90, 90).
        if (j["rotation"].is_number())
            n.setLocalEulerAngles({0, 0, j["rotation"].get<float>()});
        else if (readVec3(j["rotation"], v3))
            n.setLocalEulerAngles(v3);
        else
            report(b, at, "\"rotation\" takes degrees about z, or [x, y, z] degrees");
    }
    if (j.contains("scale")) {
        if (j["scale"].is_number())
            n.setLocalScale(glm::vec3(j["scale"].get<float>()));
        else if (readVec3(j["scale"], v3))
            n.setLocalScale(v3);
        else
            report(b, at, "\"scale\" takes a number or [x, y, z]");
    }
}

// The rect transform of a UI node (under a UI parent, with rect keys, or "rect": true): its
// anchor preset, then the keys that refine it. True when the node has one.
bool Template::applyRect(const json& j, Node& n, bool rectParent, const std::string& at, Build& b) const {
    bool isRect = rectParent || hasRectKeys(j);
    // An explicit "rect" wins in both directions. With false, a node under a UI parent gets no
    // rect transform, its other rect keys are ignored, and its children no longer count as having
    // a UI parent.
    if (j.contains("rect") && j["rect"].is_boolean()) isRect = j["rect"].get<bool>();
    if (!isRect) return false;
    auto* rt = n.addComponentAsleep<RectTransform>();
    if (j.contains("anchor")) {
        const std::string preset = j["anchor"].is_string() ? j["anchor"].get<std::string>() : std::string();
        bool found = false;
        for (const Preset& p : PRESETS)
            if (preset == p.name) {
                rt->setAnchors(p.min, p.max);
                rt->setPivot(p.pivot);
                // Only for presets that stretch: a node given "top-stretch" starts with no size of
                // its own beyond its anchors, and a "size" key applied below can still change
                // that. Point presets leave the size alone.
                if (p.min != p.max) rt->setSizeDelta({0, 0});
                found = true;
            }
        if (!found) report(b, at, "unknown anchor preset \"" + preset + "\"");
    }
    // Applies one key if it is present and reports it if it has the wrong form. The calls below
    // run in this fixed order after the preset, whatever order the file has them in, so
    // "anchorMin" refines "anchor" and the offsets have the last word.
    auto vec2Key = [&](const char* key, auto apply) {
        glm::vec2 v2;
        if (!j.contains(key)) return;
        if (readVec2(j[key], v2))
            apply(v2);
        else
            report(b, at, std::string("\"") + key + "\" takes [x, y]");
    };
    vec2Key("anchorMin", [&](glm::vec2 v) { rt->setAnchorMin(v); });
    vec2Key("anchorMax", [&](glm::vec2 v) { rt->setAnchorMax(v); });
    vec2Key("pivot", [&](glm::vec2 v) { rt->setPivot(v); });
    vec2Key("size", [&](glm::vec2 v) { rt->setSizeDelta(v); });
    vec2Key("pos", [&](glm::vec2 v) { rt->setAnchoredPosition(v); });
    vec2Key("offsetMin", [&](glm::vec2 v) { rt->setOffsetMin(v); });
    vec2Key("offsetMax", [&](glm::vec2 v) { rt->setOffsetMax(v); });
    return true;
}

// The components of "components", asleep, each with its properties.
void Template::addComponents(const json& j, Node& n, const std::string& at, const std::string& path, Build& b) const {
    if (!j.contains("components")) return;
    if (!j["components"].is_array()) {
        report(b, at, "\"components\" is a list");
        return;
    }
    const ComponentRegistry& registry = ComponentRegistry::global();
    // A reference into the template itself: deferred properties keep pointers to its values.
    const json& components = j["components"];
    for (size_t i = 0; i < components.size(); ++i) {
        const json& c = components[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
            report(b, at, "a component needs a \"type\"");
            continue;
        }
        const std::string typeName = c["type"].get<std::string>();
        const ComponentType* type = registry.find(typeName);
        if (!type) {
            report(b, at, "unknown component \"" + typeName + "\"");
            continue;
        }
        Component* component = type->createAsleep(n);
        // The index counts entries of the list, not components made, so the pointer stays right
        // even after an entry was skipped as unknown.
        setProperties(c, *type, *component, n, at, path + "/components/" + std::to_string(i), b);
    }
}

// Every key of a component's entry but "type": "enabled", then its registered properties.
// References and handlers wait until every node exists.
void Template::setProperties(const json& c, const ComponentType& type, Component& component, Node& n, const std::string& at,
                             const std::string& path, Build& b) const {
    for (auto it = c.begin(); it != c.end(); ++it) {
        const std::string& key = it.key();
        const TemplateJson& value = it.value();
        if (key == "type") continue;
        if (key == "enabled") {
            if (value.is_boolean())
                component.setEnabled(value.get<bool>());
            else
                report(b, at, type.name + ".enabled takes true or false");
            continue;
        }
        const PropertyInfo* p = type.property(key);
        if (!p) {
            report(b, at, "unknown property \"" + key + "\" of " + type.name);
            continue;
        }
        // These may name nodes that come later in the tree, for instance a sibling not built yet.
        // Both the property and its value are kept by pointer.
        if (p->kind == PropertyKind::Reference || p->kind == PropertyKind::Event) {
            b.deferred.push_back({&component, p, &value, at + ": " + type.name + "." + key});
            continue;
        }
        BindContext ctx;
        ctx.templatePath = _path;
        ctx.node = &n;
        ctx.root = b.root;
        ctx.source = this;
        ctx.where = type.name + "." + key;
        // The key under which needClip() stored a clip written inline for this property.
        ctx.valuePath = path + pointerStep(key);
        // An empty string means success. A failure is reported with the node's path and the loop
        // goes on with the next property.
        const std::string error = p->apply(component, value, ctx);
        if (!error.empty()) report(b, at, type.name + "." + key + ": " + error);
    }
}

void Template::buildChildren(const json& j, Node& n, bool isRect, const std::string& at, const std::string& path,
                             Build& b) const {
    if (!j.contains("children")) return;
    if (!j["children"].is_array()) {
        report(b, at, "\"children\" is a list");
        return;
    }
    const json& children = j["children"];
    for (size_t i = 0; i < children.size(); ++i) {
        if (!children[i].is_object()) {
            report(b, at, "a child is a JSON object");
            continue;
        }
        // A skipped child still uses up its index, which keeps the pointers equal to those of the
        // loading pass.
        build(children[i], &n, isRect, at, path + "/children/" + std::to_string(i), b);
    }
}

// Returns null only when there is no current world; bad data is logged and the root is still
// returned.
Node* Template::instantiate(Node* parent) const {
    if (!World::current()) return nullptr;
    // Loading problems belong to the template and not to an instance, so the flag, mutable because
    // this method is const, has them logged once however many copies are made.
    if (!_problemsReported) {
        _problemsReported = true;
        for (const auto& p : _problems) Log::error("template \"" + _path + "\": " + p);
    }
    Build b;
    // A root put under a UI node becomes a UI node itself, even without rect keys.
    const bool rectParent = parent && parent->getComponent<RectTransform>();
    Node* root = build(*_root, parent, rectParent, {}, {}, b);

    // Every node and component of the instance exists by now, so a path can point forwards,
    // backwards or up to the root.
    for (const auto& d : b.deferred) {
        BindContext ctx;
        ctx.templatePath = _path;
        ctx.node = d.component->node();
        ctx.root = root;
        ctx.source = this;
        // Gives properties a place to leave handler names for the check below.
        ctx.pendingHandlers = &b.handlers;
        // Keeps what follows the last ": ". For "Screen/Button: Button.onClick" that separator is
        // at 13, so the text from 15 on, "Button.onClick", remains.
        ctx.where = d.where.substr(d.where.rfind(": ") + 2);
        const std::string error = d.property->apply(*d.component, *d.value, ctx);
        if (!error.empty()) Log::error("template \"" + _path + "\": " + d.where + ": " + error);
    }
    const ComponentRegistry& registry = ComponentRegistry::global();
    for (const auto& [control, handler, where] : b.handlers) {
        if (!registry.findHandler(control, handler).second) {
            std::string at;
            // Builds the path from the control upwards, stopping above the instance's root so that
            // nodes outside the template don't appear: "Icon", then "Panel/Icon", then
            // "Screen/Panel/Icon".
            for (const Node* n = control; n && n != root->parent(); n = n->parent())
                at = at.empty() ? n->name() : n->name() + "/" + at;
            Log::error("template \"" + _path + "\": " + at + ": " + where + ": unknown handler \"" + handler + "\"");
        }
    }
    // Comes after both loops, because they work with raw pointers to nodes and components, and
    // code run on waking may change the tree.
    root->wakeAsleepComponents();
    return root;
}

} // namespace engine
