// Golden: a level's first second as a player sees it, at 1080×1920, against the picture committed
// for it; the few levels whose look the catalogue's art is judged by.
#pragma once

#include <filesystem>
#include <string>

namespace LevelBot {

/// How far a screenshot may stray from its golden: a few levels per channel on a tiny share of
/// pixels (llvmpipe and a GPU round a little differently).
struct GoldenTolerance {
    int channelLevels = 3;
    double offShare = 0.005;
};

/// Compares two PNG files; empty when they match, else what differs (an unreadable file, another
/// size, or too many pixels off, whose difference is then written to `diff`).
std::string CompareWithGolden(const std::filesystem::path& actual, const std::filesystem::path& golden, const std::filesystem::path& diff,
                              GoldenTolerance tolerance = {});

/// The golden's file name for a 1-based catalogue position ("level-01.png").
std::string GoldenName(int position);

}  // namespace LevelBot
