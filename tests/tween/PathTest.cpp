// Catmull-Rom paths: sampling passes through every point, distance lookup, and path tweens that
// travel at constant speed and end on the last point.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Error.h"
#include "engine/tween/Path.h"
#include "tests/tween/TweenFixture.h"

namespace Engine::TweenTesting {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(CatmullRomPathSampling, PassesThroughEveryPointWithTenSamplesPerSegment) {
    const std::vector<Vec3> points = {{0, 0, 0}, {4, 2, 0}, {8, 0, 1}, {9, -3, 2}};
    CatmullRomPath path;
    path.Build(points);
    ASSERT_EQ(path.Samples().size(), 3u * 10 + 1);
    for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(path.Samples()[i * 10], points[i]) << "point " << i;
    ExpectNear(path.PointAt(0), points.front());
    ExpectNear(path.PointAt(1), points.back());
}

TEST(CatmullRomPathSampling, BendsSmoothlyAndTwoPointsMakeAStraightLine) {
    CatmullRomPath bent;
    bent.Build(std::vector<Vec3>{{0, 0, 0}, {5, 5, 0}, {10, 0, 0}});
    // The curve through a peak rises above the straight chords next to the peak.
    EXPECT_GT(bent.Samples()[5].y, 2.5f);
    EXPECT_GT(bent.Length(), 2 * Distance({0, 0, 0}, {5, 5, 0}) - 1e-3f);

    CatmullRomPath straight;
    straight.Build(std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}});
    for (const Vec3& s : straight.Samples()) EXPECT_NEAR(s.y, 0, 1e-6f);
    EXPECT_NEAR(straight.Length(), 10, 1e-4f);
    ExpectNear(straight.PointAtDistance(2.5f), {2.5f, 0, 0});
    // Past the end it carries on along the last segment (an overshooting easing leaves the path).
    ExpectNear(straight.PointAtDistance(11), {11, 0, 0});
}

TEST(CatmullRomPathSampling, OnePointIsAPlaceAndNoPointIsTheOrigin) {
    CatmullRomPath one;
    one.Build(std::vector<Vec3>{{1, 2, 3}});
    EXPECT_EQ(one.Length(), 0);
    EXPECT_EQ(one.PointAt(0.7f), Vec3(1, 2, 3));
    CatmullRomPath none;
    none.Build({});
    EXPECT_EQ(none.PointAt(0.5f), Vec3());
}

class PathTween : public TweenFixture {};

TEST_F(PathTween, TravelsAtConstantSpeedThroughItsPointsAndEndsOnTheLast) {
    Object& icon = Make("Icon", {0, 0, 0});
    const std::vector<Vec3> points = {{0, 0, 0}, {3, 4, 0}, {6, 0, 0}};
    CatmullRomPath reference;
    reference.Build(points);
    bool done = false;
    Tween::Path(icon.GetTransform(), points, 1.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });

    std::vector<float> steps;
    Vec3 last = icon.GetTransform().Position();
    for (int frame = 1; frame <= 16; ++frame) {
        Run(1);
        Vec3 now = icon.GetTransform().Position();
        ExpectNear(now, reference.PointAt(frame * kDt));
        steps.push_back(Distance(last, now));
        last = now;
    }
    // Constant speed: every frame covers the same length along the sampled curve (chords are a hair shorter).
    for (float s : steps) EXPECT_NEAR(s, reference.Length() / 16, reference.Length() * 0.05f);
    // Half the length of a symmetric path is its middle point.
    EXPECT_TRUE(done);
    ExpectNear(icon.GetTransform().Position(), points.back(), 1e-6f);
    ExpectNear(reference.PointAt(0.5f), points[1], 1e-4f);
}

TEST_F(PathTween, StartsFromTheTargetWhenItIsNotOnTheFirstPoint) {
    Object& icon = Make("Icon", {-2, 0, 0});
    Tween::Path(icon.GetTransform(), std::vector<Vec3>{{0, 0, 0}, {2, 0, 0}}, 1.0f).SetEase(Ease::Linear);
    Run(4);
    // A straight path of length 4 from x = −2: a quarter of the way is x = −1.
    ExpectNear(icon.GetTransform().Position(), {-1, 0, 0});
}

TEST_F(PathTween, NeedsAPoint) {
    Object& icon = Make("Icon");
    EXPECT_THROW(Tween::Path(icon.GetTransform(), std::vector<Vec3>{}, 1.0f), Error);
}

}  // namespace
}  // namespace Engine::TweenTesting
