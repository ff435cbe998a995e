// TempResources: a throw-away resource folder filled from strings, for tests of data loading.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace TestSupport {

/// A temporary folder removed when the object dies.
class TempResources {
public:
    TempResources() {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("orvekin-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root_);
    }
    ~TempResources() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    /// Writes `text` to `relative` (folders made as needed).
    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    void WriteAll(const std::map<std::string, std::string>& files) const {
        for (auto& [path, text] : files) Write(path, text);
    }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

}  // namespace TestSupport
