#pragma once

#include <string_view>

#include <glm/vec3.hpp>

#include "engine/render/Color.h"

namespace game {

// Short floating texts in the world: a label pops up from a point, rises one unit, stays a
// second and fades out.
class IToastSystem {
public:
    virtual ~IToastSystem() = default;
    // [in] position  world point the label rises from
    // [in] size      the label's line height in world units
    virtual void Emit(const glm::vec3& position, std::string_view text, const engine::Color& color,
                      float size) = 0;
};

} // namespace game
