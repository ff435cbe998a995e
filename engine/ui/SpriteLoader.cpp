// Sprite loading: PNG files decoded by the renderer's one PNG reader into shared Images.
#include "engine/render/PngImage.h"
#include "engine/ui/UiImage.h"

namespace Engine {

std::shared_ptr<Image> LoadSpritePng(const std::string& path) { return std::make_shared<Image>(LoadPngImage(path)); }

}  // namespace Engine
