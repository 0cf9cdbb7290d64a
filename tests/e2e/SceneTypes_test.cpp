// Every component the game's scenes and templates can place must be creatable from a data file
// by its class name; a class that exists in code but never registered only shows up when a level
// that uses it fails to load.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/reflect/Reflect.h"
#include "tests/common/TestWorld.h"

namespace {

// By folder.
const char* const kSceneTypes[] = {
    // foundation
    "InitSDK",
    // reactive
    "VMActive", "VMActiveFloat", "VMActiveInt", "VMPrefab", "VMAnimator", "VMAnimatorBindBool",
    "VMAnimatorBindFloat", "VMAnimatorBindInteger", "VMAnimatorBindTrigger", "VMAnimatorIKGoal",
    "VMAnimatorIKLook", "VMBindSlider", "VMBlendShape", "VMCanvas", "VMImageClick", "VMImageColor",
    "VMImageColorGradient", "VMImageContent", "VMImageFill", "VMImageToggle", "VMLabel", "VMLabelColor",
    "VMLayoutGroupEnabled", "VMScrollRectEnabled", "VMMesh", "VMMeshColor", "VMMeshMaterial",
    "VMParticleActive", "VMParticleActiveFloat", "VMParticleColor", "VMParticleGradient", "VMSkinnedMaterial",
    "VMSkinnedMesh", "VMSkinnedMeshColor", "VMSpriteColor", "VMSpriteRendererColorGradient",
    "VMSpriteRendererContent", "VMSpriteRendererToggle",
    // tween
    "VMSpriteFill", "VMTweenBounce",
    // flow
    "ServiceGameCore", "ServiceLevelLoader", "ModelUISplashscreen", "ServiceNavMeshSurface",
    // player
    "ServiceInputTouch", "ServiceInputKey", "ModelPlayer", "WalkerComponent", "VMScooterTilt",
    "ServiceCamera", "CameraState", "LookCameraComponent", "ServiceLookCameraSystem", "VMCameraLayerMask",
    "QuestEventAddCoins", "QuestResCount", "QuestVisitTrigger",
    // stacking
    "ServiceStackableDatabase", "Stackable", "StackComponent", "UnstackPoint", "ServiceStackSystemRunner",
    "QuestStackCount", "ServiceStackableSpawner", "ModelStackableEmitter", "ModelStackableRecycler",
    "GarbageBox", "ServiceStackableUnloader", "ModelStackableConverter", "ModelStackableConverterMemo",
    "ConvertorBubble",
    // loot
    "Lootable", "LooterComponent", "LootableBalance", "ModelUILootableBalance", "ModelLootableStack",
    "ServiceLootSystemRunner", "ServiceLootableUnloader", "ServiceLootAnimations",
    // progression
    "ModelLevelNode", "ModelLevelNodeTrigger", "ProgressionTrigger", "ModelLevelWin", "ModelUILevelProgress",
    "ServiceLevelProgress", "QuestNodeLevel", "ModelUIGame",
    // quests
    "ServiceQuestQueue", "ModelUIQuestQueue", "QuestConditionalObject", "QuestPause", "TriggerHitbox",
    "TriggerInvoker", "ServiceTriggerSystem", "QuestMemoResultCount", "QuestMemoSourceCount",
    // services
    "ServiceAnalytics", "SdkAnalyticsProvider", "ServiceInterstitial", "ServiceRewarded", "ServiceBanner",
    "VMRewardedReady", "VMRewardedClick", "ModelUISettings", "ServiceTinyFps", "ServiceVibration"};

class SceneTypes : public engine::testing::TestWorld {};

// Names with no usable registration are gathered in a list instead of failing on the spot, so one
// run reports all of them together. The other names are loaded from a small template, checked and
// discarded one at a time.
TEST_F(SceneTypes, EveryPlaceableClassLoadsFromDataByName) {
    std::vector<std::string> missing;
    for (const char* name : kSceneTypes) {
        // Adds the class name to the failures raised in this iteration; without it a wrong
        // component count would not say which entry caused it.
        SCOPED_TRACE(name);
        const engine::TypeInfo* info = engine::TypeRegistry::Find(name);
        // A name fails in two ways: the registry does not know it, or knows it but has no
        // makeComponent to build one with. Both are caught before the load, so the load below is
        // tried only for names that can be created.
        if (!info || !info->makeComponent) {
            missing.emplace_back(name);
            continue;
        }
        // For "VMLabel" the text is {"name": "Holder", "components": [{"VMLabel": {}}]}. The empty
        // braces give no fields, so each class has to load with no data of its own.
        const std::string text =
            std::string(R"({"name": "Holder", "components": [{")") + name + R"(": {}}]})";
        // The class name is part of the template path, so each type loads under a path of its own.
        engine::Object& holder =
            engine::AssetDatabase::Get().LoadTemplateText(std::string("templates/types/") + name, text);
        const auto& components = holder.Components();
        // Has to be an ASSERT, because components[0] is read next. A failure here ends the whole
        // test, so later names go unchecked and the list of missing ones is not printed.
        ASSERT_EQ(components.size(), 1u);
        EXPECT_EQ(components[0]->TypeName(), name);
        // The holder is dropped before the next name, so the world does not gather one object per
        // class.
        world().DiscardTemplate(holder);
    }
    EXPECT_TRUE(missing.empty()) << "not creatable from data: " << ::testing::PrintToString(missing);
}

} // namespace
