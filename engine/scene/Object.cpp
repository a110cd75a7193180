/*
 * Ties each object's lifetime to an id: every constructor, copying included, acquires a slot and
 * the destructor releases it.
 */
#include "engine/scene/Object.h"

namespace engine {

Object::Object() : _id(liveSlots().acquire(this)) {}

Object::Object(std::string name) : _name(std::move(name)), _id(liveSlots().acquire(this)) {}

Object::Object(const Object& other) : _name(other._name), _id(liveSlots().acquire(this)) {}

Object::~Object() { liveSlots().release(_id); }

} // namespace engine
