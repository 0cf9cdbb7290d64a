#pragma once

#include <string>

#include "engine/core/Resources.h"

namespace game {

// A data asset with an identity that survives renames (used in preference keys).
class GuidAsset : public engine::Asset {
public:
    std::string guid;
};

} // namespace game
