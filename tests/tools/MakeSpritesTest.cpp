// make_sprites: the HUD sheet comes out byte for byte the same on every run, and the committed
// sheet is what the tool draws today (so a change to the drawing is never left unregenerated).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TempResources.h"
#include "tests/tools/ToolOutput.h"

namespace {

namespace fs = std::filesystem;

using TestSupport::Bytes;

/// Runs make_sprites --hud into `<root>/resources/sprites/hud` and returns that folder.
fs::path DrawHudSheet(const TestSupport::TempResources& root) {
    const fs::path dir = root.Root() / "resources" / "sprites" / "hud";
    const std::string command = std::string("\"") + ORVEKIN_MAKE_SPRITES + "\" --hud \"" + dir.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return dir;
}

TEST(MakeSpritesTest, TheHudSheetRepeatsByteForByteAndMatchesTheCommittedOne) {
    if (!fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    TestSupport::TempResources first, second;
    const fs::path a = DrawHudSheet(first), b = DrawHudSheet(second);
    const fs::path committed = fs::path(ORVEKIN_SOURCE_DIR) / "resources" / "sprites" / "hud";
    for (const char* file : {"Hud.png", "Hud.json"}) {
        const std::string drawn = Bytes(a / file);
        ASSERT_FALSE(drawn.empty()) << file;
        EXPECT_TRUE(drawn == Bytes(b / file)) << file << " differs between two runs";
        EXPECT_TRUE(drawn == Bytes(committed / file))
            << "resources/sprites/hud/" << file << " is not what the tool draws: run make_sprites --hud resources/sprites/hud";
    }
    EXPECT_NE(Bytes(a / "Hud.json").find("\"image\": \"sprites/hud/Hud.png\""), std::string::npos) << "the sheet names its image";
}

TEST(MakeSpritesTest, AWrongCommandLineIsAUsageError) {
    const std::string command = std::string("\"") + ORVEKIN_MAKE_SPRITES + "\" --hud > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
