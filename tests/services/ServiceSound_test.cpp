// Sound effects: synthesis from data, the switch under "soundActive", the rate limit, and the
// settings window's button.
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/Audio.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "foundation/Locator.h"
#include "services/ModelUISettings.h"
#include "services/ServiceSound.h"
#include "tests/common/TestWorld.h"

namespace {

using engine::Audio;
using engine::Prefs;
using namespace game;

// The stored switch, the mixer's record and the loaded templates outlive a test world, so they are
// cleared on both sides of each test. Otherwise a switch left off by one test would silence the
// next.
class SoundTest : public engine::testing::TestWorld {
protected:
    SoundTest() {
        Prefs::Get().DeleteAll();
        Audio::ResetForTests();
        engine::AssetDatabase::Get().ForgetTemplates();
    }
    ~SoundTest() override {
        Prefs::Get().DeleteAll();
        Audio::ResetForTests();
        engine::AssetDatabase::Get().ForgetTemplates();
    }
    // Builds the service from template text, as game data would. Coin has two tones in a row and a
    // rate limit; Build has one tone and sets no interval; Drop is left out on purpose. The
    // counter gives each call its own template path, so a test can make a second service after
    // destroying the first.
    ServiceSound& MakeService() {
        engine::Object& tpl =
            engine::AssetDatabase::Get().LoadTemplateText("templates/TestSound" + std::to_string(++_made), R"(
            {"name": "Sound", "components": [{"ServiceSound": {"sounds": {
              "Coin": {"volume": 0.5, "minInterval": 0.1, "tones": [
                {"wave": "Square", "startHz": 988, "endHz": 988, "duration": 0.05, "volume": 0.4},
                {"wave": "Sine", "startHz": 1319, "endHz": 1319, "delay": 0.05, "duration": 0.1, "volume": 0.4}]},
              "Build": {"tones": [{"wave": "Triangle", "startHz": 523, "endHz": 1047, "duration": 0.3}]}}}}]})");
        return *world().Instantiate(tpl).GetComponent<ServiceSound>();
    }

private:
    int _made = 0;
};

TEST_F(SoundTest, EffectsAreSynthesisedFromTheirTonesAndPlayedThroughTheMixer) {
    ServiceSound& sound = MakeService();
    EXPECT_EQ(Locator::Resolve<ISound>(), &sound);
    auto coin = sound.Clip(SoundId::Coin);
    ASSERT_TRUE(coin);
    // A clip ends with its latest tone: 0.05 delay + 0.1 duration = 0.15 s, give or take one
    // sample.
    EXPECT_NEAR(coin->Duration(), 0.15, 1.0 / Audio::SampleRate + 1e-9);
    const float peak = *std::max_element(coin->samples.begin(), coin->samples.end());
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_FALSE(sound.Clip(SoundId::Drop)) << "an effect the data leaves out plays nothing";

    sound.Play(SoundId::Coin);
    sound.Play(SoundId::Drop);
    EXPECT_EQ(Audio::Played(), std::vector<std::string>{"Coin"});
    EXPECT_FALSE(Audio::DeviceOpen()) << "tests use no audio device";
    EXPECT_EQ(Audio::ActiveVoices(), 1);
    // The 0.15 s clip needs two of these buffers: the first takes 0.1 s, the second the remaining
    // 0.05 s, after which the voice is released.
    std::vector<float> out(Audio::SampleRate / 10); // 0.1 s
    Audio::Mix(out);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.05f)
        << "the voice is heard, at the effect's volume";
    Audio::Mix(out);
    EXPECT_EQ(Audio::ActiveVoices(), 0) << "a finished voice is freed";
}

TEST_F(SoundTest, TheSameEffectDoesNotRestartWithinItsMinimumInterval) {
    ServiceSound& sound = MakeService();
    // Game time stands still, so the interval can pass only if it is measured on the real clock.
    world().GetTime().SetTimeScale(0.0f); // real time counts
    sound.Play(SoundId::Coin);
    clock().Advance(0.05);
    sound.Play(SoundId::Coin);
    sound.Play(SoundId::Build); // another effect is not held back
    // 0.05 + 0.06 = 0.11 s since the Coin that was heard, but 0.06 s since the refused one. It
    // plays, so a refused call does not restart the interval.
    clock().Advance(0.06);
    sound.Play(SoundId::Coin);
    EXPECT_EQ(Audio::Played(), (std::vector<std::string>{"Coin", "Build", "Coin"}));
}

TEST_F(SoundTest, TheSwitchIsOnAtFirstStartMutesWhenOffAndSurvivesARestart) {
    ServiceSound* sound = &MakeService();
    EXPECT_TRUE(sound->IsActive().Value());
    // The fallback of -1 tells a missing key from a stored 0: the service itself has written the
    // 1.
    EXPECT_EQ(Prefs::Get().GetInt("soundActive", -1), 1);
    // Pointers are compared, so the name must lead to the very same observable and not to a copy.
    EXPECT_EQ(sound->GetObservableData<bool>("IsActive"), &sound->IsActive());

    // The settings window's button flips it and asks for the store to save.
    engine::Object& settingsObject = Make("Settings");
    ModelUISettings& settings = settingsObject.AddComponent<ModelUISettings>();
    EXPECT_EQ(settings.GetObservableData<bool>("Sound"), &sound->IsActive());
    ASSERT_TRUE(settings.GetAction<SignalClick>("BtnSound"));
    settings.GetAction<SignalClick>("BtnSound")({});
    EXPECT_FALSE(sound->IsActive().Value());
    EXPECT_EQ(Prefs::Get().GetInt("soundActive", -1), 0);
    sound->Play(SoundId::Coin);
    sound->Play(SoundId::Build);
    EXPECT_TRUE(Audio::Played().empty()) << "switched off, nothing is heard";

    // A restart: the service is made anew from the stored switch.
    world().Destroy(sound->GetObject());
    // The step lets the destruction finish and the service leave the locator; the old pointer is
    // replaced before its next use.
    world().Step();
    EXPECT_EQ(Locator::Resolve<ISound>(), nullptr);
    sound = &MakeService();
    EXPECT_FALSE(sound->IsActive().Value());
    sound->Play(SoundId::Coin);
    EXPECT_TRUE(Audio::Played().empty());

    // The settings window was made before the restart, yet its button flips the new service, so it
    // must not hold on to the old one.
    settings.GetAction<SignalClick>("BtnSound")({});
    EXPECT_TRUE(sound->IsActive().Value());
    EXPECT_EQ(Prefs::Get().GetInt("soundActive", -1), 1);
    sound->Play(SoundId::Coin);
    EXPECT_EQ(Audio::Played().size(), 1u);
}

// Noise is included because it is the waveform that could differ between runs. The clip name
// differs too and must not affect the samples.
TEST(SoundSynthesis, TheSameTonesGiveTheSameSamples) {
    const engine::SynthTone tones[] = {{engine::Waveform::Noise, 100, 100, 0, 0.02f, 0.001f, 0.5f},
                                       {engine::Waveform::Saw, 200, 100, 0.01f, 0.02f, 0.001f, 0.5f}};
    const engine::SoundClip a = engine::Synthesize("a", tones);
    const engine::SoundClip b = engine::Synthesize("b", tones);
    EXPECT_EQ(a.samples, b.samples);
    // The second tone ends last, at 0.01 + 0.02 = 0.03 s, and a partial sample is rounded up to a
    // whole one.
    EXPECT_EQ(a.samples.size(), size_t(std::ceil(0.03 * engine::Audio::SampleRate)));
}

} // namespace

namespace {

TEST(SoundRecord, ALongRunKeepsABoundedRecordOfTheLatestPlays) {
    engine::Audio::ResetForTests();
    // One tone with default values is enough, as only the record of names and the voice count
    // matter here.
    const engine::SynthTone tone[] = {{}};
    auto a = std::make_shared<const engine::SoundClip>(engine::Synthesize("a", tone));
    auto b = std::make_shared<const engine::SoundClip>(engine::Synthesize("b", tone));
    for (int i = 0; i < 5000; ++i) engine::Audio::Play(a);
    engine::Audio::Play(b);
    EXPECT_LE(engine::Audio::Played().size(), engine::Audio::PlayedKept);
    // The lower bound leaves room for dropping up to half of the record at once, instead of one
    // name per play.
    EXPECT_GE(engine::Audio::Played().size(), engine::Audio::PlayedKept / 2);
    EXPECT_EQ(engine::Audio::Played().back(), "b");
    EXPECT_LE(engine::Audio::ActiveVoices(), engine::Audio::Voices);
    // There is no fixture here, so the test clears the 5001 plays itself.
    engine::Audio::ResetForTests();
}

} // namespace
