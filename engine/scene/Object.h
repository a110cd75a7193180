// Object: the base of everything in the scene that can be destroyed (nodes and components).
// It carries a name and a generational id (SlotTable.h) that handles keep, so that a reference
// kept across frames reads empty once its target is gone instead of dangling.
#pragma once

#include <string>

#include "engine/scene/SlotTable.h"

namespace engine {

class Object {
public:
    Object();
    explicit Object(std::string name);
    // A copy is a new object: same name, its own id, not marked for destruction.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& name() const { return _name; }
    void setName(std::string name) { _name = std::move(name); }

    // True from construction until the object is actually freed (end of frame after destroy()).
    bool isAlive() const { return liveSlots().alive(_id); }
    // True once destruction was requested; the object stays usable until the end of the frame.
    bool isDestroying() const { return _destroying; }

    // What handles keep: resolves to this object (as an Object*) until its destructor runs.
    SlotId id() const { return _id; }

protected:
    friend class World;
    std::string _name;
    bool _destroying = false;

private:
    SlotId _id;
};

} // namespace engine
