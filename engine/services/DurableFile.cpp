// Durable file replacement over POSIX calls, and the small file helpers the services share.
#include "engine/services/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

[[noreturn]] void ThrowIo(std::string_view what, const std::filesystem::path& path, int err) {
    throw Error(ErrorKind::Argument, Format("Cannot {0} \"{1}\": {2}; check that the save folder exists and is writable",
                                            what, path.string(), std::strerror(err)));
}

/// Closes a descriptor when the scope ends, whatever happens.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIo("write", path, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void WriteTempFile(const std::filesystem::path& tmp, std::string_view bytes, bool sync) {
    Fd file{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.fd < 0) ThrowIo("create", tmp, errno);
    try {
        WriteAll(file.fd, bytes, tmp);
        if (sync && ::fsync(file.fd) != 0) ThrowIo("sync", tmp, errno);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) ThrowIo("close", tmp, errno);
}

void SyncFolder(const std::filesystem::path& dir) {
    Fd folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) ThrowIo("open folder", dir, errno);
    if (::fsync(folder.fd) != 0) ThrowIo("sync folder", dir, errno);
}

void Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo(Format("rename to \"{0}\"", to.string()), from, errno);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

/// File systems without hard links (FAT, some network and app sandboxes) answer with one of these.
bool LinksUnsupported(int err) { return err == EPERM || err == EXDEV || err == ENOTSUP || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS; }

/// Puts what `target` holds under `backup` without touching `target`: a second link to it (or a
/// synced copy) staged beside the backup, renamed over it, then the folder synced. False when
/// there is no target to keep.
bool KeepBackup(const std::filesystem::path& target, const std::filesystem::path& backup, bool sync) {
    const std::filesystem::path staged = DurableTempPath(backup);
    ::unlink(staged.c_str());  // a left-over of an earlier crash
    if (::link(target.c_str(), staged.c_str()) != 0) {
        const int err = errno;
        if (err == ENOENT) return false;
        if (!LinksUnsupported(err)) ThrowIo(Format("link to \"{0}\"", staged.string()), target, err);
        auto bytes = ReadWholeFile(target);
        if (!bytes) return false;
        WriteTempFile(staged, *bytes, sync);
    }
    Rename(staged, backup);
    ::unlink(staged.c_str());  // rename leaves both names when they already were links to one file
    if (sync) SyncFolder(FolderOf(backup));
    return true;
}

}  // namespace

std::filesystem::path DurableTempPath(const std::filesystem::path& target) {
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    return tmp;
}

void WriteFileDurably(const std::filesystem::path& target, std::string_view bytes,
                      const DurableWriteOptions& options) {
    const bool sync = !options.skipSync;
    auto step = [&](DurableWriteStep s) {
        if (options.onStep) options.onStep(s);
    };
    const std::filesystem::path tmp = DurableTempPath(target);
    WriteTempFile(tmp, bytes, sync);
    step(DurableWriteStep::TempWritten);

    if (options.backup) KeepBackup(target, *options.backup, sync);
    step(DurableWriteStep::BackupKept);

    Rename(tmp, target);  // one atomic replace: readers see the old file or the new one, never none
    if (sync) SyncFolder(FolderOf(target));
    step(DurableWriteStep::Replaced);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) ThrowIo("read", path, errno);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) ThrowIo("read", path, errno);
    return std::move(text).str();
}

void EnsureFolder(const std::filesystem::path& dir) {
    if (dir.empty())
        throw Error(ErrorKind::Argument, "The save folder is empty: pass the folder where saved data should live");
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    if (std::filesystem::exists(dir, ec))
        throw Error(ErrorKind::Argument,
                    Format("The save folder \"{0}\" exists but is not a folder: pass a folder path", dir.string()));
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw Error(ErrorKind::Argument,
                    Format("Cannot create the save folder \"{0}\": {1}", dir.string(), ec.message()));
}

}  // namespace Engine
