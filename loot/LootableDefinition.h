#pragma once

#include "engine/reflect/Reflect.h"
#include "foundation/GuidAsset.h"

namespace game {

// A currency kind (money), identified by its guid.
class LootableDefinition : public GuidAsset {
public:
    static void Describe(engine::TypeBuilder<LootableDefinition>& t) { t.Field("guid", &LootableDefinition::guid); }
};

} // namespace game
