#pragma once

namespace game {

// The banner advertisement's place on screen.
class IBanner {
public:
    virtual ~IBanner() = default;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

} // namespace game
