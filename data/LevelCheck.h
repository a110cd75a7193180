// LevelCheck: whether the game can play a level of the configuration at all. A level whose
// building model is missing or empty, whose type is unknown, that grants no swing or whose
// building has no hit points cannot be played: the load at start-up leaves it out of the level
// list (saying why, once), and the content validator reports it as an error. Faults that leave a
// level playable (an upside-down diamond range, no reward) are the validator's alone.
#pragma once

#include <string>

#include "data/LevelMap.pb.h"
#include "data/ModelTable.h"

// What makes level unplayable with models ("its model \"tower\" is not in data/model", "no
// swings (hammerCount 0)", ...); empty when it can be played.
std::string levelFault(const ProtoLevel& level, const ModelTable& models);
