/*
 * Loads colliders and bodies from JSON text and checks that the values reach the components and
 * the physics queries. AssetDatabase parses a template, an object is made from it directly or
 * through a scene, and after one step a ray confirms where the shape really is. The second test
 * also covers how a box collider's size and centre are chosen when the data leaves them out.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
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
    // The box is 2 deep about z = 10, so its near face is at 9; its centre offset of 1 puts it at
    // y 0 to 2, with the ray through the middle. Asking with two different masks shows that the
    // layer was read from the data.
    ASSERT_TRUE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100.0f, engine::LayerMask::GetMask("Cars")));
    EXPECT_EQ(hit.object, &crate);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    EXPECT_FALSE(engine::Physics::Raycast({0, 1, 0}, {0, 0, 1}, &hit, 100.0f, engine::LayerMask::GetMask("Player")));
}

// A box collider given no size takes its object's mesh box (its centre too, unless given), as the
// mesh is when the shape is read: an instance whose mesh was overridden gets the new box.
TEST_F(PhysicsDataTest, ABoxWithoutASizeTakesItsMeshBox) {
    // Size and centre do not fall back alike: a missing centre takes the mesh's when the size is
    // missing too, while a given size leaves the centre at 0. Without a mesh the box is a unit
    // cube about the object's origin.
    struct Case {
        const char* name;
        const char* components;
        glm::vec3 size, center;
    } cases[] = {
        {"fitted",
         R"({"MeshFilter": {"size": [0.4, 2.4, 6], "center": [0, 1.2, 0]}}, {"BoxCollider": {}})",
         {0.4f, 2.4f, 6},
         {0, 1.2f, 0}},
        {"own size",
         R"({"MeshFilter": {"size": [0.4, 2.4, 6], "center": [0, 1.2, 0]}},
                        {"BoxCollider": {"size": [1, 2, 3]}})",
         {1, 2, 3},
         {0, 0, 0}},
        {"own centre",
         R"({"MeshFilter": {"size": [0.4, 2.4, 6], "center": [0, 1.2, 0]}},
                          {"BoxCollider": {"center": [0, 3, 0]}})",
         {0.4f, 2.4f, 6},
         {0, 3, 0}},
        {"no mesh", R"({"BoxCollider": {}})", {1, 1, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Object& o = engine::AssetDatabase::Get().LoadTemplateText(
            std::string("templates/") + c.name,
            std::string(R"({"name": "Wall", "components": [)") + c.components + "]}");
        const auto& box = *o.GetComponent<engine::BoxCollider>();
        EXPECT_EQ(box.Size(), c.size);
        EXPECT_EQ(box.Center(), c.center);
    }

    engine::AssetDatabase::Get().LoadTemplateText("templates/Barrel", R"({"name": "Barrel", "components": [
        {"MeshFilter": {"kind": "Cylinder", "size": [0.7, 1, 0.7], "center": [0, 0.5, 0]}}, {"BoxCollider": {}}]})");
    engine::Scene& scene = world().CreateScene("Test", "Scenes/Test", 3);
    engine::AssetDatabase::Get().LoadSceneText("Scenes/Test.json", R"({"objects": [
        {"template": "templates/Barrel", "name": "Tall", "position": [0, 0, 10],
         "overrides": {"": {"components": {"MeshFilter": {"size": [0.7, 4, 0.7], "center": [0, 2, 0]}}}}}]})",
                                               scene);
    engine::Object& tall = *scene.RootObjects()[0];
    EXPECT_EQ(tall.GetComponent<engine::BoxCollider>()->Size(), glm::vec3(0.7f, 4, 0.7f));
    world().Step();
    engine::RaycastHit hit;
    // The template's barrel ends at y = 1 and the overridden one at 4, so a ray at 3.5 would pass
    // over a box fitted to the template's mesh. The near face is half of 0.7 in front of z = 10.
    ASSERT_TRUE(engine::Physics::Raycast({0, 3.5f, 0}, {0, 0, 1}, &hit, 100.0f))
        << "the ray meets the tall box";
    EXPECT_EQ(hit.object, &tall);
    EXPECT_NEAR(hit.distance, 10.0f - 0.35f, 1e-3f);
}

} // namespace
