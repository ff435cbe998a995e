// MappedFile: the whole file's bytes, an empty file, and a missing one named in the error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/MappedFile.h"

using namespace Engine;

namespace {

// Each test writes its input to a scratch directory, opens it through MappedFile by the path Write
// returns, and compares size, bytes or error. SetUp makes the directory and TearDown deletes it
// with its contents.
class MappedFileTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("orvekin_mapped_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller maps it.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

TEST_F(MappedFileTest, GivesEveryByteOfTheFile) {
    std::string bytes(70000, '\0');
    // The bytes run 3, 10, 17 and so on, repeating after 256, so a block shifted by less than that
    // would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    MappedFile file(Write("big.bin", bytes));
    ASSERT_EQ(file.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Data()), file.Size()), bytes);
}

TEST_F(MappedFileTest, AnEmptyFileHasNoBytes) {
    MappedFile file(Write("empty.bin", ""));
    EXPECT_EQ(file.Size(), 0u);
}

TEST_F(MappedFileTest, AMissingFileIsADataErrorNamingIt) {
    std::string path = (dir / "gone.ttf").string();
    try {
        MappedFile file(path);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Data);
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
