#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"
#include "quests/IArrowSystem.h"

namespace engine {
class Object;
}

namespace game {

class CameraState;

// A goal of the level's quest list; its class decides when it is done.
class AQuest : public engine::Component {
public:
    bool showWindow = true;
    std::string message;
    std::shared_ptr<engine::Sprite> icon;
    std::vector<engine::Ref<engine::Object>> arrowTargets;
    bool autoClaim = false;
    engine::Ref<engine::Object> pointerTarget;
    std::string analyticsName;

    // Read once per frame while current; may count time or give rewards, so not a pure query.
    virtual bool Done() = 0;
    // What the floor arrows lead to while the quest runs: `arrowTargets`; a kind of quest may
    // name its own goal when the list is empty.
    virtual TargetList GuideTargets() { return arrowTargets; }
    // What the hovering pointer marks: `pointerTarget`, else the first live arrow target; null
    // for none. Asked every frame, so it may move on as targets are used up.
    virtual engine::Object* GuidePointer();
    virtual void Enter();
    virtual void Exit();
    // The camera state on the quest's own object, if any. Found on first ask, so it is known
    // even to a queue created before its quests (a level's list is created queue first).
    CameraState* Camera() const;
    // The quest's class name, as logged.
    std::string ClassName() const { return TypeName(); }

    static void Describe(engine::TypeBuilder<AQuest>& t);

private:
    mutable engine::Ref<CameraState> _camera;
};

} // namespace game
