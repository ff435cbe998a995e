// make_sounds: every clip comes out byte for byte the same on every run, the committed clips are
// what the tool makes today, and each is a small mono 16-bit file of a fraction of a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioFileInfo.h"
#include "tests/support/TempResources.h"
#include "tests/tools/ToolOutput.h"

namespace {

namespace fs = std::filesystem;

using TestSupport::Bytes;

/// Runs make_sounds into `<root>/sounds` (a folder it makes) and returns the names it wrote.
std::set<std::string> MakeSounds(const TestSupport::TempResources& root) {
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap on "literal" + a temporary.
    std::string args = "\"";
    args += (root.Root() / "sounds").string();
    args += "\" > /dev/null";
    EXPECT_EQ(TestSupport::RunTool(ORVEKIN_MAKE_SOUNDS, args), 0);
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root.Root() / "sounds")) names.insert(entry.path().filename().string());
    return names;
}

TEST(MakeSoundsTest, TheClipsRepeatByteForByteAndMatchTheCommittedOnes) {
    TestSupport::TempResources first, second;
    const std::set<std::string> made = MakeSounds(first);
    ASSERT_EQ(MakeSounds(second), made);
    for (const char* clip : {"Temp.wav", "Throw1.wav", "Throw2.wav", "Burst1.wav", "Burst2.wav", "Turn1.wav", "Turn2.wav",
                             "Turn3.wav", "Win.wav", "Fail.wav", "Click.wav"})
        EXPECT_TRUE(made.count(clip)) << clip << " is not made";
    const fs::path committed = fs::path(ORVEKIN_SOURCE_DIR) / "resources" / "sounds";
    for (const std::string& clip : made) {
        SCOPED_TRACE(clip);
        const std::string bytes = Bytes(first.Root() / "sounds" / clip);
        EXPECT_TRUE(bytes == Bytes(second.Root() / "sounds" / clip)) << "differs between two runs";
        EXPECT_TRUE(bytes == Bytes(committed / clip)) << "resources/sounds/" << clip
                                                      << " is not what the tool makes: run make_sounds resources/sounds";
        const Engine::AudioFileInfo info = Engine::AudioFileInfo::Read(std::vector<uint8_t>(bytes.begin(), bytes.end()), clip);
        EXPECT_EQ(info.format, Engine::AudioFileFormat::Wav);
        EXPECT_EQ(info.channels, 1);
        EXPECT_EQ(info.sampleRate, 22050);
        EXPECT_GT(info.Duration(), 0.02);
        EXPECT_LE(info.Duration(), 1.2) << "a sound effect, not a tune";
    }
}

TEST(MakeSoundsTest, AWrongCommandLineIsAUsageError) {
    EXPECT_EQ(TestSupport::RunTool(ORVEKIN_MAKE_SOUNDS, "> /dev/null 2>&1"), 2);
    EXPECT_EQ(TestSupport::RunTool(ORVEKIN_MAKE_SOUNDS, "a b > /dev/null 2>&1"), 2);
}

}  // namespace
