// Crash-safe whole-file replacement: temp file in the same folder, fsync, rename over the target,
// fsync of the folder; the target exists at every moment. POSIX only (Linux, Android, iOS, macOS);
// one writer per file at a time.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

/// The points of a durable write, in order; a step hook may throw to simulate a crash there.
enum class DurableWriteStep {
    TempWritten,   ///< the new bytes sit (synced) in the temp file; the target is untouched
    BackupKept,    ///< the backup durably holds what the target holds; the target is untouched
    Replaced,      ///< the temp file replaced the target in one rename
};

/// The system calls a durable write makes, each a point where the device can fail it.
enum class DurableCall {
    Open,        ///< creating a temp file
    Write,       ///< writing bytes into it (one call per chunk the system takes)
    Sync,        ///< fsync of the temp file
    Close,       ///< closing it (where a network or full file system reports a late error)
    Link,        ///< the second link that keeps the previous target as the backup
    Rename,      ///< putting a staged file in place
    OpenFolder,  ///< opening the folder to sync it
    SyncFolder,  ///< fsync of the folder, which makes a rename durable
};

/// "open", "write", "fsync", "close", "link", "rename", "open folder" or "fsync folder".
const char* DurableCallName(DurableCall call);

/// How a durable write behaves.
struct DurableWriteOptions {
    /// Skip fsync of file and folder (only to measure what the syncs cost).
    bool skipSync = false;
    /// When set, the previous target (if any) is kept under this path (same folder): a second
    /// link to it (a copy where the file system has no links), put in place in one rename.
    std::optional<std::filesystem::path> backup;
    /// Called after each step; tests throw from it to leave the files as a crash would.
    std::function<void(DurableWriteStep)> onStep;
    /// Asked before each system call; a non-zero errno (EIO, ENOSPC, …) fails that call with it
    /// as the device would, so tests reach every failure path of a write. Zero lets it run.
    std::function<int(DurableCall)> fault;
};

/// Replaces `target` with `bytes` so that a crash at any moment leaves the target in place with
/// either the old or the new content; the backup is made durable before the target is replaced.
/// Throws Engine::Error naming the path and the system's reason on failure.
void WriteFileDurably(const std::filesystem::path& target, std::string_view bytes,
                      const DurableWriteOptions& options = {});

/// The temp file a durable write of `target` uses: "<target>.tmp" in the same folder (the backup
/// is staged the same way, as "<backup>.tmp").
std::filesystem::path DurableTempPath(const std::filesystem::path& target);

/// The whole content of a file, or nothing when it does not exist. Throws Engine::Error naming the
/// path when it exists but cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

/// Creates `dir` (and its parents) when missing; throws Engine::Error naming it when that fails
/// or when it exists but is not a folder.
void EnsureFolder(const std::filesystem::path& dir);

}  // namespace Engine
