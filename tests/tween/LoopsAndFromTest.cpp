// Looping tweens (restart, yoyo, endless) and tweens given their start value, with the bad uses
// of both.
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "tests/tween/TweenFixture.h"

namespace Engine::TweenTesting {
namespace {

// Drives tweens frame by frame through the fixture's Run and reads the target back to check loops
// and given start values. At 1/16 s a frame a one-second loop is 16 frames, so the frame counts in
// the tests turn directly into loop fractions. A tween is configured first and frames are run
// afterwards, since loops and start values are refused once it has begun. Callback counters show
// that a tween ended, and that it did so once.
class LoopsAndFrom : public TweenFixture {
protected:
    float Y(Object& o) const { return o.GetTransform().LocalPosition().y; }
};

struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    Ease ease;
    std::vector<std::pair<int, float>> frameToY;  // after this many frames of 1/16 s, y is this
    float endY;                                   // where it rests once every loop has played
};

// TweenFixture is already a gtest Test, so WithParamInterface adds just the parameter;
// TestWithParam would bring in a second Test base.
class LoopShapes : public LoopsAndFrom, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopShapes, EachLoopPlaysTheEasedPathForwardsOrBackAndTheEndCallsBackOnce) {
    const LoopCase& c = GetParam();
    Object& box = Make("Box");
    int done = 0;
    Tween::MoveLocalY(box.GetTransform(), 1.0f, 1.0f).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([&] { ++done; });
    int frame = 0;
    for (auto [at, y] : c.frameToY) {
        // The table holds absolute frame counts, so only the difference is run: 8 then 20 means 8
        // frames and 12 more.
        Run(at - frame);
        frame = at;
        EXPECT_NEAR(Y(box), y, 1e-5f) << "after " << at << " frames";
        EXPECT_EQ(done, 0);
    }
    Run(c.loops * 16 - frame);
    EXPECT_NEAR(Y(box), c.endY, 1e-6f);
    EXPECT_EQ(done, 1);
    Run(16);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// Frame 20 is 1.25 loops: Restart gives 0.25, while Yoyo is a quarter of the way back, at time
// 0.75, where OutQuad gives 1 - 0.25² = 0.9375. Two yoyo loops rest at the start (0), three at the
// end (1).
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoopShapes,
    ::testing::Values(LoopCase{"RestartJumpsBackToTheStart", 3, LoopType::Restart, Ease::Linear, {{8, 0.5f}, {20, 0.25f}, {40, 0.5f}}, 1},
                      LoopCase{"YoyoRetracesTheEasing", 2, LoopType::Yoyo, Ease::OutQuad,
                               {{8, 0.75f}, {12, 0.9375f}, {20, 0.9375f}, {24, 0.75f}}, 0},
                      LoopCase{"OddYoyoEndsAtTheEnd", 3, LoopType::Yoyo, Ease::Linear, {{20, 0.75f}, {36, 0.25f}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopsAndFrom, EndlessLoopPlaysUntilKilledAndCompleteEndsItAtTheEnd) {
    Object& box = Make("Box");
    int done = 0;
    Tween t = Tween::MoveLocalY(box.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
        ++done;
    });
    EXPECT_TRUE(std::isinf(t.TotalDuration()));
    Run(16 * 41 + 4);  // 41 and a quarter loops: on the way back
    EXPECT_NEAR(Y(box), 0.75f, 1e-4f);
    EXPECT_TRUE(t.IsActive());
    // The tween is on its way back here, yet Complete puts y on the end value 1, not on the start.
    t.Complete();
    EXPECT_EQ(Y(box), 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(LoopsAndFrom, EndlessLoopInsideASequencePlaysAndNothingCanFollowIt) {
    Object& box = Make("Box");
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveLocalY(box.GetTransform(), 2.0f, 0.5f).SetEase(Ease::Linear))
                     .Append(Tween::MoveLocalZ(box.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1));
    Tween late = Tween::MoveLocalY(box.GetTransform(), 0.0f, 1.0f);
    EXPECT_THROW(s.Append(late), Error);
    // The refused tween still exists on its own and would pull y towards 0 during the run below.
    late.Kill();
    EXPECT_THROW(s.AppendCallback([] {}), Error);
    // 8 frames for the first move, three whole loops of 16, then a quarter loop, so z is 0.25.
    Run(8 + 16 * 3 + 4);
    EXPECT_EQ(Y(box), 2.0f);
    EXPECT_NEAR(box.GetTransform().LocalPosition().z, 0.25f, 1e-5f);
    EXPECT_TRUE(s.IsActive());
    s.Kill();
}

TEST_F(LoopsAndFrom, AGivenStartValueIsPutOnTheTargetWhenTheTweenBegins) {
    Object& box = Make("Box", {9, 9, 9});
    Tween::MoveLocal(box.GetTransform(), {0, 0, 0}, 1.0f).SetFrom(Vec3{4, 0, 0}).SetDelay(0.5f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_EQ(box.GetTransform().LocalPosition(), (Vec3{9, 9, 9})) << "the delay leaves the target alone";
    // 16 frames in total, 8 of delay and 8 of movement: half way from 4 to 0.
    Run(12);
    EXPECT_NEAR(box.GetTransform().LocalPosition().x, 2, 1e-5f);
    EXPECT_NEAR(box.GetTransform().LocalPosition().y, 0, 1e-5f);

    Object& turner = Make("Turner");
    turner.GetTransform().SetLocalRotation(Quat::Euler(0, 180, 0));
    // From the object's own 180 degrees it would be at 135 half way; from the given 0 it is at 45.
    Tween::RotateLocal(turner.GetTransform(), {0, 90, 0}, 1.0f).SetFrom(Vec3{0, 0, 0}).SetEase(Ease::Linear);
    Run(8);
    EXPECT_NEAR(turner.GetTransform().LocalEulerAngles().y, 45, 1e-3f);

    auto& fader = Make("Fader").AddComponent<Fader>();
    // alpha is already at the end value 1, so only the given start makes it move; 20 frames are
    // 1.25 loops, hence 0.25.
    Tween::To<float>([&] { return fader.alpha; }, [&](float a) { fader.alpha = a; }, 1.0f, 1.0f)
        .SetFrom(0.0f)
        .SetEase(Ease::Linear)
        .SetLoops(2);
    Run(20);
    EXPECT_NEAR(fader.alpha, 0.25f, 1e-5f) << "each loop restarts from the given start";
}

TEST_F(LoopsAndFrom, BadLoopsAndStartValuesAreArgumentErrors) {
    Object& box = Make("Box");
    Transform& t = box.GetTransform();
    // True only for an Error of kind Argument; a call that returns normally or fails with another
    // kind gives false.
    auto argumentError = [](auto&& call) {
        try {
            call();
        } catch (const Error& e) {
            return e.Kind() == ErrorKind::Argument;
        }
        return false;
    };
    EXPECT_TRUE(argumentError([&] { Tween::MoveY(t, 1, 1).SetLoops(0); }));
    EXPECT_TRUE(argumentError([&] { Tween::MoveY(t, 1, 1).SetLoops(-2); }));
    EXPECT_TRUE(argumentError([&] { Tween::MoveY(t, 1, 0).SetLoops(-1); })) << "an endless loop of no time";
    EXPECT_TRUE(argumentError([&] { Tween(Sequence::Create()).SetLoops(2); }));
    EXPECT_TRUE(argumentError([&] { Tween::Move(t, {}, 1).SetFrom(1.0f); })) << "a position takes a Vec3";
    EXPECT_TRUE(argumentError([&] { Tween::MoveY(t, 1, 1).SetFrom(Vec3{}); })) << "one axis takes a float";
    Tween begun = Tween::MoveLocalZ(t, 1, 1);
    Tween nested = Tween::MoveLocalY(t, 1, 1);
    // Nesting alone locks nested's loops, before a frame has run; begun is locked by its first
    // frame.
    Sequence::Create().Append(nested);
    EXPECT_TRUE(argumentError([&] { nested.SetLoops(2); }));
    Run(1);
    EXPECT_TRUE(argumentError([&] { begun.SetLoops(2); }));
    EXPECT_TRUE(argumentError([&] { begun.SetFrom(0.0f); }));
}

}  // namespace
}  // namespace Engine::TweenTesting
