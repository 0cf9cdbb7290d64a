#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include <glm/glm.hpp>

namespace game {

class ModelCar;
class ModelLootableStack;
class ModelParkingPointFixed;

// Plays the game like a person: it looks at what the screen shows (the current quest, where its
// arrows point, the claim button, zones and money piles) and answers only through the same
// input events a person makes: joystick drags and taps. It never calls game services itself.
class Autoplay {
public:
    // Plays until `levels` levels have been won [Limits: >= 1].
    explicit Autoplay(int levels = 1, std::FILE* out = stdout) : _out(out), _levels(levels) {}

    // After every frame: look, then queue this frame's input for the next one.
    void AfterFrame();
    // The last of its levels was won and the next one is being played.
    bool Finished() const { return _finished; }
    int LevelsWon() const { return _won; }
    // No quest has advanced for a long time.
    bool Stuck() const { return _stuck; }

private:
    void Observe();
    void Act();
    bool TapClaim();
    void WalkTowards(const glm::vec3& target, float arriveWithin);
    void ReleaseStick();
    bool NearestPile(const glm::vec3& from, glm::vec3& out) const;

    void StartLevel(int level);
    // Counts the money collected from the piles cars fill, and the cars sold and driven off.
    void WatchCars();

    std::FILE* _out;
    int _levels = 1;
    int _won = 0;
    bool _finished = false;
    bool _stuck = false;
    bool _stickDown = false;
    glm::vec2 _stickOrigin{360.0f, 1000.0f};
    int _startLevel = -1; // the level being played

    int _lastQuest = -1;
    double _lastProgressAt = 0.0;
    double _nextTapAt = 0.0;
    double _levelStartedAt = -1.0;
    int _lastBalance = -1;
    long _earned = 0, _spent = 0;
    long _fromCars = 0;
    int _carsServiced = 0;
    std::map<const ModelLootableStack*, int> _piles;
    // Per fixed spot: whether its car was sold, and the car.
    std::map<const ModelParkingPointFixed*, std::pair<bool, const ModelCar*>> _spots;
    std::string _lastTitle;
};

} // namespace game
