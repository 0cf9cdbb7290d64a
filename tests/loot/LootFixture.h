#pragma once

// A headless world with one currency kind ("money", a note template with a Lootable), an empty
// preference store, and fakes for the services the loot code asks for.

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "foundation/PrefabPool.h"
#include "loot/Lootable.h"
#include "loot/LootableBalance.h"
#include "loot/LootableDefinition.h"
#include "loot/LooterComponent.h"
#include "stacking/ICamera.h"
#include "stacking/ILevelLoader.h"
#include "tests/common/FakeServices.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestWorld.h"

namespace loot_test {

using namespace game;

using game::testing::FakeCamera;

struct FakeLevelLoader : game::testing::AFakeService<ILevelLoader> {
    ObservableChannel unload;
    ObservableChannel& OnUnload() override { return unload; }
    engine::Task<> LoadLevel(int) override { co_return; }
};

// What the player's model does with each unit its looter collects: one unit of balance. Also
// notes the frame of every credit.
struct Wallet : engine::Component {
    std::vector<uint64_t> creditFrames;
    void OnCreate() override {
        GetComponent<LooterComponent>()->OnLoot.Subscribe(LootEvent::Callback::Bind<&Wallet::OnLoot>(this));
    }
    void OnDestroy() override {
        if (auto* looter = GetComponent<LooterComponent>())
            looter->OnLoot.Unsubscribe(LootEvent::Callback::Bind<&Wallet::OnLoot>(this));
    }
    void OnLoot(const LootableDefinition& type) {
        creditFrames.push_back(engine::Time::Get().FrameCount());
        Locator::Resolve<ILootableBalance>()->Receive(type, 1);
    }
};

using engine::testing::LogCapture;

class LootFixture : public engine::testing::TestWorld {
protected:
    LootFixture() {
        engine::Prefs::Get().DeleteAll();
        engine::Haptics::ResetForTests();
        money = MakeKind("money");
    }
    ~LootFixture() override { engine::Prefs::Get().DeleteAll(); }

    std::shared_ptr<LootableDefinition> MakeKind(const std::string& guid) {
        auto kind = std::make_shared<LootableDefinition>();
        kind->guid = guid;
        kind->name = "Definitions/" + guid;
        kind->prefab = &world().CreateTemplate(guid + "Note").AddComponent<Lootable>();
        return kind;
    }

    LootableBalance& MakeBalance() { return Make("~ LootableBalance ~").AddComponent<LootableBalance>(); }

    // A player: a looter with the wallet that credits what it collects.
    LooterComponent& MakeLooter(const glm::vec3& at) {
        engine::Object& o = Make("Player");
        o.GetTransform().SetPosition(at);
        LooterComponent& looter = o.AddComponent<LooterComponent>();
        o.AddComponent<Wallet>();
        return looter;
    }

    // Notes of `kind` out of their pool (flying, lying or in a pile).
    int NotesOut(const LootableDefinition& kind) {
        engine::Object* holder = kind.Pool().Holder();
        int n = 0;
        for (const engine::Transform* child : holder->GetTransform().Children())
            if (child->GetObject().ActiveSelf()) ++n;
        return n;
    }
    int NotesMade(const LootableDefinition& kind) {
        return int(kind.Pool().Holder()->GetTransform().ChildCount());
    }

    int Stored(const std::string& guid) {
        const std::string text = engine::Prefs::Get().GetString(LootableBalance::Key);
        if (text.empty()) return -1;
        const auto j = nlohmann::json::parse(text);
        return j.contains(guid) ? j[guid].get<int>() : -1;
    }

    std::shared_ptr<LootableDefinition> money;
};

} // namespace loot_test
