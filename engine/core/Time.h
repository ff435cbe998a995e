// Frame time: scaled and real delta, the global time scale, frame count and time since start.
// The scaled delta is clamped to 0.1 s before scaling so a stall does not teleport units;
// the real delta is not clamped.
#pragma once

#include <cstdint>

namespace Engine {

/// The clock the App advances once per frame.
struct FrameClock {
    float delta = 0;          ///< scaled delta of this frame
    float realDelta = 0;      ///< real delta of this frame
    float timeScale = 1;      ///< global time scale
    float maxDelta = 0.1f;    ///< clamp of the delta before scaling
    double time = 0;          ///< scaled time since start
    double realTime = 0;      ///< real time since start
    uint64_t frame = 0;       ///< frames begun since start
    int targetFrameRate = 60; ///< frame rate the window loop aims for (≤ 0: as fast as it can)

    /// Starts a frame with a raw delta (seconds) and the measured real delta.
    void Advance(float rawDelta, float realElapsed) {
        float clamped = rawDelta < maxDelta ? rawDelta : maxDelta;
        if (clamped < 0) clamped = 0;
        delta = clamped * timeScale;
        realDelta = realElapsed;
        time += delta;
        realTime += realElapsed;
        ++frame;
    }
};

/// Static reads and writes of the running App's clock.
namespace Time {
float Delta();
float RealDelta();
float Scale();
/// Negative scales count as 0; a scale that is not finite is an argument error and changes nothing.
void SetScale(float scale);
double Since();
double RealSince();
uint64_t Frame();
int TargetFrameRate();
void SetTargetFrameRate(int fps);
}  // namespace Time

}  // namespace Engine
