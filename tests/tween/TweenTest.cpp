// Single tweens: values over time, target keys and kills, completion, time modes, destroyed and
// inactive targets, shortest-way rotations, handles, errors in user code and bad arguments.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Error.h"
#include "engine/core/Time.h"
#include "tests/support/TeardownProbe.h"
#include "tests/tween/TweenFixture.h"

namespace Engine::TweenTesting {
namespace {

using Events = std::vector<std::string>;

// The subclass adds nothing and only gives the suite its own name. Run counts frames, and the
// asserted values work only if one frame is 1/16 s of unscaled time, so Run(4) is 0.25 s and
// Run(16) a full second. Changing that step would invalidate nearly all the numbers below.
class TweenBasics : public TweenFixture {};

TEST_F(TweenBasics, MovesFromWhereTheTargetIsWhenItBeginsToTheEnd) {
    Object& box = Make("Box", {0, 5, 0});
    // The tween is given no start value, so it must read 5 from the transform. After 4 frames a
    // linear tween is at 5 + (1 - 5) * 0.25 = 4.
    Tween::MoveY(box.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_NEAR(box.GetTransform().Position().y, 4.0f, 1e-5f);
    // Frame 16 completes the second. The end is compared exactly, so the last update has to write
    // the given value itself and not one with rounding left in it.
    Run(12);
    EXPECT_EQ(box.GetTransform().Position().y, 1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenBasics, UsesTheLibraryDefaultEasingWhenNoneIsSet) {
    Object& box = Make("Box");
    Tween::Move(box.GetTransform(), {8, 0, 0}, 1.0f);
    Run(8);
    // The expected value goes through Evaluate and kDefaultEase, so the test still holds if
    // another default curve is chosen.
    EXPECT_NEAR(box.GetTransform().Position().x, 8 * Evaluate(kDefaultEase, 0.5f), 1e-4f);

    // This changes the default for tweens created from here on. The second one is linear without a
    // SetEase call: 8 * 0.5 = 4 at frame 8.
    tweens.SetDefaultEase(Ease::Linear);
    Object& other = Make("Other");
    Tween::Move(other.GetTransform(), {8, 0, 0}, 1.0f);
    Run(8);
    EXPECT_NEAR(other.GetTransform().Position().x, 4, 1e-4f);
}

TEST_F(TweenBasics, SingleAxisTweensLeaveTheOtherAxesToOthers) {
    Object& flask = Make("Flask", {1, 10, 2});
    Tween::MoveY(flask.GetTransform(), 0.0f, 1.0f).SetEase(Ease::Linear);
    Object& barrel = Make("Barrel");
    barrel.GetTransform().SetLocalPosition({3, 4, 5});
    Tween::MoveLocalZ(barrel.GetTransform(), 1.0f, 0.5f).SetEase(Ease::Linear);
    Object& cap = Make("Cap");
    cap.GetTransform().SetLocalPosition({3, 4, 5});
    Tween::MoveLocalY(cap.GetTransform(), 0.0f, 0.5f).SetEase(Ease::Linear);
    for (int i = 0; i < 8; ++i) {
        Run(1);
        // Something else moves x after each frame. Eight steps of 0.5 take it from 1 to 5, while a
        // tween that wrote back the whole starting position would reset x each frame and leave it
        // at 1.5.
        flask.GetTransform().SetPosition(flask.GetTransform().Position() + Vec3{0.5f, 0, 0});
    }
    EXPECT_NEAR(flask.GetTransform().Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(flask.GetTransform().Position().y, 5.0f, 1e-5f);
    // The two local tweens last 0.5 s and so end in frame 8, which allows exact comparison. The
    // untouched axes must come through unchanged as well.
    EXPECT_EQ(barrel.GetTransform().LocalPosition(), Vec3(3, 4, 1));
    EXPECT_EQ(cap.GetTransform().LocalPosition(), Vec3(3, 0, 5));
}

TEST_F(TweenBasics, LocalTweensWorkInTheParentsSpace) {
    Object& parent = Make("Parent", {10, 0, 0});
    Object& child = app.CreateObject("Child", &parent);
    // The end value is relative to the parent. With the parent at x = 10 and neither turned nor
    // scaled, local (0, 2, 0) must come out as world (10, 2, 0).
    Tween::MoveLocal(child.GetTransform(), {0, 2, 0}, 0.5f);
    Tween::ScaleLocal(child.GetTransform(), {2, 2, 2}, 0.5f);
    Run(8);
    EXPECT_EQ(child.GetTransform().LocalPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(child.GetTransform().Position(), Vec3(10, 2, 0));
    EXPECT_EQ(child.GetTransform().LocalScale(), Vec3(2, 2, 2));
}

TEST_F(TweenBasics, DelayWaitsAndTheStartValueIsTakenWhenTheDelayEnds) {
    Object& unit = Make("Unit", {0, 0, 0});
    Tween::MoveY(unit.GetTransform(), -2.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_EQ(unit.GetTransform().Position().y, 0.0f);
    unit.GetTransform().SetPosition({0, 2, 0});  // moved while the tween waits
    // These frames use up the rest of the 0.5 s delay, 8 frames in all, and y must still be
    // exactly where the outside move put it.
    Run(4);
    EXPECT_EQ(unit.GetTransform().Position().y, 2.0f);
    // Half of the way from 2 to -2 is 0. A start value taken at creation, when y was 0, would give
    // -1 here instead.
    Run(8);
    EXPECT_NEAR(unit.GetTransform().Position().y, 0.0f, 1e-5f);
    Run(8);
    EXPECT_EQ(unit.GetTransform().Position().y, -2.0f);
}

TEST_F(TweenBasics, DesignerCurveShapesProgressAndMayOvershoot) {
    Object& flask = Make("Flask", {0, 10, 0});
    // Rises to 1.5 of the way at the middle and settles at 1: stretched over a 1-second fall.
    Curve fall({{0, 0, 0, 0}, {1, 1.5f, 0, 0}, {2, 1, 0, 0}});
    bool exploded = false;
    Tween::MoveY(flask.GetTransform(), 0.0f, 1.0f).SetEase(fall).OnComplete([&] { exploded = true; });
    // At the middle the curve gives 1.5, so y is 10 + (0 - 10) * 1.5 = -5. Progress must therefore
    // not be clamped to 1, and passing the end value must not count as completion: that depends on
    // time alone.
    Run(8);
    EXPECT_NEAR(flask.GetTransform().Position().y, -5.0f, 1e-4f);
    EXPECT_FALSE(exploded);
    Run(8);
    EXPECT_NEAR(flask.GetTransform().Position().y, 0.0f, 1e-5f);
    EXPECT_TRUE(exploded);
}

TEST_F(TweenBasics, ValueTweensDriveFloatsAndVectorsThroughGetterAndSetter) {
    float volume = 0;
    Vec2 anchored{100, 50};
    Rgba colour = Rgba::Black();
    // The lambdas hold references to locals of the test, which works because the tweens finish in
    // frame 8, before those locals go out of scope.
    Tween::To([&] { return volume; }, [&](float v) { volume = v; }, 1.0f, 0.5f).SetEase(Ease::Linear);
    Tween::To([&] { return anchored; }, [&](Vec2 v) { anchored = v; }, Vec2{0, 50}, 0.5f).SetEase(Ease::Linear);
    Tween::To([&] { return colour; }, [&](Rgba c) { colour = c; }, Rgba::White(), 0.5f).SetEase(Ease::Linear);
    Run(4);
    EXPECT_NEAR(volume, 0.5f, 1e-6f);
    EXPECT_NEAR(anchored.x, 50, 1e-4f);
    // Start and end agree in this component, and likewise in the alpha below, so interpolation
    // must return the value exactly and not merely close to it.
    EXPECT_EQ(anchored.y, 50);
    EXPECT_NEAR(colour.g, 0.5f, 1e-6f);
    EXPECT_EQ(colour.a, 1);
    Run(4);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(anchored, Vec2(0, 50));
    EXPECT_EQ(colour, Rgba::White());
}

TEST_F(TweenBasics, ZeroDurationEndsOnTheFirstUpdate) {
    Object& box = Make("Box");
    int completed = 0;
    Tween::Move(box.GetTransform(), {1, 2, 3}, 0).OnComplete([&] { ++completed; });
    // Creating the tween must not complete it on the spot, even at zero duration. OnComplete is
    // attached after creation, so an immediate finish would come too early for the callback.
    EXPECT_EQ(completed, 0);
    Run(1);
    EXPECT_EQ(box.GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(completed, 1);
}

// ---------------------------------------------------------------- rotations

struct TurnCase {
    // Used as the suffix of the generated test name, so it must be unique within the suite and
    // made of characters GoogleTest accepts there.
    const char* name;
    float fromY, toY;
    float quarterY;  ///< the heading a quarter of the way (linear easing)
};

class ShortestTurn : public TweenFixture, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(ShortestTurn, EulerRotationTakesTheShortestWay) {
    const TurnCase& c = GetParam();
    Object& parent = Make("Parent");
    // The parent's 30° turn separates local from world headings. A local tween that mixed up the
    // two spaces would be off by that angle.
    parent.GetTransform().SetRotation(Quat::Euler(0, 30, 0));
    Object& local = app.CreateObject("Local", &parent);
    Object& world = Make("World");
    local.GetTransform().SetLocalEulerAngles({0, c.fromY, 0});
    world.GetTransform().SetEulerAngles({0, c.fromY, 0});
    Tween::RotateLocal(local.GetTransform(), {0, c.toY, 0}, 1.0f).SetEase(Ease::Linear);
    Tween::Rotate(world.GetTransform(), {0, c.toY, 0}, 1.0f).SetEase(Ease::Linear);
    Run(4);
    // Comparing through DeltaAngle makes headings such as -5 and 355 equal, so the test does not
    // depend on which form the transform reports.
    EXPECT_NEAR(DeltaAngle(local.GetTransform().LocalEulerAngles().y, c.quarterY), 0, 1e-2f);
    EXPECT_NEAR(DeltaAngle(world.GetTransform().EulerAngles().y, c.quarterY), 0, 1e-2f);
    Run(12);
    EXPECT_NEAR(DeltaAngle(local.GetTransform().LocalEulerAngles().y, c.toY), 0, 1e-3f);
    EXPECT_NEAR(DeltaAngle(world.GetTransform().EulerAngles().y, c.toY), 0, 1e-3f);
}

// The quarter values follow from the signed shortest turn: 350 to 10 is +20, a quarter is 5,
// giving 355. From 0 to 270 the turn is -90, a quarter is -22.5, giving 337.5, where the long way
// would show 67.5.
INSTANTIATE_TEST_SUITE_P(Headings, ShortestTurn,
                         ::testing::Values(TurnCase{"AcrossZeroUp", 350, 10, 355},     // +20°, not −340°
                                           TurnCase{"AcrossZeroDown", 10, 350, 5},     // −20°
                                           TurnCase{"ThreeQuarterTurn", 0, 270, 337.5f},  // −90°
                                           TurnCase{"Plain", 0, 90, 22.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenBasics, RotationOnSeveralAxesEndsOnTheGivenOrientation) {
    Object& gate = Make("Gate");
    gate.GetTransform().SetLocalEulerAngles({10, 20, 30});
    // OutBack runs past the end before it settles, so this also checks that the overshoot leaves
    // nothing behind in the final rotation.
    Tween::RotateLocal(gate.GetTransform(), {80, 200, -40}, 0.5f).SetEase(Ease::OutBack);
    Run(8);
    // Orientations are compared by the angle between them, because different Euler triples can
    // describe the same rotation.
    EXPECT_NEAR(Angle(gate.GetTransform().LocalRotation(), Quat::Euler(80, 200, -40)), 0, 1e-2f);
}

// ---------------------------------------------------------------- kills and target keys

enum class KillWay { Handle, Target, Id };
const char* KillWayName(KillWay w) {
    switch (w) {
        case KillWay::Handle: return "ByHandle";
        case KillWay::Target: return "ByTarget";
        case KillWay::Id: return "ById";
    }
    // Reached only for a value outside the enumerators. With no default label in the switch,
    // compilers can still warn when a new enumerator is not handled.
    return "?";
}

class KillSkipsCallbacks : public TweenFixture, public ::testing::WithParamInterface<KillWay> {};

TEST_P(KillSkipsCallbacks, KilledTweenStopsWhereItIsAndNeverCallsBack) {
    Object& box = Make("Box");
    int completed = 0;
    // The id is set for every parameter, though only the Id case uses it, so all three ways act on
    // an identical tween.
    Tween t = Tween::Move(box.GetTransform(), {16, 0, 0}, 1.0f).SetEase(Ease::Linear).SetId("move").OnComplete([&] {
        ++completed;
    });
    Run(8);
    switch (GetParam()) {
        case KillWay::Handle: t.Kill(); break;
        // Kill on the manager returns how many tweens it stopped, which here must be exactly one.
        case KillWay::Target: EXPECT_EQ(tweens.Kill(box.GetTransform()), 1); break;
        case KillWay::Id: EXPECT_EQ(tweens.Kill("move"), 1); break;
    }
    EXPECT_FALSE(t.IsActive());
    // Another full second passes the tween's natural end. If it were still alive, x would reach 16
    // and the callback would be counted; instead x stays at 16 * 0.5 = 8.
    Run(16);
    EXPECT_NEAR(box.GetTransform().Position().x, 8, 1e-4f);
    EXPECT_EQ(completed, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, KillSkipsCallbacks, ::testing::Values(KillWay::Handle, KillWay::Target, KillWay::Id),
                         [](const auto& info) { return std::string(KillWayName(info.param)); });

TEST_F(TweenBasics, KillByIdStopsOnlyTweensWithThatId) {
    float scale = 1, other = 1;
    Tween::To([&] { return scale; }, [&](float v) { scale = v; }, 2.0f, 0.5f).SetId("TimeScaleTween").SetUpdate(true);
    Tween::To([&] { return other; }, [&](float v) { other = v; }, 2.0f, 0.5f).SetId("Other");
    Run(2);
    EXPECT_EQ(tweens.Kill("TimeScaleTween"), 1);
    EXPECT_EQ(tweens.Kill(""), 0);
    // Read after the kill, so the exact comparison below catches a single further write. The other
    // tween needs 8 frames and gets 10, so it must reach its end.
    const float held = scale;
    Run(8);
    EXPECT_EQ(scale, held);
    EXPECT_EQ(other, 2.0f);
}

TEST_F(TweenBasics, TwoComponentsOfOneObjectAreSeparateTargets) {
    Object& panel = Make("Panel");
    auto& fader = panel.AddComponent<Fader>();
    Tween move = Tween::MoveY(panel.GetTransform(), 4.0f, 0.5f);
    // A value tween is built from two lambdas and names no component. SetTarget is what makes it
    // findable and killable through the fader.
    Tween fade = Tween::To([&] { return fader.alpha; }, [&](float a) { fader.alpha = a; }, 0.0f, 0.5f).SetTarget(fader);
    EXPECT_TRUE(tweens.IsTweening(panel.GetTransform().Handle()));
    EXPECT_TRUE(tweens.IsTweening(fader.Handle()));
    EXPECT_FALSE(tweens.IsTweening(panel.Handle()));  // the object itself is a third key

    Run(2);
    EXPECT_EQ(tweens.Kill(fader), 1);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_TRUE(move.IsActive());
    // The move has had 10 frames by now and needs 8, so it is done. The fade got only 2, which is
    // why alpha must lie strictly between its ends.
    Run(8);
    EXPECT_EQ(panel.GetTransform().Position().y, 4.0f);
    EXPECT_GT(fader.alpha, 0.0f);
    EXPECT_LT(fader.alpha, 1.0f);
}

TEST_F(TweenBasics, KillThenRestartContinuesFromTheCurrentValue) {
    Object& obstacle = Make("Obstacle");
    Tween::MoveLocal(obstacle.GetTransform(), {4, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Run(8);
    // A plain kill leaves x at 2 instead of jumping to 4. Without it, the first tween would keep
    // writing x alongside the new one.
    tweens.Kill(obstacle.GetTransform());
    Tween::MoveLocal(obstacle.GetTransform(), {0, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Run(8);
    EXPECT_NEAR(obstacle.GetTransform().LocalPosition().x, 1, 1e-5f);  // halfway from 2 back to 0
    Run(8);
    EXPECT_EQ(obstacle.GetTransform().LocalPosition().x, 0);
}

// ---------------------------------------------------------------- completion

enum class CompleteWay { Handle, KillTargetCompleting, KillIdCompleting };
// Supplies the readable suffix of each generated test name. It needs a new case whenever the enum
// gains a value, or that test would be named with a question mark, which GoogleTest does not
// accept.
const char* CompleteWayName(CompleteWay w) {
    switch (w) {
        case CompleteWay::Handle: return "ByHandle";
        case CompleteWay::KillTargetCompleting: return "ByKillTarget";
        case CompleteWay::KillIdCompleting: return "ByKillId";
    }
    return "?";
}

class CompleteRunsCallbacksOnce : public TweenFixture, public ::testing::WithParamInterface<CompleteWay> {};

TEST_P(CompleteRunsCallbacksOnce, JumpsToTheEndAndCallsBackExactlyOnce) {
    Object& box = Make("Box");
    int completed = 0;
    Tween t = Tween::MoveY(box.GetTransform(), 3.0f, 1.0f).SetId("rise").SetDelay(0.25f).OnComplete([&] {
        ++completed;
    });
    Run(1);  // still in its delay: the start value is taken at the jump
    switch (GetParam()) {
        case CompleteWay::Handle: t.Complete(); break;
        // The second argument asks for completion: the tween jumps to its end value and runs
        // OnComplete before it is removed, where a plain kill would skip both.
        case CompleteWay::KillTargetCompleting: EXPECT_EQ(tweens.Kill(box.GetTransform(), true), 1); break;
        case CompleteWay::KillIdCompleting: EXPECT_EQ(tweens.Kill("rise", true), 1); break;
    }
    EXPECT_EQ(box.GetTransform().Position().y, 3.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    // The handle now refers to a finished tween, so both calls must do nothing and above all not
    // run the callback again.
    t.Complete();
    t.Kill(true);
    // Delay and duration add up to 1.25 s, or 20 frames. Running that long shows that no second
    // completion comes at the time the tween would have ended by itself.
    Run(20);
    EXPECT_EQ(completed, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CompleteRunsCallbacksOnce,
                         ::testing::Values(CompleteWay::Handle, CompleteWay::KillTargetCompleting,
                                           CompleteWay::KillIdCompleting),
                         [](const auto& info) { return std::string(CompleteWayName(info.param)); });

TEST_F(TweenBasics, CompletionCallbackMayStartTheNextTween) {
    Object& box = Make("Box");
    Tween::MoveY(box.GetTransform(), 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
        // Started while frame 4 is being updated, this tween must not advance until frame 5. That
        // is why y is still exactly 1 after the first Run and the note reads 4 + 4 = 8.
        Tween::MoveY(box.GetTransform(), 0.0f, 0.25f).SetEase(Ease::Linear).OnComplete(Note("down"));
    });
    Run(4);
    EXPECT_EQ(box.GetTransform().Position().y, 1.0f);
    Run(4);
    EXPECT_EQ(box.GetTransform().Position().y, 0.0f);
    EXPECT_EQ(events, std::vector<std::string>{"down@8"});
}

TEST_F(TweenBasics, CallbacksMayKillOrCompleteOtherTweensInTheSamePass) {
    Object& a = Make("A");
    Object& b = Make("B");
    Object& c = Make("C");
    // Declared ahead of the first tween because its callback captures them by reference. They are
    // assigned further down, well before the callback runs in frame 4.
    Tween later, pending;
    // Created first, so it updates first; its callback reaches two tweens still due in this pass.
    Tween::MoveY(a.GetTransform(), 1.0f, 0.25f).OnComplete([&] {
        // The killed tween must not get its frame 4 update although the pass is already under way,
        // and its note "b" must never show up in the events.
        later.Kill();
        // Completing from inside a callback takes effect at once: c jumps to 8 and its own
        // callback runs within the same frame, hence "c@4".
        pending.Complete();
        Tween::MoveY(b.GetTransform(), -1.0f, 0.25f).SetEase(Ease::Linear).OnComplete(Note("b again"));
    });
    later = Tween::MoveY(b.GetTransform(), 8.0f, 1.0f).OnComplete(Note("b"));
    pending = Tween::MoveY(c.GetTransform(), 8.0f, 1.0f).OnComplete(Note("c"));
    Run(4);
    EXPECT_EQ(events, Events{"c@4"});
    EXPECT_EQ(c.GetTransform().Position().y, 8.0f);
    const float held = b.GetTransform().Position().y;  // where the killed tween left it in frame 3
    Run(1);
    // The replacement takes its start from the held height and covers a quarter of the way per
    // frame, since 0.25 s is 4 frames.
    EXPECT_NEAR(b.GetTransform().Position().y, held + (-1.0f - held) * 0.25f, 1e-5f);  // new tween from there
    Run(3);
    EXPECT_EQ(events, (Events{"c@4", "b again@8"}));
    EXPECT_EQ(b.GetTransform().Position().y, -1.0f);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenBasics, CallbackMayKillItsOwnTargetsTweensAndGoOnUsingWhatItCaptured) {
    Object& hand = Make("Hand");
    // Captures too big for a callback's inline storage: they live on the heap with the callback.
    const std::string label(64, 'x');
    const std::vector<float> heights = {2, 3, 4};
    Tween::MoveY(hand.GetTransform(), 1.0f, 0.25f).OnComplete([&, label, heights] {
        // This kills tweens of the target whose callback is running now. The lines after it still
        // read label and heights, so the callback and its captures must stay alive until it
        // returns.
        tweens.Kill(hand.GetTransform());  // the usual first step before animating a target again
        Tween::MoveY(hand.GetTransform(), heights.back(), 0.25f).SetId(label);
        events.push_back(label.substr(0, 2) + std::to_string(heights.size()));
    });
    // Declared separately so that the callback can capture the variable by reference and find the
    // finished sequence in it when it runs.
    Sequence s;
    s = Sequence::Create().AppendInterval(0.125f).AppendCallback([&, label] {
        // The same rule for sequences: label belongs to the callback being run and is read after
        // the sequence has been killed.
        s.Kill();
        events.push_back(label.substr(0, 3));
    });
    Run(8);
    // The sequence fires after 0.125 s, in frame 2, and the tween in frame 4, which fixes the
    // order. The second text is two letters of the label plus the 3 heights.
    EXPECT_EQ(events, (Events{"xxx", "xx3"}));
    EXPECT_EQ(hand.GetTransform().Position().y, 4.0f);
}

// ---------------------------------------------------------------- time modes

TEST_F(TweenBasics, RealTimeTweensAdvanceAtTimeScaleZeroWhileScaledOnesWait) {
    Object& scaled = Make("Scaled");
    Object& real = Make("Real");
    Tween::MoveY(scaled.GetTransform(), 1.0f, 0.5f).SetEase(Ease::Linear);
    Tween::MoveY(real.GetTransform(), 1.0f, 0.5f).SetEase(Ease::Linear).RealTime();
    Time::SetScale(0);
    Run(8);
    EXPECT_EQ(scaled.GetTransform().Position().y, 0.0f);
    EXPECT_EQ(real.GetTransform().Position().y, 1.0f);
    // At scale 2 each frame counts double: 2 frames * 1/16 s * 2 = 0.25 s, half of the 0.5 s
    // tween. The 8 frames spent at scale 0 must have added nothing.
    Time::SetScale(2);
    Run(2);
    EXPECT_NEAR(scaled.GetTransform().Position().y, 0.5f, 1e-5f);
}

TEST_F(TweenBasics, TimeScaleTweenOnRealTimeTakesHalfASecondWhateverTheScale) {
    int done = 0;
    // The tween drives the very scale that ordinary tweens run on. On scaled time it would speed
    // itself up as the scale rises; on real time it ends in frame 8 exactly.
    Tween::To(Time::Scale, Time::SetScale, 4.0f, 0.5f).RealTime().SetId("TimeScaleTween").OnComplete([&] { ++done; });
    Run(7);
    EXPECT_GT(Time::Scale(), 1.0f);
    EXPECT_EQ(done, 0);
    Run(1);
    EXPECT_EQ(Time::Scale(), 4.0f);
    EXPECT_EQ(done, 1);
}

// ---------------------------------------------------------------- target life

TEST_F(TweenBasics, DestroyedTargetKillsItsTweensSilently) {
    Object& zombie = Make("Zombie", {0, 0, 0});
    Object& waiting = Make("Waiting");
    int completed = 0;
    Tween sink = Tween::MoveY(zombie.GetTransform(), -2.0f, 1.0f).OnComplete([&] { ++completed; });
    // One target is lost in mid-motion and the other while its tween still waits, so the delay
    // phase must notice a destroyed target too.
    Tween delayed = Tween::MoveY(waiting.GetTransform(), 1.0f, 0.5f).SetDelay(1.0f).OnComplete([&] { ++completed; });
    Run(4);
    app.Destroy(zombie);
    app.Destroy(waiting);
    Run(1);  // destroyed at the end of this frame
    // These 2.5 s go past the end of both tweens, 1 s and 1.5 s, so a tween that had survived
    // would have called back or logged something by now.
    Run(40);
    EXPECT_FALSE(sink.IsActive());
    EXPECT_FALSE(delayed.IsActive());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_TRUE(logs.lines.empty());
}

TEST_F(TweenBasics, DestroyedValueTargetKillsItsTween) {
    Object& panel = Make("Panel");
    auto& fader = panel.AddComponent<Fader>();
    float written = -1;
    // Neither lambda touches the fader, so SetTarget is the only link between the two. Any write
    // after the component is gone shows up in the variable without reading a dead object.
    Tween::To([&] { return 1.0f; }, [&](float a) { written = a; }, 0.0f, 1.0f).SetTarget(fader);
    Run(2);
    app.Destroy(fader);
    Run(1);
    // Taken after the frame in which the destruction is carried out, since the setter may still
    // run during that frame.
    const float last = written;
    Run(20);
    EXPECT_EQ(written, last);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenBasics, InactiveObjectStillTweens) {
    Object& parent = Make("Menu");
    Object& child = app.CreateObject("Panel", &parent);
    // Switching off the parent makes the child inactive through the hierarchy, while its own flag
    // is left alone. The tween must neither pause nor lose its callback.
    parent.SetActive(false);
    int completed = 0;
    Tween::ScaleLocal(child.GetTransform(), {0, 0, 0}, 0.5f).OnComplete([&] { ++completed; });
    Run(8);
    EXPECT_EQ(child.GetTransform().LocalScale(), Vec3(0, 0, 0));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenBasics, OnCompleteMayDestroyTheTargetsObject) {
    Object& zombie = Make("Zombie");
    // Turns false once the object is really gone, so the test can ask about it without touching
    // the object.
    Ref<Object> ref(&zombie);
    Tween::MoveY(zombie.GetTransform(), -2.0f, 2.0f).SetDelay(1.0f).OnComplete([&] { app.Destroy(zombie); });
    Run(16);
    EXPECT_EQ(zombie.GetTransform().Position().y, 0.0f);  // sinking begins after the delay
    // Delay and sink take 1 s + 2 s = 48 frames. This stops at frame 47, one short of the end,
    // where the body must still exist.
    Run(31);
    EXPECT_TRUE(ref);
    Run(1);  // 3 s: the sink ends and the body goes at this frame's end
    EXPECT_FALSE(ref);
}

// ---------------------------------------------------------------- handles

TEST_F(TweenBasics, StaleHandleIsHarmlessEvenWhenItsRecordIsReused) {
    Object& a = Make("A");
    Object& b = Make("B");
    Tween first = Tween::MoveY(a.GetTransform(), 1.0f, 0.25f);
    Run(4);
    EXPECT_FALSE(first.IsActive());
    Tween second = Tween::MoveY(b.GetTransform(), 1.0f, 0.5f);  // takes the freed record
    // The old handle points at a record that now belongs to the second tween. It has to tell that
    // its own tween is over, or these calls would hit the wrong one.
    first.Kill();
    first.Complete();
    // Setters on a stale handle are ignored but still return something to chain on. Had the
    // callback been attached to the live tween, it would fail the test in frame 8.
    first.SetEase(Ease::InBack).SetId("x").OnComplete([] { FAIL() << "stale handle reached a live tween"; });
    EXPECT_TRUE(second.IsActive());
    EXPECT_FALSE(second == first);
    Run(8);
    EXPECT_EQ(b.GetTransform().Position().y, 1.0f);
    // A handle that was never given a tween behaves like a stale one: calls do nothing and the
    // duration reads 0.
    Tween none;
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.TotalDuration(), 0);
}

// ---------------------------------------------------------------- errors

TEST_F(TweenBasics, ThrowingCallbackIsLoggedWithItsTargetAndTheFrameGoesOn) {
    Object& box = Make("Box");
    Object& other = Make("Other");
    Tween::MoveY(box.GetTransform(), 1.0f, 0.25f).SetId("lift").OnComplete([] { throw std::runtime_error("boom"); });
    Tween::MoveY(other.GetTransform(), 1.0f, 0.25f).OnComplete(Note("other"));
    Run(4);
    // The second tween finishes in the same frame as the throwing one, so its note shows that the
    // exception did not cut the pass short.
    EXPECT_EQ(events, std::vector<std::string>{"other@4"});
    ASSERT_EQ(logs.Count(LogLevel::Error), 1);
    // The whole text is compared, so the message has to name the callback, the id, the component
    // type and the object, followed by the exception's own text.
    EXPECT_EQ(logs.lines[0].text, "OnComplete of tween 'lift' on Engine.Transform of object 'Box' failed: boom");
}

TEST_F(TweenBasics, CallbackErrorsReachOnHookErrorWithTheTweenPhaseAndTheirKind) {
    std::vector<HookError> errors;
    app.OnHookError.Subscribe([&](const HookError& e) { errors.push_back(e); });
    Object& box = Make("Box");
    Tween::MoveY(box.GetTransform(), 1.0f, 0.25f).OnComplete([] { throw Error(ErrorKind::Data, "bad curve"); });
    Tween::To([] { return 0.0f; }, [](float) { throw std::runtime_error("no canvas"); }, 1.0f, 1.0f);
    Run(4);
    // The setter fails on its first update, long before the move ends in frame 4, so its error
    // comes first although its tween was created second.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].phase, FramePhase::Tweens);
    // A standard exception carries no kind and is reported as Argument, while an Error thrown by
    // user code keeps its own, here Data.
    EXPECT_EQ(errors[0].kind, ErrorKind::Argument);
    EXPECT_EQ(errors[0].message, "Tween setter of tween failed: no canvas");
    EXPECT_EQ(errors[1].phase, FramePhase::Tweens);
    EXPECT_EQ(errors[1].kind, ErrorKind::Data);
    EXPECT_NE(errors[1].message.find("bad curve"), std::string::npos);
}

TEST_F(TweenBasics, ThrowingSetterIsLoggedOnceAndEndsItsTween) {
    int calls = 0;
    auto failingSetter = [&](float) {
        ++calls;
        throw std::runtime_error("no canvas");
    };
    Tween t = Tween::To([] { return 0.0f; }, failingSetter, 1.0f, 1.0f);
    // Five frames would mean five calls and five log entries if the tween lived on. One of each
    // shows that it was ended at the first failure.
    Run(5);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(logs.Count(LogLevel::Error, "Tween setter of tween failed: no canvas"), 1);
}

TEST_F(TweenBasics, BadArgumentsAreArgumentErrors) {
    Object& box = Make("Box");
    // Runs the call and expects an Error of kind Argument whose text contains the fragment.
    // Exceptions of other types are not caught here and fail the test through GoogleTest.
    auto expectArgumentError = [](auto&& f, const char* fragment) {
        try {
            f();
            ADD_FAILURE() << "no error for " << fragment;
        } catch (const Error& e) {
            EXPECT_EQ(e.Kind(), ErrorKind::Argument);
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    };
    expectArgumentError([&] { Tween::Move(box.GetTransform(), {}, -1); }, "duration must be 0 or more seconds, not -1");
    expectArgumentError([&] { Tween::MoveY(box.GetTransform(), 0.0f, 1.0f).SetDelay(-0.5f); }, "delay");
    // The value type is spelled out because it cannot be deduced from a null getter.
    expectArgumentError([&] { Tween::To<float>(nullptr, [](float) {}, 1.0f, 1.0f); }, "getter and a setter");
    Tween started = Tween::MoveY(box.GetTransform(), 1.0f, 1.0f);
    Run(1);
    // A delay can be set only before the tween has begun. One frame has already run, so changing
    // it now is an error and not silently ignored.
    expectArgumentError([&] { started.SetDelay(1); }, "SetDelay");
}

// Uses plain TEST and not the fixture, because the fixture brings an App with it and this case
// needs there to be none.
TEST(TweenWithoutApp, StartingATweenWithoutAnAppIsAMissingObjectError) {
    try {
        Tween::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
    }
}

// A completion callback destroys its own object at once and then makes each call of the
// teardown table: callbacks run in a hook scope, so the component stays readable until it returns.
class TweenTeardownTable : public ::testing::TestWithParam<TestSupport::TeardownCase> {};

TEST_P(TweenTeardownTable, CallbackThatDestroysItsOwnObjectMayStillTouchIt) {
    App app;
    app.GetService<Tweens>();
    TestSupport::TeardownWorld world(app, GetParam(), TestSupport::TeardownHook::None);
    TestSupport::TeardownProbe& probe = world.Probe();
    // The tween's target is the object that the callback destroys, so the callback runs while its
    // own target is being torn down.
    Tween::MoveY(world.Dying().GetTransform(), 1.0f, 0.25f).OnComplete([&probe] { probe.Die(); });
    // The callback fires in frame 4. The two extra frames give the destruction time to finish
    // before the checks.
    for (int i = 0; i < 6; ++i) app.Step(kDt, kDt);
    world.ExpectCleanTeardown();
    EXPECT_EQ(app.GetService<Tweens>().ActiveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Calls, TweenTeardownTable, ::testing::ValuesIn(TestSupport::TeardownCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Engine::TweenTesting
