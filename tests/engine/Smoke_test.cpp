/*
 * Checks that a world on a virtual clock survives one step.
 */
#include <gtest/gtest.h>
#include "engine/core/World.h"
TEST(Smoke, Builds) { engine::World w(std::make_unique<engine::VirtualClock>()); w.Step(); }
