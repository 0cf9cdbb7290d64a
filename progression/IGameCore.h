#pragma once

namespace game {

class IGameCore {
public:
    virtual ~IGameCore() = default;
    // Ends the level being played; ignored outside play.
    virtual void FinishLevel() = 0;
};

} // namespace game
