// MappedFile: a read-only view of a whole file's bytes, mapped into memory where the system allows
// (only the pages read count against the process, and they are shared with other processes) and
// read into a buffer otherwise. For large files read in small scattered parts, such as fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// A file's bytes, read-only, for the lifetime of the object.
class MappedFile {
public:
    /// Maps `path`; throws Error(ErrorKind::Data) naming the file when it cannot be opened or read.
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
    std::vector<uint8_t> copy_;  // used when the file could not be mapped
};

}  // namespace Engine
