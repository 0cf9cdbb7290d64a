#pragma once

#include <span>

#include "engine/core/Ref.h"

namespace engine {
class Object;
}

namespace game {

using TargetList = std::span<const engine::Ref<engine::Object>>;

// Floor arrows and hovering pointers that lead the player to targets. Idempotent.
class IArrowSystem {
public:
    virtual ~IArrowSystem() = default;
    virtual void Add(TargetList targets) = 0;
    virtual void Remove(TargetList targets) = 0;
    virtual void SetAnchor(engine::Object& anchor) = 0;
    virtual void AddPointer(engine::Object& target) = 0;
    virtual void RemovePointer(engine::Object& target) = 0;
};

} // namespace game
