// make_textures: the theme textures come out byte for byte the same on every run, and the
// committed ones are what the tool draws today (a change to the drawing is never left unregenerated).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempResources.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int MakeTextures(const std::string& arguments) {
    const std::string command = std::string("\"") + ORVEKIN_MAKE_TEXTURES + "\" " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// `path` in double quotes, appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict
/// overlap on "literal" + a temporary string.
std::string Quoted(const fs::path& path) {
    std::string s = "\"";
    s += path.string();
    s += '"';
    return s;
}

TEST(MakeTexturesTest, EveryTextureRepeatsByteForByteAndMatchesTheCommittedOne) {
    TestSupport::TempResources first, second;
    ASSERT_EQ(MakeTextures(Quoted(first.Root())), 0);
    ASSERT_EQ(MakeTextures(Quoted(second.Root())), 0);
    const fs::path committed = fs::path(ORVEKIN_SOURCE_DIR) / "resources" / "textures";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(first.Root())) {
        const std::string name = entry.path().filename().string();
        const std::string drawn = Bytes(entry.path());
        ASSERT_FALSE(drawn.empty()) << name;
        EXPECT_TRUE(drawn == Bytes(second.Root() / name)) << name << " differs between two runs";
        EXPECT_TRUE(drawn == Bytes(committed / name))
            << "resources/textures/" << name << " is not what the tool draws: run make_textures resources/textures";
        ++files;
    }
    int committedFiles = 0;
    for (const auto& entry : fs::directory_iterator(committed)) committedFiles += entry.path().extension() == ".png";
    EXPECT_EQ(files, committedFiles) << "resources/textures holds a PNG the tool no longer draws, or misses one";
}

TEST(MakeTexturesTest, AWrongCommandLineIsAUsageError) {
    EXPECT_EQ(MakeTextures("> /dev/null 2>&1"), 2);
    EXPECT_EQ(MakeTextures("--help > /dev/null 2>&1"), 2);
}

}  // namespace
