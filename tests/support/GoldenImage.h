// GoldenImage: compares a rendered frame with a golden PNG (a few levels per channel on a tiny
// share of pixels), writes the frame and a diff image on failure, and rewrites the golden when
// ORVEKIN_UPDATE_GOLDEN=1.
#pragma once

#include <filesystem>
#include <string>

#include "engine/render/Image.h"

namespace TestSupport {

/// How far a frame may stray from its golden image.
struct GoldenTolerance {
    int channelLevels = 3;        ///< per-channel difference (out of 255) a pixel may have
    double offShare = 0.005;      ///< share of pixels allowed beyond that difference
};

/// Reads a PNG as RGBA; an empty image when the file can not be read.
Engine::Image ReadPng(const std::filesystem::path& path);
/// Writes an RGBA image as PNG (folders made as needed).
void WritePng(const std::filesystem::path& path, const Engine::Image& image);
/// Expects `frame` to match `goldenDir/name.png`; on failure writes name.actual.png and
/// name.diff.png into `failureDir`.
void ExpectMatchesGolden(const Engine::Image& frame, const std::filesystem::path& goldenDir, const std::string& name,
                         const std::filesystem::path& failureDir, GoldenTolerance tolerance = {});

}  // namespace TestSupport
