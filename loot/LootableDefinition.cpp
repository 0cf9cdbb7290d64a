#include "loot/LootableDefinition.h"

GS_REGISTER_TYPE(game::LootableDefinition)
