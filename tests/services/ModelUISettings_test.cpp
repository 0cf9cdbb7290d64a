/*
 * Tests the settings window twice: as a bare component made from inline template text, and as the
 * game's own template with its button, labels and note. Taps go through actions looked up by name
 * or through direct calls, and results are read from observables, stored preferences, recorded
 * links or visible parts. Both fixtures clear the preferences before and after each test, because
 * the haptics switch is saved there. The haptics service is found at run time, so whether it
 * exists yet changes what the window shows.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/OpenLink.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "foundation/Locator.h"
#include "services/ModelUISettings.h"
#include "services/ServiceVibration.h"
#include "tests/common/TestWorld.h"

namespace {

using namespace game;

class SettingsTest : public engine::testing::TestWorld {
protected:
    SettingsTest() {
        engine::Prefs::Get().DeleteAll();
        // The list of opened links outlives a single test, so it is emptied here before the link
        // test compares it whole.
        engine::ResetOpenedLinksForTests();
        // The template is written inline so that the test knows both addresses and needs no asset
        // file. No haptics service is made here, which one test below relies on.
        engine::Object& t = engine::AssetDatabase::Get().LoadTemplateText("templates/ui/Settings", R"({
            "name": "Settings",
            "components": [{"ModelUISettings": {"urlTerms": "https://gearstack.example/terms",
                            "urlPolicy": "https://gearstack.example/privacy"}}]})");
        settings = world().Instantiate(t).GetComponent<ModelUISettings>();
    }
    ~SettingsTest() override { engine::Prefs::Get().DeleteAll(); }

    // A tap on the button bound to `method`, as the window's click emitters deliver it.
    void Tap(const char* method) {
        auto handler = settings->GetAction<SignalClick>(method);
        // A failed ASSERT in a helper leaves only the helper, not the calling test. It still keeps
        // an empty handler from being called.
        ASSERT_TRUE(handler) << method;
        handler(SignalClick{});
    }

    ModelUISettings* settings = nullptr;
};

TEST_F(SettingsTest, ShowsAndHidesThroughItsSlot) {
    ASSERT_NE(settings, nullptr);
    IUISettings* slot = Locator::Resolve<IUISettings>();
    ASSERT_EQ(slot, settings);
    EXPECT_FALSE(settings->Visible.Value());
    slot->Show();
    EXPECT_TRUE(settings->GetObservableData<bool>("Visible")->Value());
    Tap("BtnHide");
    EXPECT_FALSE(settings->Visible.Value());
    world().Destroy(settings->GetObject());
    // The step lets the destruction finish before the slot is looked up again. `settings` must not
    // be used after this point.
    world().Step();
    EXPECT_EQ(Locator::Resolve<IUISettings>(), nullptr);
}

TEST_F(SettingsTest, ShowsTheApplicationVersion) {
    EXPECT_EQ(settings->GetObservableData<std::string>("Version")->Value(),
              std::string(engine::AppInfo::Version()));
    // Guards against the check above passing merely because both strings are empty.
    EXPECT_FALSE(settings->Version.Value().empty());
}

TEST_F(SettingsTest, TheHapticsButtonFlipsTheStoredSwitchEachTap) {
    EXPECT_EQ(settings->GetObservableData<bool>("Vibration"), nullptr) << "no haptics service yet";
    Tap("BtnHaptic"); // ignored without one
    auto& vibration = Make("~ Vibration ~").AddComponent<ServiceVibration>();
    ObservableData<bool>* shown = settings->GetObservableData<bool>("Vibration");
    // The window hands out the service's own observable, so the pointer fetched once here follows
    // every later tap.
    ASSERT_EQ(shown, &vibration.IsActive());
    // The switch starts on, so three taps give off, on, off. The default of -1 in the stored check
    // tells a missing key from a saved 0.
    const bool expected[] = {false, true, false};
    for (bool e : expected) {
        Tap("BtnHaptic");
        EXPECT_EQ(shown->Value(), e);
        EXPECT_EQ(engine::Prefs::Get().GetInt("vibrationActive", -1), e ? 1 : 0);
    }
}

TEST_F(SettingsTest, TheLinkButtonsOpenTheAddressesOfTheScene) {
    Tap("BtnTerms");
    Tap("BtnPolicy");
    // Compares order as well as content: terms were tapped first, then policy.
    EXPECT_EQ(engine::OpenedLinks(), (std::vector<std::string>{"https://gearstack.example/terms",
                                                               "https://gearstack.example/privacy"}));
}

// The game's own settings window: the haptics button shows which way the switch stands.
class SettingsWindowTest : public engine::testing::TestWorld {
protected:
    SettingsWindowTest() {
        engine::Prefs::Get().DeleteAll();
        // The service is made before the window, so the window can find it and show its state from
        // the first frame.
        Make("~ Vibration ~").AddComponent<ServiceVibration>();
        window =
            &world().Instantiate(engine::AssetDatabase::Get().LoadTemplate("templates/services/Settings"));
        world().Step();
    }
    ~SettingsWindowTest() override { engine::Prefs::Get().DeleteAll(); }

    // The result of Find is used unchecked, so the path must exist in the template.
    engine::Object& Part(const char* path) { return window->GetTransform().Find(path)->GetObject(); }
    engine::Color ButtonColor() {
        const auto& sprite = Part("Canvas/Window/Haptics").GetComponent<engine::Image>()->sprite;
        // Without a sprite both states would give the same zero colour, and the difference test
        // below would fail as it should.
        return sprite ? sprite->color : engine::Color(0.0f);
    }

    engine::Object* window = nullptr;
};

TEST_F(SettingsWindowTest, TheHapticsButtonLooksDifferentOnAndOff) {
    auto* settings = window->GetComponent<ModelUISettings>();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->Vibration()->Value()) << "on at first start";
    const engine::Color on = ButtonColor();
    EXPECT_TRUE(Part("Canvas/Window/Haptics/On").ActiveSelf());
    EXPECT_FALSE(Part("Canvas/Window/Haptics/Off").ActiveSelf());

    settings->BtnHaptic(SignalClick{});
    // The switch flips within the call, but the parts are checked only after a frame, so that the
    // view can follow.
    world().Step();
    ASSERT_FALSE(settings->Vibration()->Value());
    const engine::Color off = ButtonColor();
    EXPECT_FALSE(Part("Canvas/Window/Haptics/On").ActiveSelf());
    EXPECT_TRUE(Part("Canvas/Window/Haptics/Off").ActiveSelf());
    // Adds up the red, green and blue differences and ignores alpha. A shift of 0.05 in each
    // channel gives 0.15 and is too faint, while 0.2 in each gives 0.6 and passes.
    EXPECT_GT(std::abs(on.r - off.r) + std::abs(on.g - off.g) + std::abs(on.b - off.b), 0.3f)
        << "the button itself changes, not only its words";

    settings->BtnHaptic(SignalClick{});
    world().Step();
    // A second tap must bring the first colour back, so the look follows the state and not the
    // number of taps.
    EXPECT_EQ(ButtonColor().b, on.b);
}

// Without a browser (here: headless) a tapped link still shows something: its address.
TEST_F(SettingsWindowTest, ALinkThatCannotOpenShowsItsAddressInTheWindow) {
    auto* settings = window->GetComponent<ModelUISettings>();
    engine::Object& note = Part("Canvas/Window/LinkNote");
    settings->Show();
    world().Step();
    EXPECT_FALSE(note.ActiveSelf());

    // The link is asked for through the same handler a button tap uses. The note is expected one
    // frame later.
    settings->BtnPolicy(SignalClick{});
    world().Step();
    ASSERT_TRUE(note.ActiveSelf());
    const std::string shown = note.GetComponent<engine::Text>()->text;
    EXPECT_NE(shown.find(settings->urlPolicy), std::string::npos) << shown;

    // Hiding and showing happen with no frame between them, so clearing the note can't depend on a
    // frame being drawn while the window is hidden.
    settings->Hide();
    settings->Show();
    world().Step();
    EXPECT_FALSE(note.ActiveSelf()) << "a fresh window starts without the note";
}

} // namespace
