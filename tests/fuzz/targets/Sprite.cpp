// Fuzz target: a sprite picture (sprites/*.png). A picture over the size limits is refused
// before it is decoded; an accepted one has the pixels its size says.
#include "engine/render/PngImage.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Fuzz::PutInSaveFolder("Fuzz.png", Fuzz::AsText(data, size)).string();
    Engine::App app;
    Engine::Image image;
    if (!Fuzz::LoadOrReject(app, path, [&] { image = Engine::LoadPngImage(path); }, Fuzz::Place::WholeFile)) return 0;
    if (image.width < 1 || image.height < 1 || image.width > Engine::kMaxImageSide || image.height > Engine::kMaxImageSide)
        Fuzz::Finding("an accepted picture is outside the size limits");
    if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        Fuzz::Finding("an accepted picture's pixels do not match its size");
    return 0;
}
