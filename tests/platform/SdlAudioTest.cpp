// SdlAudioBackend: real decoding and mixing on SDL's dummy audio driver, and the fallback when
// no driver can open a device.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/platform/SdlAudioBackend.h"
#include "tests/audio/SoundFiles.h"

using namespace Engine;

namespace {

// Fixture that opens the Audio service on the SDL backend and loads one clip long enough to keep
// sounding. When Open fails, the skip in SetUp stops the test body from running, but GoogleTest
// still calls TearDown, so the clean-up there has to cope with a half-finished SetUp.
class SdlAudio : public testing::Test {
protected:
    void SetUp() override {
        // Has to come before Open, because SDL picks its driver from this variable when audio is
        // initialised. The final 1 replaces a value already set in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // mixes in memory at real speed: no sound card needed
        // Attached before Open so that the skip message can quote the first line logged during the
        // failure.
        app_.Logs().Attach(&logs_);
        if (!app_.GetService<Audio>().Open(SdlAudioBackend::Open))
            GTEST_SKIP() << "SDL's dummy audio driver did not open: " << (logs_.lines.empty() ? "" : logs_.lines[0].text);
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("orvekin_sdl_audio_" + std::to_string(::getpid()));
        // Ten seconds of silence: it sounds for the whole test.
        long_ = audio().LoadClip("sounds/Long.wav", TestSounds::Write(dir_, "Long.wav", TestSounds::Wav(1, 8000, 80000)));
    }
    void TearDown() override {
        // logs_ is declared after app_ and so destroyed before it; detaching here keeps the app
        // from holding a sink that is gone.
        app_.Logs().Detach(&logs_);
        std::filesystem::remove_all(dir_);
        unsetenv("SDL_AUDIODRIVER");
    }
    Audio& audio() { return app_.GetService<Audio>(); }

    App app_;
    CaptureLogSink logs_;
    std::filesystem::path dir_;
    std::shared_ptr<const AudioClip> long_;
};

TEST_F(SdlAudio, PlaysOverItselfAndStopCutsEveryVoice) {
    EXPECT_STREQ(audio().Backend().Name(), "SDL2_mixer");
    // No recorder means the real backend is in use; the fallback case at the end of the file
    // expects the opposite.
    EXPECT_EQ(audio().Recorder(), nullptr);
    auto& source = app_.CreateObject("Speaker").AddComponent<AudioSource>();
    int cut = 0;
    // The handler writes to a local by reference, so the count must arrive before the test body
    // ends; it is checked after Stop.
    audio().OnStop.Subscribe([&](const AudioStopEvent& e) { cut = e.cut; });
    source.Play(*long_, 0.5f);
    source.Play(*long_, 0.5f);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(cut, 2);
}

TEST_F(SdlAudio, MoreVoicesThanChannelsGrowTheMixer) {
    std::vector<VoiceId> voices;
    // Plays on the backend directly, without an AudioSource. SDL_mixer sets up 8 channels by
    // default, so 40 overlapping voices need more.
    for (int i = 0; i < 40; ++i) voices.push_back(audio().Backend().Play(*long_, 1));
    for (VoiceId v : voices) {
        // Id 0 stands for no voice, so a play that found no channel would show up here.
        EXPECT_NE(v, 0u);
        EXPECT_TRUE(audio().IsPlaying(v));
    }
    audio().Backend().Stop(voices[3]);
    EXPECT_FALSE(audio().IsPlaying(voices[3]));
    EXPECT_TRUE(audio().IsPlaying(voices[4]));
    VoiceId reused = audio().Backend().Play(*long_, 1);  // takes the freed channel
    EXPECT_FALSE(audio().IsPlaying(voices[3])) << "a voice id is never revived by its channel's reuse";
    EXPECT_TRUE(audio().IsPlaying(reused));
}

TEST_F(SdlAudio, OggClipsOfTheResourceFolderDecode) {
    std::filesystem::path sounds = std::filesystem::path(ORVEKIN_SOURCE_DIR) / "resources" / "sounds";
    int decoded = 0;
    if (std::filesystem::is_directory(sounds))
        for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
            std::string ext = entry.path().extension().string();
            // The comparison is case-sensitive and the folder is not searched recursively: "a.OGG"
            // or a file in a subfolder is passed over.
            if (ext != ".ogg" && ext != ".wav") continue;
            auto clip = audio().LoadClip("sounds/" + entry.path().filename().string(), entry.path());
            EXPECT_GT(clip->Duration(), 0.f) << clip->Path();
            ++decoded;
        }
    // Skipping keeps an empty or absent folder from counting as a pass that decoded nothing.
    if (decoded == 0) GTEST_SKIP() << "resources/sounds holds no .ogg or .wav files yet";
}

// Uses plain TEST because the fixture would already have opened audio on the dummy driver.
TEST(SdlAudioDevice, NoDeviceFallsBackToTheNullBackendWithOneWarning) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    auto& audio = app.GetService<Audio>();
    EXPECT_FALSE(audio.Open(SdlAudioBackend::Open));
    // Open reports failure, yet the service stays usable: it now has a recording backend.
    EXPECT_NE(audio.Recorder(), nullptr);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    // Together with the total above, this shows that the single warning is the one about the
    // device.
    EXPECT_EQ(logs.Count(LogLevel::Warning, "No audio device"), 1);
    app.Logs().Detach(&logs);
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
