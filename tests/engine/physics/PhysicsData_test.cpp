#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "tests/common/TestWorld.h"

namespace {

class PhysicsDataTest : public engine::testing::TestWorld {};

TEST_F(PhysicsDataTest, CollidersAndBodiesLoadFromDataAndWorkInTemplateInstances) {
    engine::Object& tpl = engine::AssetDatabase::Get().LoadTemplateText("templates/Crate", R"({
        "name": "Crate", "layer": "Cars",
        "components": [{"BoxCollider": {"size": [2, 2, 2], "center": [0, 1, 0]}},
                       {"Rigidbody": {"mass": 3, "isKinematic": true, "collisionDetection": "Continuous"}}]})");
    engine::Object& crate = world().Instantiate(tpl, glm::vec3(0, 0, 10), glm::quat(1, 0, 0, 0));
    auto* box = crate.GetComponent<engine::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Size(), glm::vec3(2));
    EXPECT_FLOAT_EQ(crate.GetComponent<engine::Rigidbody>()->Mass(), 3.0f);
    world().Step();
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100.0f, engine::LayerMask::GetMask("Cars")));
    EXPECT_EQ(hit.object, &crate);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_FALSE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100.0f, engine::LayerMask::GetMask("Player")));
}

} // namespace
