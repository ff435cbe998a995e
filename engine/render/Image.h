// Image: a CPU-side RGBA8 picture (sprites, font atlases, screenshots). The renderer uploads it
// to the GPU on first use and again whenever `version` grows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

/// Straight (non-premultiplied) RGBA, 8 bits per channel, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< width × height × 4 bytes
    uint64_t version = 1;         ///< bump after changing pixels so the GPU copy is refreshed
    std::string name;             ///< resource path or purpose, for messages
};

}  // namespace Engine
