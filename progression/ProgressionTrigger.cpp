/*
 * Registers the progression node's pay zone with the engine's type system.
 */
#include "progression/ProgressionTrigger.h"

GS_REGISTER_TYPE(game::ProgressionTrigger)
