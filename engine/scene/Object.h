// Object: the base of everything in the scene that can be destroyed (nodes and components).
// It carries a name and a lifeline that handles watch, so that a reference kept across frames
// reads empty once its target is gone instead of dangling.
#pragma once

#include <memory>
#include <string>

namespace engine {

// Shared between an object and every handle to it; outlives the object.
struct Lifeline {
    bool alive = true;
};

class Object {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: same name, fresh lifeline, not marked for destruction.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    // True from construction until the object is actually freed (end of frame after destroy()).
    bool isAlive() const { return _lifeline->alive; }
    // True once destruction was requested; the object stays usable until the end of the frame.
    bool isDestroying() const { return _destroying; }

    const std::shared_ptr<Lifeline>& lifeline() const { return _lifeline; }

protected:
    friend class World;
    std::string _name;
    bool _destroying = false;

private:
    std::shared_ptr<Lifeline> _lifeline;
};

} // namespace engine
