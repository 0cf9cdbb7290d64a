#pragma once

namespace game {

// --offer-bonus: shows the bonus offer dialog once, as soon as a level is being played. Accepting
// gives `amount` of the player's money kind. Nothing else in the game opens the dialog yet.
class OfferBonusDemo {
public:
    explicit OfferBonusDemo(int amount) : _amount(amount) {}
    // After each frame: shows the dialog once the game core is in level play.
    void AfterFrame();
    bool Shown() const { return _shown; }

private:
    int _amount;
    bool _shown = false;
};

} // namespace game
