// Template: a node tree described in JSON (a screen, a cell, a level piece), instantiated as
// often as needed. It is a resource ("Template", file ".json"): the JSON is parsed on a loader
// thread, which also loads every sprite, animation clip and nested template it names, so a loaded
// template instantiates at once and completely, in the same call. The format is described in
// docs/ui-templates.md.
//
// Instantiation creates the nodes, adds the components named (through the ComponentRegistry)
// asleep, sets their properties, then binds the references and handlers (which may point
// anywhere in the tree) and only then wakes the components, so awake() sees a fully bound tree.
// Bad data (an unknown component or property, a path to a missing node, an unknown handler, a
// sprite that failed to load) is logged with the template's path and the node's, and skipped:
// the rest of the tree is built and works.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ComponentRegistry.h"

namespace engine {

class Node;
class Resources;
class SpriteSheet;
struct AnimationClip;
struct TemplateSources;

class Template {
public:
    Template();
    ~Template();

    // Parses a template and loads what it names through sources; throws std::runtime_error when
    // the JSON itself is bad or the template breaks a limit of ResourceLimits (its size, how deep
    // it nests, its node count with nested templates expanded); what it names is only logged at
    // instantiation. Needs no running engine. Any thread.
    static std::shared_ptr<Template> parse(std::string_view json, std::string path, const TemplateSources& sources);

    // Makes "Template" (.json), "SpriteSheet" (.svg, .png, .atlas) and "AnimationClip" (.anim)
    // loadable, with vector sprites rasterised at spriteDensity image pixels per canvas unit
    // (0: sizes only, for headless runs).
    static void registerResourceTypes(Resources& resources, float spriteDensity);

    // The resource path ("ui/UiGame").
    const std::string& path() const { return _path; }
    // Nodes in one instance.
    size_t nodeCount() const { return _nodeCount; }

    // Builds the tree as the last child of parent (nullptr: top level of the current scene) and
    // returns its root. Main thread.
    Node* instantiate(Node* parent = nullptr) const;

    // What the template loaded (for BindContext); empty with the reason in error when it failed.
    std::shared_ptr<const SpriteSheet> sheet(std::string_view path, std::string& error) const;
    // value: a clip's path, or a clip written inline at valuePath (a JSON pointer into the
    // template, nested templates expanded).
    std::shared_ptr<const AnimationClip> clip(const TemplateJson& value, std::string_view valuePath,
                                              std::string& error) const;
    // Problems found while loading what it names; logged at the first instantiation.
    const std::vector<std::string>& problems() const { return _problems; }

private:
    struct Build;

    void expand(const TemplateSources& sources);
    void loadDependencies(const TemplateSources& sources);
    void needSheet(std::string_view reference, const TemplateSources& sources);
    void needClip(const TemplateJson& value, const std::string& valuePath, const TemplateSources& sources);
    void needComponentFiles(const TemplateJson& component, const std::string& componentPath, const TemplateSources& sources);

    // The steps of instantiating one node of the template (j at the JSON pointer path) and, through
    // buildChildren, everything under it; at is the node's path in the tree, for messages.
    Node* build(const TemplateJson& j, Node* parent, bool rectParent, const std::string& where, const std::string& path,
                Build& b) const;
    Node* createNode(const TemplateJson& j, Node* parent, Build& b) const;
    void applyTransform(const TemplateJson& j, Node& n, const std::string& at, Build& b) const;
    bool applyRect(const TemplateJson& j, Node& n, bool rectParent, const std::string& at, Build& b) const;
    void addComponents(const TemplateJson& j, Node& n, const std::string& at, const std::string& path, Build& b) const;
    void setProperties(const TemplateJson& c, const ComponentType& type, Component& component, Node& n,
                       const std::string& at, const std::string& path, Build& b) const;
    void buildChildren(const TemplateJson& j, Node& n, bool isRect, const std::string& at, const std::string& path,
                       Build& b) const;
    void report(Build& b, const std::string& at, const std::string& what) const;

    // On the heap, so that this header needs only the JSON type's name; never null.
    std::unique_ptr<TemplateJson> _root;
    std::string _path;
    size_t _nodeCount = 0;
    std::map<std::string, std::shared_ptr<const SpriteSheet>, std::less<>> _sheets;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> _clips;
    // By their JSON pointer in the expanded template.
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> _inlineClips;
    // Why a file it names failed to load, reported where it is used.
    std::map<std::string, std::string, std::less<>> _loadErrors;
    std::vector<std::string> _problems;
    mutable bool _problemsReported = false;
};

} // namespace engine
