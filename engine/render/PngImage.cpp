// PNG decoding through libpng's simplified reader: the file is read within a size limit, the
// signature and header are checked, and only then are pixels decoded. libpng rather than
// stb_image because fuzzing found stb_image handing a null buffer to memcpy on a damaged picture,
// while libpng checks every chunk's length and CRC and reports damage as an error.
#include "engine/render/PngImage.h"

#include <png.h>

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
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, file.size())) Refuse(path, Format("it is damaged: {0}", png.message));
    png.format = PNG_FORMAT_RGBA;  // straight (not premultiplied) 8-bit sRGB, whatever the file stores
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        const std::string why = png.message;
        png_image_free(&png);
        Refuse(path, Format("it is damaged: {0}", why));
    }
    image.name = path;
    return image;
}

}  // namespace Engine
