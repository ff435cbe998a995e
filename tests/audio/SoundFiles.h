// Writes small WAV and Ogg files for audio tests (header-exact, silent samples).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TestSounds {

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

/// A PCM WAV: `frames` silent samples per channel; `extra` adds an odd-sized chunk before the data.
inline std::vector<uint8_t> Wav(int channels, int rate, uint32_t frames, int bits = 16, bool extra = false,
                                uint16_t codec = 1) {
    std::vector<uint8_t> b;
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    PutTag(b, "RIFF");
    Put32(b, 0);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, codec);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate) * block);
    Put16(b, block);
    Put16(b, static_cast<uint32_t>(bits));
    if (extra) {
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size + pad byte
    }
    PutTag(b, "data");
    Put32(b, frames * block);
    b.resize(b.size() + frames * block, 0);
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

/// One Ogg page holding `body` as a single packet (no CRC: readers here only walk headers).
inline void OggPage(std::vector<uint8_t>& b, uint64_t granule, uint32_t serial, uint32_t seq,
                    const std::vector<uint8_t>& body) {
    PutTag(b, "OggS");
    b.push_back(0);
    b.push_back(seq == 0 ? 2 : 0);
    Put32(b, static_cast<uint32_t>(granule));
    Put32(b, static_cast<uint32_t>(granule >> 32));
    Put32(b, serial);
    Put32(b, seq);
    Put32(b, 0);
    size_t left = body.size();
    std::vector<uint8_t> lacing;
    do {
        size_t n = left < 255 ? left : 255;
        lacing.push_back(static_cast<uint8_t>(n));
        left -= n;
        if (n < 255) break;
    } while (true);
    b.push_back(static_cast<uint8_t>(lacing.size()));
    b.insert(b.end(), lacing.begin(), lacing.end());
    b.insert(b.end(), body.begin(), body.end());
}

/// An Ogg stream with a Vorbis identification header and a last page at `frames`.
inline std::vector<uint8_t> OggVorbis(int channels, int rate, uint64_t frames, const char* codec = "vorbis") {
    std::vector<uint8_t> id{1};
    id.insert(id.end(), codec, codec + 6);
    Put32(id, 0);
    id.push_back(static_cast<uint8_t>(channels));
    Put32(id, static_cast<uint32_t>(rate));
    Put32(id, 0);
    Put32(id, 128000);
    Put32(id, 0);
    id.push_back(0xB8);
    id.push_back(1);
    std::vector<uint8_t> b;
    OggPage(b, 0, 7, 0, id);
    OggPage(b, frames / 2, 7, 1, std::vector<uint8_t>(300, 0));
    OggPage(b, frames, 7, 2, std::vector<uint8_t>(40, 0));
    return b;
}

inline std::filesystem::path Write(const std::filesystem::path& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace TestSounds
