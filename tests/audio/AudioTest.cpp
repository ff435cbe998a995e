// Sound file headers, the clip cache, audio sources on the null backend, and device fallback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFileInfo.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "tests/audio/SoundFiles.h"

using namespace Engine;
using Kind = NullAudioBackend::Record::Kind;

namespace {

// Checks sound handling from the file header up to a change of output device. The header tests
// parse bytes in memory, while the fixture writes small files, loads them as clips, plays them
// through sources and reads back what the null backend recorded. The device tests build their own
// App, because they decide when and whether a backend opens. Sounds age through App::Step in
// frames of 1/60 s, so a clip of 0.5 s lasts 30 frames.
constexpr float kDt = 1 / 60.f;

// Returns the text of the Error that f throws. Without one it returns a marker that contains none
// of the expected fragments, so the caller's find fails with a readable message. Exceptions of
// other types pass through and fail the test.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------- file headers

TEST(AudioFileInfo, ReadsWavFormatAndLength) {
    auto mono = AudioFileInfo::Read(TestSounds::Wav(1, 8000, 4000), "sounds/a.wav");
    EXPECT_EQ(mono.format, AudioFileFormat::Wav);
    EXPECT_EQ(mono.channels, 1);
    EXPECT_EQ(mono.sampleRate, 8000);
    EXPECT_EQ(mono.frames, 4000u);
    EXPECT_DOUBLE_EQ(mono.Duration(), 0.5);

    // The upper-case extension is deliberate: the format must be recognised whatever the case of
    // the name.
    auto stereoFloat = AudioFileInfo::Read(TestSounds::Wav(2, 48000, 12000, 32, true, 3), "sounds/B.WAV");
    EXPECT_EQ(stereoFloat.channels, 2);
    // RIFF chunks start at even offsets, so an odd-sized chunk is followed by a pad byte that its
    // size does not include. A reader that forgets it looks for the next chunk one byte too early.
    EXPECT_EQ(stereoFloat.frames, 12000u) << "an odd-sized chunk before the data is skipped with its pad byte";
}

TEST(AudioFileInfo, ReadsOggVorbisLengthFromTheLastPage) {
    auto info = AudioFileInfo::Read(TestSounds::OggVorbis(2, 44100, 66150), "sounds/splash.ogg");
    EXPECT_EQ(info.format, AudioFileFormat::OggVorbis);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 44100);
    // A Vorbis header does not state the length; it comes from the sample position stored in the
    // last page: 66150 / 44100 = 1.5 s.
    EXPECT_DOUBLE_EQ(info.Duration(), 1.5);
}

// The extension of path matters as much as bytes, because it selects the parser. The fragment is
// the part of the message that tells this kind of damage from the others.
struct BrokenFile {
    const char* name;
    std::string path;
    std::vector<uint8_t> bytes;
    const char* fragment;
};

class BrokenSound : public testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenSound, IsADataErrorNamingThePath) {
    const auto& c = GetParam();
    try {
        AudioFileInfo::Read(c.bytes, c.path);
        FAIL() << c.name;
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        std::string msg = e.what();
        // The quotes are part of the check: the message must set the path apart from its own
        // words.
        EXPECT_NE(msg.find("'" + c.path + "'"), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.fragment), std::string::npos) << msg;
    }
}

// Works on its own copy, so the caller's bytes stay whole. keep should not exceed the size, since
// resize would then add zero bytes instead of cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> b, size_t keep) {
    b.resize(keep);
    return b;
}
std::vector<uint8_t> WithoutData() {
    // With no frames the file ends in the bare header of its data chunk, a 4-byte id and a 4-byte
    // size. Dropping those 8 bytes leaves a valid format chunk and no data chunk. This depends on
    // Wav writing the data chunk last.
    auto b = TestSounds::Wav(1, 8000, 0);
    return Truncated(b, b.size() - 8);
}

// Keeping 12 bytes leaves just the RIFF/WAVE header, and 30 bytes end inside the format chunk: 12
// for the file header, 8 for the chunk header and 10 of its at least 16 bytes of content. The last
// two rows hold sound WAV bytes under another extension, which shows that the name is believed
// over the content.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSound,
    testing::Values(
        BrokenFile{"TextFile", "sounds/t.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "RIFF/WAVE"},
        BrokenFile{"NoDataChunk", "sounds/n.wav", WithoutData(), "'data'"},
        BrokenFile{"NoFmtChunk", "sounds/f.wav", Truncated(TestSounds::Wav(1, 8000, 10), 12), "'fmt '"},
        BrokenFile{"TruncatedFmt", "sounds/tf.wav", Truncated(TestSounds::Wav(1, 8000, 10), 30), "'fmt '"},
        BrokenFile{"AdpcmCodec", "sounds/c.wav", TestSounds::Wav(1, 8000, 10, 4, false, 2), "codec 2"},
        BrokenFile{"ZeroChannels", "sounds/z.wav", TestSounds::Wav(0, 8000, 10), "0 channels"},
        BrokenFile{"OggWithoutVorbis", "sounds/o.ogg", TestSounds::OggVorbis(2, 48000, 10, "OpusHe"), "Vorbis"},
        BrokenFile{"TruncatedOgg", "sounds/to.ogg", Truncated(TestSounds::OggVorbis(1, 8000, 10), 100), "truncated"},
        BrokenFile{"WavBytesNamedOgg", "sounds/w.ogg", TestSounds::Wav(1, 8000, 10), "Ogg"},
        BrokenFile{"Mp3", "sounds/m.mp3", TestSounds::Wav(1, 8000, 10), ".wav or .ogg"}),
    [](const testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- clips and sources

class AudioFixture : public testing::Test {
protected:
    void SetUp() override {
        app_.Logs().Attach(&logs_);
        // The process id keeps test processes that run at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("orvekin_audio_" + std::to_string(::getpid()));
        pop_ = &Load("sounds/Pop.wav", TestSounds::Wav(1, 8000, 4000));     // 0.5 s
        boom_ = &Load("sounds/Boom.ogg", TestSounds::OggVorbis(1, 8000, 8000));  // 1 s
    }
    void TearDown() override {
        // logs_ is declared after app_ and so is destroyed first. Without this call the App would
        // still point to a dead sink while it shuts down.
        app_.Logs().Detach(&logs_);
        std::filesystem::remove_all(dir_);
    }
    const AudioClip& Load(const std::string& path, const std::vector<uint8_t>& bytes) {
        // Just the file name is used on disk, so sounds/Pop.wav lands in dir_/Pop.wav while the
        // clip keeps its resource path. Two resource paths with the same file name would overwrite
        // each other here.
        auto file = TestSounds::Write(dir_, std::filesystem::path(path).filename().string(), bytes);
        // The handle from LoadClip is gone when this returns. The reference, and with it pop_ and
        // boom_, relies on the Audio service keeping the clip.
        return *audio().LoadClip(path, file);
    }
    Audio& audio() { return app_.GetService<Audio>(); }
    // Valid while the null backend is in use, which holds for the whole fixture because no test
    // here opens a device on this App.
    NullAudioBackend& recorder() { return *audio().Recorder(); }
    AudioSource& NewSource(const char* name) { return app_.CreateObject(name).AddComponent<AudioSource>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app_.Step(kDt, kDt);
    }

    App app_;
    CaptureLogSink logs_;
    std::filesystem::path dir_;
    const AudioClip* pop_ = nullptr;
    const AudioClip* boom_ = nullptr;
};

TEST_F(AudioFixture, AClipKnowsItsPathAndDurationAndLoadsOnce) {
    EXPECT_EQ(pop_->Path(), "sounds/Pop.wav");
    EXPECT_FLOAT_EQ(pop_->Duration(), 0.5f);
    EXPECT_FLOAT_EQ(boom_->Duration(), 1.f);
    // Loading the same path again must give the same object, not an equal copy.
    EXPECT_EQ(audio().LoadClip("sounds/Pop.wav", dir_ / "Pop.wav").get(), pop_);
    EXPECT_EQ(audio().FindClip("sounds/Boom.ogg"), boom_);
    EXPECT_EQ(audio().FindClip("sounds/None.wav"), nullptr);
}

TEST_F(AudioFixture, MissingOrBrokenFilesNameTheResourcePath) {
    std::string missing = Message([&] { audio().LoadClip("sounds/Gone.wav", dir_ / "Gone.wav"); });
    EXPECT_NE(missing.find("'sounds/Gone.wav'"), std::string::npos) << missing;
    // Three bytes are too few for a WAV header, so the file exists but cannot be parsed.
    std::string broken = Message([&] { Load("sounds/Bad.wav", {1, 2, 3}); });
    EXPECT_NE(broken.find("'sounds/Bad.wav'"), std::string::npos) << broken;
    EXPECT_EQ(audio().FindClip("sounds/Bad.wav"), nullptr) << "a failed load leaves no clip behind";
}

TEST_F(AudioFixture, ALongRunKeepsOnlyTheRecentRecordsAndTheLastPlayIsAmongThem) {
    // An hour of headless play sounds thousands of times: the record must not grow with it.
    const size_t plays = NullAudioBackend::kMaxRecords * 2 + 3;
    // The last play alone uses the other clip, so it can be told apart at the end of the record.
    for (size_t i = 0; i < plays; ++i) recorder().Play(i + 1 == plays ? *boom_ : *pop_, 1);
    const auto& r = recorder().Records();
    EXPECT_LE(r.size(), NullAudioBackend::kMaxRecords);
    // The lower bound lets the backend drop old records in blocks of up to half the limit instead
    // of one at a time.
    EXPECT_GE(r.size(), NullAudioBackend::kMaxRecords / 2);
    EXPECT_EQ(r.back().clip, "sounds/Boom.ogg");
    // Voices are numbered from 1 in the order of play, and dropping old records must not restart
    // the count.
    EXPECT_EQ(r.back().voice, plays) << "the newest record is the last play";
}

TEST_F(AudioFixture, PlaysAreRecordedWithSourceVolumeTimesScale) {
    auto& source = NewSource("Speaker");
    source.volume = 0.5f;
    // 0.5 * 0.8 = 0.4 is recorded. The next play gives 0.5 * 3 = 1.5, so it is the product that is
    // clamped to 1.
    source.Play(*pop_, 0.8f);
    source.Play(*boom_, 3.f);  // clamped to full volume
    source.volume = 0;
    // A play at volume 0 is still recorded; silence is not a reason to skip it.
    source.Play(*pop_);
    const auto& r = recorder().Records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, Kind::Play);
    EXPECT_EQ(r[0].clip, "sounds/Pop.wav");
    EXPECT_FLOAT_EQ(r[0].volume, 0.4f);
    EXPECT_EQ(r[1].clip, "sounds/Boom.ogg");
    EXPECT_FLOAT_EQ(r[1].volume, 1.f);
    EXPECT_FLOAT_EQ(r[2].volume, 0.f);
}

TEST_F(AudioFixture, EveryPlayRaisesOnPlayWithClipVolumeAndSource) {
    struct Heard {
        std::string clip, source;
        float volume, scale;
    };
    std::vector<Heard> heard;
    audio().OnPlay.Subscribe([&](const AudioPlayEvent& e) {
        // The texts are copied, so the list does not depend on the event after the handler
        // returns.
        heard.push_back({e.clip.Path(), std::string(e.source), e.volume, e.volumeScale});
    });
    // The parent is there to show that the event names the source by its path in the tree,
    // Sound/Source, and not by its own name alone.
    auto& parent = app_.CreateObject("Sound");
    auto& source = app_.CreateObject("Source", &parent).AddComponent<AudioSource>();
    source.Play(*pop_, 0.25f);
    source.Play(*pop_, 0.25f);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].clip, "sounds/Pop.wav");
    EXPECT_EQ(heard[0].source, "Sound/Source");
    EXPECT_FLOAT_EQ(heard[0].volume, 0.25f);
    EXPECT_FLOAT_EQ(heard[0].scale, 0.25f);
}

TEST_F(AudioFixture, OneShotsPlayOverEachOtherAndStopCutsThemAll) {
    auto& source = NewSource("Speaker");
    std::vector<int> cuts;
    audio().OnStop.Subscribe([&](const AudioStopEvent& e) { cuts.push_back(e.cut); });
    source.Play(*pop_);
    source.Play(*boom_);
    EXPECT_EQ(recorder().PlayingCount(), 2u);
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(recorder().PlayingCount(), 0u);
    const auto& r = recorder().Records();
    // Two plays and two stops: the backend records a stop for each voice, while listeners get one
    // OnStop event that carries the number cut.
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[2].kind, Kind::Stop);
    EXPECT_EQ(r[3].kind, Kind::Stop);
    EXPECT_EQ(cuts, std::vector<int>{2});
    source.Stop();
    EXPECT_EQ(cuts.size(), 1u) << "stopping a silent source cuts nothing";
}

TEST_F(AudioFixture, AOneShotEndsAfterItsDurationOfRealTime) {
    auto& source = NewSource("Speaker");
    source.Play(*pop_);  // 0.5 s = 30 frames
    app_.Clock().timeScale = 0;  // a stopped game clock does not hold sounds
    // 29 frames are about 0.483 s, just short of the clip's 0.5 s; the next frame reaches it.
    Frames(29);
    EXPECT_TRUE(source.IsPlaying());
    Frames(1);
    EXPECT_FALSE(source.IsPlaying());
    source.Stop();
    // A sound that ran out leaves no stop record, so the single entry is the play.
    EXPECT_EQ(recorder().Records().size(), 1u) << "nothing left to cut";
}

TEST_F(AudioFixture, PausedAudioKeepsItsVoices) {
    auto& source = NewSource("Speaker");
    source.Play(*pop_);
    audio().SetPaused(true);
    // 60 frames are a full second, twice the length of the clip, yet the voice must still be
    // there.
    Frames(60);
    EXPECT_TRUE(source.IsPlaying());
    audio().SetPaused(false);
    // The whole 0.5 s is left after the pause, so it takes the full 30 frames to end.
    Frames(30);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioFixture, StopCutsOnlyThisSourcesSounds) {
    auto& a = NewSource("A");
    auto& b = NewSource("B");
    // Both sources play the same clip, so the cut has to go by source; matching on the clip would
    // silence both.
    a.Play(*boom_);
    b.Play(*boom_);
    a.Stop();
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(AudioFixture, ADisabledSourceIsSilentAndWarns) {
    auto& source = NewSource("Speaker");
    source.Play(*boom_);
    source.SetEnabled(false);
    EXPECT_EQ(recorder().PlayingCount(), 0u) << "disabling cuts what it played";
    // A disabled source refuses the play: nothing is added to the record, and the log gets a
    // warning that names the object.
    source.Play(*pop_);
    EXPECT_EQ(recorder().Records().size(), 2u);  // the first play and its stop
    EXPECT_EQ(logs_.Count(LogLevel::Warning, "'Speaker' is disabled"), 1);
}

TEST_F(AudioFixture, DestroyingTheObjectCutsItsSounds) {
    auto& source = NewSource("Speaker");
    source.Play(*boom_);
    Destroy(source.GetObject());
    // The cut is checked after a frame has run, so the test does not require Destroy to act at
    // once.
    Frames(1);
    EXPECT_EQ(recorder().PlayingCount(), 0u);
}

TEST_F(AudioFixture, AClipOfAnotherAppIsRefused) {
    App other;
    auto file = TestSounds::Write(dir_, "Other.wav", TestSounds::Wav(1, 8000, 8));
    // The handle keeps the clip alive through the call below, so the refusal is about which App
    // loaded it and not about a clip that is gone.
    auto foreign = other.GetService<Audio>().LoadClip("sounds/Other.wav", file);
    // `other` is the running App now; play through ours explicitly.
    std::string msg = Message([&] { audio().Play(*foreign, 1, 1, "X"); });
    EXPECT_NE(msg.find("sounds/Other.wav"), std::string::npos) << msg;
}

// ---------------------------------------------------------------- device choice

TEST(AudioDevice, WithoutADeviceFallsBackToTheNullBackendWithOneWarning) {
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    auto& audio = app.GetService<Audio>();
    // Open takes a function that either returns a backend or throws. An Error from it must turn
    // into a false result and a warning with its text, not reach the game.
    bool opened = audio.Open([]() -> std::unique_ptr<AudioBackend> {
        throw Error(ErrorKind::MissingObject, "no sound card");
    });
    EXPECT_FALSE(opened);
    EXPECT_NE(audio.Recorder(), nullptr);
    // The two counts work together: there is one warning in all, and it is the one that gives the
    // reason.
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "no sound card"), 1);
    auto& source = app.CreateObject("S").AddComponent<AudioSource>();
    // The process id is the same for the tests of one run, so each device test also has its own
    // word in the folder name.
    auto dir = std::filesystem::temp_directory_path() / ("orvekin_audio_dev_" + std::to_string(::getpid()));
    auto clip = audio.LoadClip("sounds/x.wav", TestSounds::Write(dir, "x.wav", TestSounds::Wav(1, 8000, 80)));
    for (int i = 0; i < 5; ++i) source.Play(*clip);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1) << "plays on the fallback do not warn again";
    EXPECT_EQ(audio.Recorder()->Records().size(), 5u);
    // As in the fixture, the sink is destroyed before the App and must be detached first.
    app.Logs().Detach(&logs);
    std::filesystem::remove_all(dir);
}

// A device still opening: the game runs on the recorder until the frame after it is ready.
TEST(AudioDevice, ADeviceThatOpensLaterTakesOverAtTheNextFrameWithTheClipsAndThePause) {
    App app;
    auto& audio = app.GetService<Audio>();
    // The promise lets the test choose the moment at which the device becomes ready.
    std::promise<std::unique_ptr<AudioBackend>> opening;
    audio.OpenWhenReady(opening.get_future());
    auto dir = std::filesystem::temp_directory_path() / ("orvekin_audio_later_" + std::to_string(::getpid()));
    auto clip = audio.LoadClip("sounds/x.wav", TestSounds::Write(dir, "x.wav", TestSounds::Wav(1, 8000, 8000)));
    auto& source = app.CreateObject("S").AddComponent<AudioSource>();
    source.Play(*clip);
    audio.SetPaused(true);
    // The future is still empty here, so a frame has to look at it without waiting; a blocking get
    // would hang the test.
    app.Step(kDt, kDt);
    ASSERT_NE(audio.Recorder(), nullptr) << "not ready yet: still the recorder";
    EXPECT_EQ(audio.Recorder()->Records().size(), 1u);

    // The raw pointer is kept for the checks below, while ownership passes to the Audio service
    // through the unique_ptr in the promise.
    auto* device = new NullAudioBackend();
    opening.set_value(std::unique_ptr<AudioBackend>(device));
    // Setting the value changes nothing by itself; the backend is swapped during this step.
    app.Step(kDt, kDt);
    ASSERT_EQ(&audio.Backend(), device);
    EXPECT_TRUE(device->IsPaused()) << "the pause carries over";
    EXPECT_EQ(device->PlayingCount(), 0u) << "what sounded on the recorder does not replay";
    // The pause was set on the recorder and carried over, so it is lifted on the device before the
    // next play.
    audio.SetPaused(false);
    source.Play(*clip);
    EXPECT_EQ(device->Records().size(), 1u) << "a clip loaded before the switch plays on the device";
    std::filesystem::remove_all(dir);
}

TEST(AudioDevice, ADeviceThatFailsToOpenLaterLeavesTheRecorderWithOneWarning) {
    App app;
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    auto& audio = app.GetService<Audio>();
    std::promise<std::unique_ptr<AudioBackend>> opening;
    audio.OpenWhenReady(opening.get_future());
    auto dir = std::filesystem::temp_directory_path() / ("orvekin_audio_fail_" + std::to_string(::getpid()));
    auto clip = audio.LoadClip("sounds/x.wav", TestSounds::Write(dir, "x.wav", TestSounds::Wav(1, 8000, 80)));
    // The failure is stored in the future and must come out as a warning when a frame collects it.
    opening.set_exception(std::make_exception_ptr(Error(ErrorKind::MissingObject, "no sound card")));
    // Several frames show that the failure is reported once and not again in every frame.
    for (int i = 0; i < 3; ++i) app.Step(kDt, kDt);
    ASSERT_NE(audio.Recorder(), nullptr);
    EXPECT_EQ(logs.Count(LogLevel::Warning, "no sound card"), 1);
    auto& source = app.CreateObject("S").AddComponent<AudioSource>();
    source.Play(*clip);
    EXPECT_EQ(audio.Recorder()->Records().size(), 1u) << "the clip still plays on the recorder";
    app.Logs().Detach(&logs);
    std::filesystem::remove_all(dir);
}

TEST(AudioDevice, AnOpenedDeviceReplacesTheNullBackendButOnlyBeforeClipsLoad) {
    App app;
    auto& audio = app.GetService<Audio>();
    auto* device = new NullAudioBackend();
    // No clip has been loaded yet, so the device may take the place of the null backend directly.
    EXPECT_TRUE(audio.Open([&] { return std::unique_ptr<AudioBackend>(device); }));
    EXPECT_EQ(&audio.Backend(), device);
    auto dir = std::filesystem::temp_directory_path() / ("orvekin_audio_open_" + std::to_string(::getpid()));
    // From the first clip on, Open must refuse a new backend. OpenWhenReady differs: the test
    // above loads a clip first and still gets the switch.
    audio.LoadClip("sounds/x.wav", TestSounds::Write(dir, "x.wav", TestSounds::Wav(1, 8000, 80)));
    std::string msg = Message([&] { audio.Open([] { return std::make_unique<NullAudioBackend>(); }); });
    EXPECT_NE(msg.find("open the device first"), std::string::npos) << msg;
    std::filesystem::remove_all(dir);
}

}  // namespace
