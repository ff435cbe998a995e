// AudioFileInfo: reads the header of a WAV or Ogg Vorbis file (format, channels, rate, length)
// without decoding samples, so every backend, the null one included, rejects the same broken files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// The container of a sound file.
enum class AudioFileFormat { Wav, OggVorbis };

/// What a sound file's header says.
struct AudioFileInfo {
    AudioFileFormat format = AudioFileFormat::Wav;
    int channels = 0;
    int sampleRate = 0;
    uint64_t frames = 0;  ///< samples per channel
    /// Length in seconds.
    double Duration() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0.0; }

    /// Reads the header of `bytes`; `name` (the resource path) is used in messages.
    /// The format follows the name's extension (.wav or .ogg); anything malformed throws Error(Data).
    static AudioFileInfo Read(const std::vector<uint8_t>& bytes, const std::string& name);
};

}  // namespace Engine
