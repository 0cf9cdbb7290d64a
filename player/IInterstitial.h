#pragma once

namespace game {

// Interstitial pacing: when an advertisement may break in.
class IInterstitial {
public:
    virtual ~IInterstitial() = default;
    // The player has just done something.
    virtual void ResetIdle() = 0;
    // An advertisement has just been shown.
    virtual void UpdateLastAd() = 0;
};

} // namespace game
