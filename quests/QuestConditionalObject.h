#pragma once

#include "engine/core/Component.h"
#include "engine/core/Subscription.h"
#include "engine/reflect/Reflect.h"

namespace game {

// Removes its object once the player has passed quest `destroyStep`.
class QuestConditionalObject : public engine::Component {
public:
    int destroyStep = 0;
    static void Describe(engine::TypeBuilder<QuestConditionalObject>& t) {
        t.Field("destroyStep", &QuestConditionalObject::destroyStep);
    }

protected:
    void OnCreate() override;

private:
    void OnProgress(const int& step);
    engine::Subscription _progress;
};

} // namespace game
