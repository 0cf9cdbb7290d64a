#pragma once

namespace game {

// The settings window.
class IUISettings {
public:
    virtual ~IUISettings() = default;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

} // namespace game
