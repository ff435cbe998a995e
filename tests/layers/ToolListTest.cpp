// The README names every program built from tools/, so a new tool is never one nobody knows of.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Collects the add_executable names from tools/CMakeLists.txt and looks for a list entry for each
// in the Tools section of README.md. An unreadable file reads as empty text, which the later
// checks turn into a failure.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ToolListTest, ReadmeNamesEveryTool) {
    const std::filesystem::path root(ORVEKIN_SOURCE_DIR);
    const std::string cmake = Read(root / "tools" / "CMakeLists.txt");
    const std::string readme = Read(root / "README.md");
    const size_t start = readme.find("\n## Tools\n");
    ASSERT_NE(start, std::string::npos) << "README.md has no \"## Tools\" section";
    // Searching from start + 1 skips the section's own heading. If no heading follows, the huge
    // count makes substr run to the end.
    const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
    static const std::regex kExecutable(R"(add_executable\(\s*([A-Za-z0-9_-]+))");
    int tools = 0;
    for (std::sregex_iterator it(cmake.begin(), cmake.end(), kExecutable), end; it != end; ++it, ++tools) {
        std::string name = (*it)[1];
        // The closing space stops a name from matching a longer one that begins with it.
        EXPECT_NE(section.find("\n- `" + name + " "), std::string::npos)
            << "tools/CMakeLists.txt builds " << name << " but README.md does not list it: add a line \"- `" << name
            << " …` what it makes\" under \"## Tools\"";
    }
    EXPECT_GT(tools, 0) << "found no add_executable in tools/CMakeLists.txt";
}

}  // namespace
