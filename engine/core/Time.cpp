// Static access to the running App's clock.
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine::Time {

namespace {
FrameClock& Clock() {
    static FrameClock idle;
    App* app = App::Current();
    return app ? app->Clock() : idle;
}
}  // namespace

float Delta() { return Clock().delta; }
float RealDelta() { return Clock().realDelta; }
float Scale() { return Clock().timeScale; }
void SetScale(float scale) {
    // A scale that is not a number would make every scaled delta, wait and tween NaN at once.
    if (!std::isfinite(scale)) throw Error(ErrorKind::Argument, Format("The time scale must be a finite number, got {0}: the scale stays {1}", scale, Clock().timeScale));
    Clock().timeScale = scale < 0 ? 0 : scale;
}
double Since() { return Clock().time; }
double RealSince() { return Clock().realTime; }
uint64_t Frame() { return Clock().frame; }
int TargetFrameRate() { return Clock().targetFrameRate; }
void SetTargetFrameRate(int fps) { Clock().targetFrameRate = fps; }

}  // namespace Engine::Time
