#include "data/LevelCheck.h"

#include <cmath>

#include "data/LevelMapExtension.h"

std::string levelFault(const ProtoLevel& level, const ModelTable& models) {
    const ProtoModel* model = models.find(level.modelname());
    if (!model) return "its model \"" + level.modelname() + "\" is not in data/model";
    // The building is made of the model's whole positions; without one there is nothing to break.
    if (model->Blocks.size() < 3) return "its model \"" + level.modelname() + "\" has no voxels";
    // The building has boxes of no kind and no result screen follows its end.
    if (level.type() != TYPE_DEFAULT && level.type() != TYPE_KEY && level.type() != TYPE_DIAMOND)
        return "unknown type " + std::to_string(level.type()) + " (1 ordinary, 2 key, 3 diamond)";
    if (level.hammercount() <= 0) return "no swings (hammerCount " + std::to_string(level.hammercount()) + ")";
    // Every box is worth modelHp shared out over the boxes: zero, negative or not a number
    // leaves a building that cannot be worn down.
    if (!(level.modelhp() > 0.0) || !std::isfinite(level.modelhp()))
        return "modelHp must be a positive number, is " + std::to_string(level.modelhp());
    return {};
}
