// The pooled record behind every tween handle, private to engine/tween. Records live in
// fixed-size chunks so their addresses stay put while callbacks start new tweens.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Path.h"

namespace Engine {

class Transform;

namespace tween_internal {

/// What a record animates.
enum class Kind : uint8_t {
    Position,
    LocalPosition,
    PositionY,
    LocalY,
    LocalZ,
    Rotation,
    LocalRotation,
    LocalScale,
    Value,  ///< up to four floats through a getter and setter
    Path,
    Sequence,
};

enum class State : uint8_t { Free, Playing, Completing, Dead };

/// One entry of a sequence's timeline: a nested tween or a callback.
struct Item {
    float start = 0;
    float end = 0;         ///< start plus the nested tween's delay and duration (start for a callback)
    uint32_t child = 0;    ///< record index of the nested tween, 0 for a callback
    bool done = false;
    std::function<void()> callback;
};

/// What every frame reads: kept small and contiguous so a pass over many tweens stays in cache.
struct Record {
    uint32_t generation = 1;
    State state = State::Free;
    Kind kind = Kind::Position;
    Ease ease = kDefaultEase;
    bool realTime = false;
    bool started = false;   ///< start value taken (after the delay)
    bool finished = false;  ///< a nested tween that reached its end
    bool locked = false;    ///< a sequence that began playing (or is nested) takes no more items
    bool hasCurve = false;
    bool hasFrom = false;  ///< starts from Extras::from instead of the target's value
    bool yoyo = false;     ///< loops go back and forth instead of restarting
    uint8_t valueCount = 0;
    int32_t loops = 1;     ///< plays of the duration; -1 repeats until killed
    float delay = 0;
    float duration = 0;
    float rate = 0;     ///< 1 / duration (0 for no duration), so a frame multiplies instead of divides
    float elapsed = 0;  ///< own time since creation, delay included
    float cursor = 0;   ///< a sequence's timeline position
    HandleId target;    ///< the target key; its death kills the tween
    Transform* transform = nullptr;
    uint32_t parent = 0;  ///< the sequence holding this record, 0 at the top
    float from[4] = {};
    float to[4] = {};
    float turn[4] = {};  ///< rotation kinds: axis (x, y, z) and angle in degrees of the shortest turn

    /// Delay plus every loop (infinite for endless loops).
    float Total() const { return delay + (loops == 1 ? duration : loops < 0 ? INFINITY : duration * loops); }
};

/// What is read only when a tween starts, finishes, calls user code or is looked up by id.
struct Extras {
    std::function<void()> onComplete;
    std::string id;
    Curve curve;
    std::function<void(float*)> get;
    std::function<void(const float*)> set;
    std::vector<Vec3> waypoints;
    CatmullRomPath path;
    std::vector<Item> items;
    float from[4] = {};   ///< the start value given by SetFrom
    float lastStart = 0;  ///< a sequence's start of its last added tween (where Join puts the next)
};

}  // namespace tween_internal
}  // namespace Engine
