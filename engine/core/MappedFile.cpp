// MappedFile: POSIX mmap of the whole file; a plain read when mapping is refused (empty files,
// file systems without mapping).
#include "engine/core/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

// Opens the file and maps it whole, or else reads it into copy_. Either way data_ and size_
// describe the bytes, and mapped_ records which way was taken so that the destructor knows what to
// release.
MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(ErrorKind::Data, Format("File '{0}' can not be opened: check that it exists", path));
    struct stat info {};
    // mmap rejects a length of zero, so an empty file goes on to the plain read.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        void* view = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (view != MAP_FAILED) {
            data_ = static_cast<const uint8_t*>(view);
            size_ = static_cast<size_t>(info.st_size);
            mapped_ = true;
        }
    }
    ::close(fd);
    // A mapping stays valid after its descriptor is closed.
    if (mapped_) return;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(ErrorKind::Data, Format("File '{0}' can not be read: check its permissions", path));
    copy_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    data_ = copy_.data();
    size_ = copy_.size();
}

MappedFile::~MappedFile() {
    // Only a mapping is released by hand; copy_ frees its own buffer.
    if (mapped_) ::munmap(const_cast<uint8_t*>(data_), size_);
}

}  // namespace Engine
