// AudioFileInfo: RIFF/WAVE chunk walk and Ogg page walk (the last page's granule is the length).
#include "engine/audio/AudioFileInfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

// Reads format, channels, rate and length from a sound file's bytes without decoding samples. Read
// picks the WAV or Ogg walker by the name's extension, and each walker steps through its chunks or
// pages until the bytes run out. The integer readers take little-endian bytes and check no bounds,
// so a walker must prove the bytes exist before calling them. Every rejection goes through Fail,
// which throws a data error naming the sound.
uint32_t U16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned before the shift, since 128 or more shifted by 24 does not
// fit an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint64_t U64(const uint8_t* p) { return U32(p) | (static_cast<uint64_t>(U32(p + 4)) << 32); }

[[noreturn]] void Fail(const std::string& name, std::string_view problem) {
    throw Error(ErrorKind::Data, Format("Sound '{0}' {1}", name, problem));
}

// Includes the dot: "sounds/Splash.OGG" gives ".ogg", and a name without a dot gives an empty
// string.
std::string LowerExtension(const std::string& name) {
    size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

AudioFileInfo ReadWav(const std::vector<uint8_t>& b, const std::string& name) {
    // The size test comes first, so the comparisons never read past a short file.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        Fail(name, "is not a WAV file: no RIFF/WAVE header (re-export it as PCM WAV)");
    AudioFileInfo info;
    info.format = AudioFileFormat::Wav;
    uint32_t blockAlign = 0, bits = 0, codec = 0;
    bool haveFormat = false, haveData = false;
    uint64_t dataBytes = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        const uint8_t* chunk = b.data() + pos;
        uint64_t size = U32(chunk + 4);
        // The loop condition guarantees eight header bytes here, so this subtraction cannot wrap.
        uint64_t available = b.size() - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the chunk's content, hence the minimum.
            if (size < 16 || size > available) Fail(name, "has a broken 'fmt ' chunk (file truncated?)");
            codec = U16(chunk + 8);
            info.channels = static_cast<int>(U16(chunk + 10));
            info.sampleRate = static_cast<int>(U32(chunk + 12));
            blockAlign = U16(chunk + 20);
            bits = U16(chunk + 22);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataBytes = std::min(size, available);  // some writers leave the size open; take what is there
            haveData = true;
        }
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes. Clamping to
        // the available bytes makes an oversized chunk end the walk.
        pos += 8 + static_cast<size_t>(std::min(size, available)) + (size & 1);
    }
    if (!haveFormat) Fail(name, "has no 'fmt ' chunk");
    if (!haveData) Fail(name, "has no 'data' chunk");
    if (codec != 1 && codec != 3 && codec != 0xFFFE)
        Fail(name, Format("uses WAV codec {0}: only PCM and float samples play (re-export it as PCM)", codec));
    // A sample rate of 2^31 or more turned negative in the cast to int, so it is refused here too.
    // The blockAlign test also protects the division below.
    if (info.channels < 1 || info.sampleRate < 1 || blockAlign == 0 || bits == 0)
        Fail(name, Format("has an invalid format: {0} channels, {1} Hz, block {2}", info.channels, info.sampleRate, blockAlign));
    // With 4-byte blocks, 176400 data bytes make 44100 frames, and a trailing partial block is
    // dropped.
    info.frames = dataBytes / blockAlign;
    return info;
}

AudioFileInfo ReadOgg(const std::vector<uint8_t>& b, const std::string& name) {
    constexpr size_t kHeader = 27;
    AudioFileInfo info;
    info.format = AudioFileFormat::OggVorbis;
    size_t pos = 0;
    uint32_t serial = 0;
    bool first = true;
    uint64_t lastGranule = 0;
    while (pos < b.size()) {
        const uint8_t* page = b.data() + pos;
        if (b.size() - pos < kHeader || std::memcmp(page, "OggS", 4) != 0)
            Fail(name, Format("is not a valid Ogg file: no page at byte {0} (file truncated?)", pos));
        size_t segments = page[26];
        if (b.size() - pos < kHeader + segments) Fail(name, "ends inside an Ogg page header (file truncated?)");
        size_t body = 0;
        // The page's body length is the sum of its segment table: entries 255, 255 and 10 give 520
        // bytes.
        for (size_t i = 0; i < segments; ++i) body += page[kHeader + i];
        const uint8_t* data = page + kHeader + segments;
        if (b.size() - pos < kHeader + segments + body) Fail(name, "ends inside an Ogg page (file truncated?)");
        if (first) {
            serial = U32(page + 14);
            // Sixteen bytes cover the fields read below, the last being the sample rate at bytes
            // 12 to 15.
            if (body < 16 || data[0] != 1 || std::memcmp(data + 1, "vorbis", 6) != 0)
                Fail(name, "is an Ogg file without a Vorbis stream (encode it as Ogg Vorbis)");
            info.channels = data[11];
            info.sampleRate = static_cast<int>(U32(data + 12));
            if (info.channels < 1 || info.sampleRate < 1)
                Fail(name, Format("has an invalid Vorbis header: {0} channels, {1} Hz", info.channels, info.sampleRate));
            first = false;
        }
        uint64_t granule = U64(page + 6);
        // A granule of all ones means no packet ends on this page, so it carries no position.
        // Pages of other streams are skipped by serial number.
        if (U32(page + 14) == serial && granule != ~0ull) lastGranule = granule;
        pos += kHeader + segments + body;
    }
    // Reached only with no bytes at all, since a first page either clears the flag or throws.
    if (first) Fail(name, "is empty");
    info.frames = lastGranule;
    return info;
}

}  // namespace

AudioFileInfo AudioFileInfo::Read(const std::vector<uint8_t>& bytes, const std::string& name) {
    std::string ext = LowerExtension(name);
    if (ext == ".wav") return ReadWav(bytes, name);
    if (ext == ".ogg") return ReadOgg(bytes, name);
    Fail(name, "has an unsupported extension: use .wav or .ogg");
}

}  // namespace Engine
