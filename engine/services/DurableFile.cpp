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

/// The system calls of one write, each first offered to the options' fault hook.
class Calls {
public:
    explicit Calls(const DurableWriteOptions& options) : fault_(options.fault) {}

    /// Runs `call` unless the hook fails it: then -1 with errno set to the hook's answer.
    template <class F>
    auto Run(DurableCall which, F&& call) const -> decltype(call()) {
        if (int err = Injected(which)) {
            errno = err;
            return -1;
        }
        return call();
    }
    /// Closes for real (a descriptor is released even when close reports an error), then
    /// reports the hook's failure, if any.
    int Close(int fd) const {
        int result = ::close(fd);
        if (int err = Injected(DurableCall::Close)) {
            errno = err;
            return -1;
        }
        return result;
    }

private:
    int Injected(DurableCall which) const { return fault_ ? fault_(which) : 0; }
    const std::function<int(DurableCall)>& fault_;
};

void WriteAll(const Calls& calls, int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t n = calls.Run(DurableCall::Write, [&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIo("write", path, errno);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void WriteTempFile(const Calls& calls, const std::filesystem::path& tmp, std::string_view bytes, bool sync) {
    Fd file{calls.Run(DurableCall::Open, [&] { return ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); })};
    if (file.fd < 0) ThrowIo("create", tmp, errno);
    try {
        WriteAll(calls, file.fd, bytes, tmp);
        if (sync && calls.Run(DurableCall::Sync, [&] { return ::fsync(file.fd); }) != 0) ThrowIo("sync", tmp, errno);
        int fd = file.fd;
        file.fd = -1;
        if (calls.Close(fd) != 0) ThrowIo("close", tmp, errno);
    } catch (...) {
        ::unlink(tmp.c_str());  // a half-made temp file is never left behind
        throw;
    }
}

void SyncFolder(const Calls& calls, const std::filesystem::path& dir) {
    Fd folder{calls.Run(DurableCall::OpenFolder, [&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); })};
    if (folder.fd < 0) ThrowIo("open folder", dir, errno);
    if (calls.Run(DurableCall::SyncFolder, [&] { return ::fsync(folder.fd); }) != 0) ThrowIo("sync folder", dir, errno);
}

void Rename(const Calls& calls, const std::filesystem::path& from, const std::filesystem::path& to) {
    if (calls.Run(DurableCall::Rename, [&] { return ::rename(from.c_str(), to.c_str()); }) != 0)
        ThrowIo(Format("rename to \"{0}\"", to.string()), from, errno);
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
bool KeepBackup(const Calls& calls, const std::filesystem::path& target, const std::filesystem::path& backup, bool sync) {
    const std::filesystem::path staged = DurableTempPath(backup);
    ::unlink(staged.c_str());  // a left-over of an earlier crash
    if (calls.Run(DurableCall::Link, [&] { return ::link(target.c_str(), staged.c_str()); }) != 0) {
        const int err = errno;
        if (err == ENOENT) return false;
        if (!LinksUnsupported(err)) ThrowIo(Format("link to \"{0}\"", staged.string()), target, err);
        auto bytes = ReadWholeFile(target);
        if (!bytes) return false;
        WriteTempFile(calls, staged, *bytes, sync);
    }
    try {
        Rename(calls, staged, backup);
    } catch (...) {
        ::unlink(staged.c_str());
        throw;
    }
    ::unlink(staged.c_str());  // rename leaves both names when they already were links to one file
    if (sync) SyncFolder(calls, FolderOf(backup));
    return true;
}

}  // namespace

const char* DurableCallName(DurableCall call) {
    switch (call) {
        case DurableCall::Open: return "open";
        case DurableCall::Write: return "write";
        case DurableCall::Sync: return "fsync";
        case DurableCall::Close: return "close";
        case DurableCall::Link: return "link";
        case DurableCall::Rename: return "rename";
        case DurableCall::OpenFolder: return "open folder";
        case DurableCall::SyncFolder: return "fsync folder";
    }
    return "?";
}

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
    const Calls calls(options);
    const std::filesystem::path tmp = DurableTempPath(target);
    WriteTempFile(calls, tmp, bytes, sync);
    step(DurableWriteStep::TempWritten);

    try {
        if (options.backup) KeepBackup(calls, target, *options.backup, sync);
        step(DurableWriteStep::BackupKept);
        Rename(calls, tmp, target);  // one atomic replace: readers see the old file or the new one, never none
    } catch (const Error&) {
        ::unlink(tmp.c_str());  // the target is untouched; the temp file would only be in the way
        throw;
    }
    if (sync) SyncFolder(calls, FolderOf(target));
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
