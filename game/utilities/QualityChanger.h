// QualityChanger: the frame-rate watchdog. It averages the rate of the last 60 frames in real
// time (the game speed does not change what it sees) and, once the average has stayed at or
// below `lowFPSTriggerValue` for `lowFPSDuration` seconds, drops the rendering quality to the
// lowest level (index 0) and removes itself, so the drop happens at most once.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Component.h"

namespace Orvekin::Utilities {

/// Drops the quality level to the lowest once the device stays slow for long enough.
class QualityChanger : public Engine::Component {
public:
    /// The highest rate one frame counts for: a frame of zero measured duration has no finite
    /// rate and counts as this, and 60 such samples still sum inside 32 bits.
    static constexpr int32_t kMaxSampleFps = 10000;

    void OnUpdate(float dt) override;

    /// The current window average, whole frames per second.
    int32_t AverageFps() const { return averageFPS; }
    /// Real time the average has been slow, in seconds.
    float SlowSeconds() const { return timeWithLowFPS; }
    /// Whether the last check found the average slow.
    bool IsSlow() const { return isFPSLow; }

    static void Describe(Engine::TypeBuilder<QualityChanger>& t) {
        t.Field("lowFPSTriggerValue", &QualityChanger::lowFPSTriggerValue).Field("lowFPSDuration", &QualityChanger::lowFPSDuration);
    }

private:
    void InitializeBuffer();
    void UpdateBuffer();
    void CalculateFPS();
    void CheckForLowFPS();

    float lowFPSTriggerValue = 0;  ///< an average at or below it is slow (frames per second)
    float lowFPSDuration = 0;      ///< seconds the average must stay slow before the drop
    int32_t frameRange = 60;       ///< window size in frames
    int32_t averageFPS = 0;
    std::vector<int32_t> fpsBuffer;  ///< ring of per-frame rates, made on the first frame
    int32_t fpsBufferIndex = 0;
    bool isFPSLow = false;
    float timeWithLowFPS = 0;
};

}  // namespace Orvekin::Utilities
