/*
 * Gives each object a lifeline of its own and marks it dead on destruction, so handles can tell.
 */
#include "engine/scene/Object.h"

namespace engine {

Object::Object() : _lifeline(std::make_shared<Lifeline>()) {}

Object::Object(std::string name) : _name(std::move(name)), _lifeline(std::make_shared<Lifeline>()) {}

Object::Object(const Object& other) : _name(other._name), _lifeline(std::make_shared<Lifeline>()) {}

Object::~Object() { _lifeline->alive = false; }

} // namespace engine
