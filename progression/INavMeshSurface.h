#pragma once

namespace game {

// The level's walkable area for the navigation agents.
class INavMeshSurface {
public:
    virtual ~INavMeshSurface() = default;
    // Asks for a rebuild of the walkable area on a later frame.
    virtual void SetDirty() = 0;
};

} // namespace game
