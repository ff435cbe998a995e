// Easing equations at their key points, easing names, and designer curve evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Error.h"
#include "engine/tween/Curve.h"
#include "engine/tween/Ease.h"

namespace Engine {
namespace {

struct EaseCase {
    Ease ease;
    float quarter, half;
};

class EaseValues : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseValues, StartAtZeroPassTheirKeyPointsAndEndAtOne) {
    const EaseCase& c = GetParam();
    EXPECT_EQ(Evaluate(c.ease, 0), 0.0f);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.quarter, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_EQ(Evaluate(c.ease, 1), 1.0f);
    // Time outside 0..1 is clamped, never extrapolated.
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0.0f);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1.0f);
}

// Back values follow from the overshoot 1.70158 (and 1.70158 × 1.525 for in-out).
INSTANTIATE_TEST_SUITE_P(EveryEase, EaseValues,
                         ::testing::Values(EaseCase{Ease::Linear, 0.25f, 0.5f}, EaseCase{Ease::InQuad, 0.0625f, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.4375f, 0.75f},
                                           EaseCase{Ease::InOutQuad, 0.125f, 0.5f},
                                           EaseCase{Ease::InCubic, 0.015625f, 0.125f},
                                           EaseCase{Ease::OutCubic, 0.578125f, 0.875f},
                                           EaseCase{Ease::InOutCubic, 0.0625f, 0.5f},
                                           EaseCase{Ease::InBack, -0.0641365f, -0.0876975f},
                                           EaseCase{Ease::OutBack, 0.8174097f, 1.0876975f},
                                           EaseCase{Ease::InOutBack, -0.0996818f, 0.5f}),
                         [](const auto& info) { return std::string(EaseName(info.param.ease)); });

TEST(EaseNames, EveryEaseRoundTripsThroughItsNameAndUnknownNamesAreRejected) {
    for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) {
        auto e = static_cast<Ease>(i);
        EXPECT_EQ(EaseFromName(EaseName(e)), e) << EaseName(e);
    }
    EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
    EXPECT_FALSE(EaseFromName("outback").has_value());
    EXPECT_FALSE(EaseFromName("").has_value());
}

TEST(EaseDefault, IsOutQuad) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

struct CurveCase {
    const char* name;
    std::vector<Keyframe> keys;
    float time, expected;
};

class CurveValues : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveValues, EvaluateByHermiteBetweenKeys) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(Curve(c.keys).Evaluate(c.time), c.expected, 1e-5f);
}

constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Shapes, CurveValues,
    ::testing::Values(
        // Slope-1 tangents on a unit rise give a straight line.
        CurveCase{"LinearMiddle", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.5f, 0.5f},
        CurveCase{"LinearQuarter", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.25f, 0.25f},
        // Flat tangents: smoothstep, 3s² − 2s³.
        CurveCase{"FlatQuarter", {{0, 0, 0, 0}, {1, 1, 0, 0}}, 0.25f, 0.15625f},
        // Tangents scale with the key span: over 2 s a slope of 0.5 is still straight.
        CurveCase{"WideSpan", {{0, 0, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}}, 0.5f, 0.25f},
        // Middle key picks the right span; value at a key is the key's value.
        CurveCase{"AtMiddleKey", {{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}}, 0.5f, 2.0f},
        CurveCase{"SecondSpan", {{0, 0, 0, 0}, {0.5f, 2, 0, 0}, {1, 1, 0, 0}}, 0.75f, 1.5f},
        // Outside the keys the end values hold.
        CurveCase{"BeforeFirst", {{0.2f, 3, 1, 1}, {1, 5, 1, 1}}, -1.0f, 3.0f},
        CurveCase{"AfterLast", {{0.2f, 3, 1, 1}, {1, 5, 1, 1}}, 4.0f, 5.0f},
        // An infinite tangent holds the value until the next key.
        CurveCase{"Step", {{0, 1, 0, kInf}, {1, 4, 0, 0}}, 0.9f, 1.0f},
        CurveCase{"OneKey", {{0.5f, 7, 0, 0}}, 0.0f, 7.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurveEvaluation, EmptyCurveIsZeroAndNormalisedTimeStretchesToTheLastKey) {
    EXPECT_EQ(Curve().Evaluate(0.3f), 0.0f);
    Curve c({{0, 0, 1, 1}, {2, 2, 1, 1}});
    EXPECT_NEAR(c.EvaluateNormalized(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(c.EvaluateNormalized(1.0f), 2.0f, 1e-6f);
}

TEST(CurveEvaluation, KeysOutOfOrderOrNotNumbersAreArgumentErrorsNamingTheKey) {
    try {
        Curve({{0, 0, 0, 0}, {1, 1, 0, 0}, {0.5f, 1, 0, 0}});
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::Argument);
        EXPECT_NE(std::string(e.what()).find("keyframe 2"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Curve({{0, 0, 0, 0}, {0, 1, 0, 0}}), Error);
    EXPECT_THROW(Curve({{0, std::nanf(""), 0, 0}}), Error);
}

}  // namespace
}  // namespace Engine
