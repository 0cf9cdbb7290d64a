// libFuzzer target: any text through the data-file loader, read as a scene, a template and a
// data asset. A file the loader cannot use must fail with a LoadError and leave nothing behind;
// a crash, a sanitizer report or any other exception is a finding.
//
//   cmake --preset fuzz && cmake --build --preset fuzz --target loader_fuzz
//   ./scripts/fuzz.sh 600        (seeds: every file under assets/)
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "foundation/LoopUtil.h"

namespace {

// One headless World for the whole run, on the virtual clock, with the game's frame passes, so
// that what a file creates also lives through a frame.
engine::World& FuzzWorld() {
    static engine::World* world = [] {
        auto* w = new engine::World(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
        game::LoopUtil::Install();
        return w;
    }();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World& world = FuzzWorld();
    engine::AssetDatabase& assets = engine::AssetDatabase::Get();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    engine::Scene& scene = world.CreateScene("Fuzz", "Scenes/Fuzz", 9);
    try {
        assets.LoadSceneText("fuzz.json", text, scene);
        world.Step();
    } catch (const engine::LoadError&) {
    }
    world.UnloadScene(scene);

    try {
        assets.LoadAssetText("Fuzz/Asset", text);
    } catch (const engine::LoadError&) {
    }
    engine::Resources::Remove("Fuzz/Asset");

    try {
        world.DiscardTemplate(assets.LoadTemplateText("Fuzz/Template", text));
    } catch (const engine::LoadError&) {
    }
    // Templates read on the way go too, or every input would add to the store.
    assets.ForgetTemplates();
    for (engine::Object* t : world.TemplateStore().RootObjects())
        world.DiscardTemplate(*t);
    world.Step();
    return 0;
}
