// A fresh folder under the system temp folder for one test, removed afterwards, plus small file helpers.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ServicesTest {

// Owns one folder on disk from construction to destruction; copying is deleted because two owners
// would each remove the same tree.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six trailing X's in place, so the pattern needs a writable
        // string, which then holds the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvekin-services-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal through `ec` instead of throwing out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file that can not be opened reads as an empty string, just like an empty file.
inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The parent folder must already exist: ofstream creates files, not folders.
inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

}  // namespace ServicesTest
