// Scene: a named set of top-level nodes. The world holds the scenes that are loaded; loading a
// scene by name replaces all of them except the one that keeps the nodes marked to survive
// scene loads.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    size_t rootCount() const { return _roots.size(); }
    Node* root(size_t index) const { return _roots[index].get(); }
    // A copy of the root list, safe to walk while callbacks add or remove nodes.
    std::vector<Node*> roots() const;
    // The top-level node of that name, or nullptr.
    Node* findRoot(const std::string& name) const;

private:
    friend class World;
    friend class Node;
    std::string _name;
    std::vector<std::unique_ptr<Node>> _roots;
};

} // namespace engine
