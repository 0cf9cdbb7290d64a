#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Reflect.h"

namespace game {

class ServiceQuestQueue;

// Removes its object once the player has passed quest `destroyStep`.
class QuestConditionalObject : public engine::Component {
public:
    int destroyStep = 0;
    static void Describe(engine::TypeBuilder<QuestConditionalObject>& t) {
        t.Field("destroyStep", &QuestConditionalObject::destroyStep);
    }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnProgress(const int& step);
    engine::Ref<ServiceQuestQueue> _queue;
};

} // namespace game
