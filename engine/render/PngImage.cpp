// PNG decoding through stb_image (compiled once, in StbImplementation.cpp): the file is read
// within a size limit, the signature and header are checked, and only then are pixels decoded.
#include "engine/render/PngImage.h"

#include <stb_image.h>

#include <algorithm>
#include <cstdint>

#include "engine/assets/JsonReader.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {
[[noreturn]] void Refuse(const std::string& path, const std::string& why) {
    throw Error(ErrorKind::Data, Format("Image '{0}' can not be read as PNG ({1})", path, why));
}
}  // namespace

Image LoadPngImage(const std::string& path) {
    const std::string file = ReadDataFile(path, path, kMaxImageFileBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < sizeof kSignature || !std::equal(kSignature, kSignature + sizeof kSignature, bytes))
        Refuse(path, "it does not start with the PNG signature: save it as an RGBA or RGB PNG");
    // The first chunk is the header: its size decides whether anything is decoded at all.
    static constexpr unsigned char kHeader[4] = {'I', 'H', 'D', 'R'};
    if (file.size() < 24 || !std::equal(kHeader, kHeader + 4, bytes + 12)) Refuse(path, "its header is damaged");
    auto word = [&](size_t at) {
        return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | uint32_t{bytes[at + 3]};
    };
    const uint32_t width = word(16), height = word(20);
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide)
        Refuse(path, Format("it is {0} × {1} pixels; images may be at most {2} × {2}: scale it down", width, height, kMaxImageSide));
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes, static_cast<int>(file.size()), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        Refuse(path, Format("it is damaged: {0}", why ? why : "unknown reason"));
    }
    Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    image.name = path;
    stbi_image_free(data);
    return image;
}

}  // namespace Engine
