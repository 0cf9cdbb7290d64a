/*
 * Registers the tilt view model, whose behaviour is inline in its class.
 */
#include "player/VMScooterTilt.h"

GS_REGISTER_TYPE(game::VMScooterTilt)
