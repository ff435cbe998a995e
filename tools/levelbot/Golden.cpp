// Golden: a screenshot against its committed picture.
#include "tools/levelbot/Golden.h"

#include <cmath>
#include <cstdio>

#include <stb_image_write.h>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/render/ImageDiff.h"
#include "engine/render/PngImage.h"

namespace LevelBot {

std::string GoldenName(int position) {
    char name[32];
    // The 02 is a minimum width, so position 7 gives "level-07.png" while 100 keeps all its digits
    // as "level-100.png".
    std::snprintf(name, sizeof name, "level-%02d.png", position);
    return name;
}

std::string CompareWithGolden(const std::filesystem::path& actual, const std::filesystem::path& golden, const std::filesystem::path& diff,
                              GoldenTolerance tolerance) {
    try {
        const Engine::ImageDiff d = Engine::DiffImages(Engine::LoadPngImage(actual.string()), Engine::LoadPngImage(golden.string()), tolerance.channelLevels);
        // A share equal to the tolerance still matches: at the default 0.005, up to 0.5 % of the
        // pixels may be off. On this path no difference picture is written.
        if (d.offShare <= tolerance.offShare) return "";
        stbi_write_png(diff.string().c_str(), d.picture.width, d.picture.height, 4, d.picture.pixels.data(), d.picture.width * 4);
        // Scaling by 10000 before rounding keeps two decimals of the percentage: a share of
        // 0.01234 becomes 123 and prints as 1.23.
        return Engine::Format("{0} pixels ({1} %) differ by more than {2} levels; the difference is drawn in {3}", d.offPixels,
                              std::round(d.offShare * 10000) / 100, tolerance.channelLevels, diff.string());
    } catch (const Engine::Error& e) {
        return e.what();
    }
}

}  // namespace LevelBot
