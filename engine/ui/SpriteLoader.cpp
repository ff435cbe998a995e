// Sprite loading: PNG files decoded by stb_image (compiled once, in engine/render) into Images.
#include <stb_image.h>

#include "engine/core/Error.h"
#include "engine/ui/UiImage.h"

namespace Engine {

std::shared_ptr<Image> LoadSpritePng(const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        throw Error(ErrorKind::Data, "Sprite '" + path + "' can not be read as PNG (" + (why ? why : "unknown reason") +
                                         "): check that the file exists and is an RGBA or RGB PNG");
    }
    auto image = std::make_shared<Image>();
    image->width = w;
    image->height = h;
    image->pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    image->name = path;
    stbi_image_free(data);
    return image;
}

}  // namespace Engine
