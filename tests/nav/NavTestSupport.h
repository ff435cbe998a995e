// Shared fixture of the navigation tests: a headless App with the navigation service and a log
// capture, plus small helpers over paths.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavSampleLevels.h"
#include "engine/nav/NavSurface.h"
#include "engine/nav/NavWorld.h"

namespace Engine::NavTests {

inline constexpr float kDt = 1.0f / 60.0f;

class NavFixture : public ::testing::Test {
protected:
    NavFixture() { app.Logs().Attach(&logs); }
    ~NavFixture() override { app.Logs().Detach(&logs); }

    /// Runs whole frames for `seconds` of game time.
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) app.Step(kDt, kDt);
    }
    /// Runs frames until `done` holds or `seconds` pass; true when it held.
    template <class F>
    bool RunUntil(F&& done, float seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kDt)); i < n; ++i) {
            if (done()) return true;
            app.Step(kDt, kDt);
        }
        return done();
    }

    App app;
    CaptureLogSink logs;
    NavWorld& nav = app.GetService<NavWorld>();
};

/// Length along the corners.
inline float PathLength(const NavPath& path) {
    float total = 0;
    for (size_t i = 1; i < path.corners.size(); ++i) total += Distance(path.corners[i - 1], path.corners[i]);
    return total;
}

/// Horizontal distance.
inline float FlatDistance(Vec3 a, Vec3 b) { return (a - b).Flat().Length(); }

}  // namespace Engine::NavTests
