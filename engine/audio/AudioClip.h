// AudioClip: one loaded sound (resources/sounds, WAV or OGG), shared by every data file that names
// it. Made by Audio::LoadClip; its samples live in that service's backend.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio/AudioFileInfo.h"

namespace Engine {

/// A sound decoded by the audio backend in use.
class AudioClip {
public:
    AudioClip(std::string path, std::filesystem::path file, const AudioFileInfo& info)
        : path_(std::move(path)), file_(std::move(file)), info_(info) {}

    /// Resource path ("sounds/Splash.ogg").
    const std::string& Path() const { return path_; }
    /// File it was read from.
    const std::filesystem::path& File() const { return file_; }
    /// Length in seconds.
    float Duration() const { return static_cast<float>(info_.Duration()); }
    /// Header facts: format, channels, sample rate, frames.
    const AudioFileInfo& Info() const { return info_; }
    /// The backend's handle of the decoded samples.
    uint64_t BackendHandle() const { return handle_; }
    void SetBackendHandle(uint64_t handle) { handle_ = handle; }

private:
    std::string path_;
    std::filesystem::path file_;
    AudioFileInfo info_;
    uint64_t handle_ = 0;
};

}  // namespace Engine
