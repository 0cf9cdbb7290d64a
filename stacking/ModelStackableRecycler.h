#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transient.h"
#include "stacking/StackableId.h"

namespace game {

class UnstackPoint;

// Swallows the kinds it lists through the unstack point among its children: carriers in reach
// hand them over one a frame, and they go back to their pools. Nothing is paid for them.
class ModelStackableRecycler : public engine::Component {
public:
    std::vector<StackableId> recyclable;

    UnstackPoint* Point() const { return _point.Get(); }

    static void Describe(engine::TypeBuilder<ModelStackableRecycler>& t);

protected:
    void OnCreate() override;

private:
    engine::Transient<engine::Ref<UnstackPoint>> _point;
};

} // namespace game
