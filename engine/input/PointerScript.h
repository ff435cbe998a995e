// PointerScript: a scripted pointer file, JSON lines {"frame":F,"type":"down|move|up","x":X,"y":Y}
// (screen pixels, origin bottom-left) or {"frame":F,"type":..,"world":[x,y,z]}. Parsing only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Pointer.h"
#include "engine/math/Vec.h"

namespace Engine {

/// Longest line of a pointer script, in bytes (a step takes about 50).
inline constexpr size_t kMaxPointerScriptLineBytes = 4096;
/// Most steps a pointer script may hold (over four hours of a step every frame).
inline constexpr size_t kMaxPointerScriptSteps = 1000000;

/// One line of a pointer script.
struct PointerScriptStep {
    uint64_t frame = 0;                          ///< frame number as Time::Frame() counts it (first frame: 1)
    PointerEventType type = PointerEventType::Move;
    bool isWorld = false;                        ///< true: `world` is projected when the step plays
    Vec2 screen;                                 ///< screen pixels, origin bottom-left
    Vec3 world;                                  ///< world point, projected through the main camera
    int line = 0;                                ///< 1-based line in the file, for messages
};

/// A parsed pointer script: its steps in file order (frames never decrease).
struct PointerScript {
    std::string file;  ///< file name used in messages
    std::vector<PointerScriptStep> steps;

    /// Parses script text; a malformed line throws Error(Data) naming file, line and field ("FILE:LINE:
    /// not valid JSON" for a line that is not JSON at all), as does a line or a script over the limits.
    static PointerScript Parse(std::string_view text, std::string file);
    /// Reads and parses a file line by line (an endless one stops at the line limit); an unreadable
    /// file throws Error(Argument) naming it.
    static PointerScript Load(const std::filesystem::path& path);
    /// True when a step needs a projector.
    bool HasWorldSteps() const;
};

}  // namespace Engine
