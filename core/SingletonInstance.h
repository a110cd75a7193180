// The part of ISingleton<T>::GetInstance that makes the instance. Only the .cpp of a singleton
// class includes this header, and instantiates it there once:
//     template MrEvent* ISingleton<MrEvent>::CreateInstance();
#pragma once

#include <cassert>

#include "core/ISingleton.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

template <class T>
T* ISingleton<T>::CreateInstance() {
    engine::World* world = engine::World::current();
    assert(world && "GetInstance needs a running engine");
    if (!world) return nullptr;
    engine::Node* node = world->createNode(typeNameOf<T>());
    T* created = node->addComponent<T>();
    // A T whose awake forgot the base step still ends up in the slot.
    _instance = created;
    return created;
}
