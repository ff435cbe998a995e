// The watchdog's per-frame step: one ring-buffer write, a sum over 60 integers and a timer.
#include "game/utilities/QualityChanger.h"

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/events/EventLog.h"
#include "engine/render/Quality.h"

namespace Orvekin::Utilities {

// The order matters: the buffer must have its size before the write, and the average must include
// this frame's sample before it is checked.
void QualityChanger::OnUpdate(float) {
    if (fpsBuffer.empty()) InitializeBuffer();
    UpdateBuffer();
    CalculateFPS();
    CheckForLowFPS();
}

void QualityChanger::InitializeBuffer() {
    // The zeros count as samples until overwritten, so the average climbs from low: at a steady 60
    // fps it is 1 after one frame and 30 after thirty, which can start the slow timer at launch.
    fpsBuffer.assign(static_cast<size_t>(frameRange), 0);
    fpsBufferIndex = 0;
}

void QualityChanger::UpdateBuffer() {
    const float duration = Engine::Time::RealDelta();
    int32_t sample = kMaxSampleFps;
    if (duration > 0) {
        const float rate = 1.0f / duration;
        // Compared as a float before the cast, since a rate too large for the integer would make
        // the conversion undefined. A frame of 0.016 s gives 62.5 and is stored as 62.
        if (rate < static_cast<float>(kMaxSampleFps)) sample = static_cast<int32_t>(rate);  // truncated toward zero
    }
    fpsBuffer[static_cast<size_t>(fpsBufferIndex)] = sample;
    if (++fpsBufferIndex >= frameRange) fpsBufferIndex = 0;
}

void QualityChanger::CalculateFPS() {
    int32_t sum = 0;
    for (int32_t fps : fpsBuffer) sum += fps;
    // The fraction is dropped, so a sum of 1799 over 60 frames gives 29, and a trigger of 29
    // already counts that as slow.
    averageFPS = static_cast<int32_t>(static_cast<float>(sum) / static_cast<float>(frameRange));
}

void QualityChanger::CheckForLowFPS() {
    if (lowFPSTriggerValue >= static_cast<float>(averageFPS)) {
        if (!isFPSLow) {
            isFPSLow = true;  // the first slow frame starts the timer without adding to it
            return;
        }
        timeWithLowFPS += Engine::Time::RealDelta();
        if (timeWithLowFPS >= lowFPSDuration) {
            Engine::App& app = *Engine::App::Current();
            app.GetService<Engine::QualitySettings>().SetQualityLevel(0);
            Engine::EmitEvent("quality", {{"level", 0}, {"average_fps", averageFPS}, {"slow_seconds", timeWithLowFPS}});
            app.Destroy(*this);
        }
    } else if (isFPSLow) {
        // A single check above the trigger discards all the slow time gathered, so only an
        // unbroken slow stretch reaches the drop.
        timeWithLowFPS = 0;
        isFPSLow = false;
    }
}

}  // namespace Orvekin::Utilities
