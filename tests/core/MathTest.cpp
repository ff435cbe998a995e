// Rotation conventions: left-handed turns, Euler order z-x-y read back in [0, 360), LookRotation.
#include <gtest/gtest.h>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"

using namespace Engine;

namespace {

// Turns known vectors with quaternions and matrices and compares the result component by
// component, within a tolerance because the maths is done in floats. The tests fix the sign of a
// turn, the order of Euler angles, the range they are read back in and the handling of degenerate
// directions. Code that builds rotations by hand depends on the same rules.
void ExpectVec(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, PositiveTurnAboutUpTakesForwardToRight) {
    ExpectVec(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
    ExpectVec(Quat::Euler(90, 0, 0) * Vec3::Forward(), Vec3::Down());
    ExpectVec(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

TEST(MathTest, EulerAppliesZThenXThenY) {
    Quat q = Quat::Euler(30, 40, 50);
    // The rightmost factor acts on the vector first: 50 about forward, then 30 about right, then
    // 40 about up.
    Quat manual = Quat::AngleAxis(40, Vec3::Up()) * Quat::AngleAxis(30, Vec3::Right()) * Quat::AngleAxis(50, Vec3::Forward());
    ExpectVec(q * Vec3{1, 2, 3}, manual * Vec3{1, 2, 3});
}

struct EulerCase {
    Vec3 in, out;
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackInZeroTo360) {
    ExpectVec(Quat::Euler(GetParam().in).EulerAngles(), GetParam().out, 2e-3f);
}

// Negative angles come back with 360 added, so -10 reads as 350, and 370 wraps to 10. The 89 case
// sits just short of a 90 degree pitch, where the y and z turns would share an axis.
INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{10, 20, 30}, {10, 20, 30}}, EulerCase{{-10, -20, -30}, {350, 340, 330}},
                                           EulerCase{{0, 370, 0}, {0, 10, 0}}, EulerCase{{45, 180, 0}, {45, 180, 0}},
                                           EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{89, 0, 0}, {89, 0, 0}}));

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
    Quat q = Quat::LookRotation({1, 0, 1});
    ExpectVec(q * Vec3::Forward(), Vec3{1, 0, 1}.Normalized());
    ExpectVec(q * Vec3::Up(), Vec3::Up());
    EXPECT_NEAR(q.EulerAngles().y, 45, 1e-3);
    // A zero vector has no direction, so forward stays where it was. Straight up, below, is
    // parallel to the up axis and must still give a usable rotation.
    ExpectVec(Quat::LookRotation({0, 0, 0}) * Vec3::Forward(), Vec3::Forward());
    ExpectVec(Quat::LookRotation({0, 1, 0}) * Vec3::Forward(), Vec3::Up());
}

TEST(MathTest, LerpIsClampedAndTakesTheShortArc) {
    Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
    // From 10 to 350 the short way is 20 degrees through 0, so the middle is 0; the long way would
    // give 180.
    EXPECT_NEAR(Lerp(a, b, 0.5f).EulerAngles().y, 0, 1e-3);
    EXPECT_NEAR(Angle(Lerp(a, b, 2.0f), b), 0, 1e-2);
}

TEST(MathTest, TrsComposesTranslationRotationScale) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) grows to (0, 0, 2), turns to
    // (2, 0, 0) and moves to (3, 2, 3).
    ExpectVec(m.MultiplyPoint3x4({0, 0, 1}), {3, 2, 3});
    ExpectVec(m.Inverse().MultiplyPoint3x4({3, 2, 3}), {0, 0, 1});
}

}  // namespace
