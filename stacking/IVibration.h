#pragma once

namespace game {

template <class T>
class ObservableData;

// Haptic feedback, switched by the player and rate-limited.
class IVibration {
public:
    virtual ~IVibration() = default;
    virtual ObservableData<bool>& IsActive() = 0;
    virtual void Light() = 0;
    virtual void Medium() = 0;
    virtual void Heavy() = 0;
    virtual void Selection() = 0;
    virtual void Success() = 0;
    virtual void Warning() = 0;
    virtual void Failure() = 0;
};

} // namespace game
