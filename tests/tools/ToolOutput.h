// Helpers of the tool tests: a file's bytes, and a tool run on a command line.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace TestSupport {

/// The whole file as bytes (empty when it can not be read).
inline std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Runs `tool` with `arguments` (already quoted as needed); the exit code, or -1 when it did not exit.
inline int RunTool(const char* tool, const std::string& arguments) {
    const std::string command = std::string("\"") + tool + "\" " + arguments;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace TestSupport
