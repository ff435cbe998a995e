// Sequences: order and timing of nested tweens, intervals and callbacks, join and insert,
// completing and killing a sequence, and how bad building steps are refused.
#include <gtest/gtest.h>

#include "engine/core/Error.h"
#include "engine/core/Time.h"
#include "tests/tween/TweenFixture.h"

namespace Engine::TweenTesting {
namespace {

// Builds sequences out of moves, pauses and callbacks, steps the app through them and compares
// recorded events and target positions. Note stores a callback as its name and frame, so one list
// checks both order and timing: under Run, a step due at t seconds shows up on frame 16t, and one
// due at 0 on frame 1. Building comes before the first frame, because a sequence that has begun
// takes no more steps. Kill and Complete are tried both from outside and from inside a callback.
class SequenceTest : public TweenFixture {};

using Events = std::vector<std::string>;

TEST_F(SequenceTest, AppendedStepsRunInOrderWithIntervalsAndCallbacksOnTheirFrames) {
    Object& box = Make("Box");
    Sequence::Create()
        .AppendCallback(Note("begin"))
        .Append(Tween::MoveY(box.GetTransform(), 1.0f, 0.5f).OnComplete(Note("up")))
        .AppendInterval(0.25f)
        .AppendCallback(Note("pause over"))
        .Append(Tween::MoveY(box.GetTransform(), 0.0f, 0.5f).SetDelay(0.25f).OnComplete(Note("down")))
        .OnComplete(Note("sequence"));
    // On frame 24 the last move and the sequence both end; the nested callback is noted first.
    Run(24);
    // 0.5 s = frame 8, interval to 0.75 s = frame 12, delayed 0.5 s move ends at 1.5 s = frame 24.
    EXPECT_EQ(events, (Events{"begin@1", "up@8", "pause over@12", "down@24", "sequence@24"}));
    EXPECT_EQ(box.GetTransform().Position().y, 0.0f);
}

TEST_F(SequenceTest, NextTweenStartsFromWhereThePreviousOneEnded) {
    Object& barrel = Make("Barrel");
    barrel.GetTransform().SetLocalPosition({0, 0, 1});
    // RealTime is needed because the long step below passes a scaled delta of 0 and only real time
    // moves on.
    Sequence::Create()
        .Append(Tween::MoveLocalZ(barrel.GetTransform(), 0.5f, 0.25f).SetEase(Ease::Linear))
        .Append(Tween::MoveLocalZ(barrel.GetTransform(), 1.0f, 0.25f).SetEase(Ease::Linear))
        .RealTime();
    Run(2);
    EXPECT_NEAR(barrel.GetTransform().LocalPosition().z, 0.75f, 1e-6f);
    // One step across the joint, to 0.3125 s: the second move begins at 0.5 (the first one's end),
    // not at the 0.75 the barrel had before the step.
    app.Step(0, 0.1875f);
    // 0.0625 s of the second move's 0.25 s are done: 0.5 + 0.5 / 4 = 0.625. Starting from 0.75 it
    // would be 0.8125.
    EXPECT_NEAR(barrel.GetTransform().LocalPosition().z, 0.625f, 1e-6f);
    Run(4);
    EXPECT_EQ(barrel.GetTransform().LocalPosition().z, 1.0f);
}

TEST_F(SequenceTest, JoinRunsAlongsideTheLastAddedTween) {
    Object& a = Make("A");
    Object& b = Make("B");
    Object& c = Make("C");
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveY(a.GetTransform(), 1.0f, 0.5f).SetEase(Ease::Linear))
                     .Join(Tween::MoveY(b.GetTransform(), 2.0f, 0.25f).SetEase(Ease::Linear))
                     .Append(Tween::MoveY(c.GetTransform(), 3.0f, 0.25f).SetEase(Ease::Linear));
    // Join places b at the start of a, so the length is 0.5 + 0.25 = 0.75 s and b does not push c
    // back.
    EXPECT_EQ(s.TotalDuration(), 0.75f);
    Run(4);
    EXPECT_NEAR(a.GetTransform().Position().y, 0.5f, 1e-6f);
    EXPECT_EQ(b.GetTransform().Position().y, 2.0f);
    EXPECT_EQ(c.GetTransform().Position().y, 0.0f);
    // Frame 10 is 0.625 s, half way through c's move, which runs from 0.5 to 0.75 s.
    Run(6);
    EXPECT_EQ(a.GetTransform().Position().y, 1.0f);
    EXPECT_NEAR(c.GetTransform().Position().y, 1.5f, 1e-6f);
}

TEST_F(SequenceTest, InsertPlacesATweenAtItsTime) {
    Object& a = Make("A");
    Object& b = Make("B");
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveY(a.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear))
                     .Insert(0.5f, Tween::MoveY(b.GetTransform(), 1.0f, 1.0f).SetEase(Ease::Linear))
                     .InsertCallback(0.25f, Note("quarter"));
    // The inserted tween runs from 0.5 to 1.5 s, past the end of the appended one, and so sets the
    // length.
    EXPECT_EQ(s.TotalDuration(), 1.5f);
    // Frame 8 is the very start of b's tween, so b is still at 0; four frames later it is a
    // quarter of the way.
    Run(8);
    EXPECT_EQ(b.GetTransform().Position().y, 0.0f);
    Run(4);
    EXPECT_NEAR(b.GetTransform().Position().y, 0.25f, 1e-6f);
    EXPECT_EQ(events, Events{"quarter@4"});
    Run(12);
    EXPECT_EQ(b.GetTransform().Position().y, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneLongStepRunsEverythingDueInTimeOrder) {
    Object& box = Make("Box");
    Sequence::Create()
        .InsertCallback(0.75f, Note("late"))
        .Append(Tween::MoveY(box.GetTransform(), 1.0f, 0.5f).OnComplete(Note("move")))
        .InsertCallback(0.25f, Note("early"))
        .OnComplete(Note("end"))
        .RealTime();
    // With the scale at 0 only the real-time clock can move the sequence; its 1.25 s fit into the
    // one step of 2 s.
    Time::SetScale(0);
    app.Step(0, 2.0f);
    // Added as late (0.75 s), move (appended at the end so far: 0.75 to 1.25 s), early (0.25 s).
    EXPECT_EQ(events, (Events{"early@1", "late@1", "move@1", "end@1"}));
}

TEST_F(SequenceTest, CompleteJumpsToTheEndRunningPendingCallbacksOnceInOrder) {
    Object& barrel = Make("Barrel");
    barrel.GetTransform().SetLocalPosition({0, 0, 0});
    Sequence recoil = Sequence::Create()
                          .Append(Tween::MoveLocalZ(barrel.GetTransform(), -0.5f, 0.25f).SetEase(Ease::Linear))
                          .AppendCallback(Note("back"))
                          .Append(Tween::MoveLocalZ(barrel.GetTransform(), 0.0f, 0.25f).OnComplete(Note("rest")))
                          .InsertCallback(0.0f, Note("fired"))
                          .OnComplete(Note("done"));
    Run(2);
    // Called between frames, so the pending callbacks carry frame 2. "fired" ran on frame 1 and is
    // not repeated, and a second Complete adds nothing.
    recoil.Complete();
    EXPECT_EQ(barrel.GetTransform().LocalPosition().z, 0.0f);
    EXPECT_EQ(events, (Events{"fired@1", "back@2", "rest@2", "done@2"}));
    EXPECT_FALSE(recoil.IsActive());
    recoil.Complete();
    Run(10);
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(SequenceTest, KilledSequenceStopsAndSkipsEveryPendingCallback) {
    Object& cap = Make("Cap");
    Sequence press = Sequence::Create()
                         .Append(Tween::MoveLocalY(cap.GetTransform(), -1.0f, 0.25f).SetEase(Ease::Linear))
                         .Append(Tween::MoveLocalY(cap.GetTransform(), 0.0f, 0.25f).OnComplete(Note("up")))
                         .AppendCallback(Note("callback"))
                         .OnComplete(Note("done"));
    Run(2);
    // Half way through the first move: y stays at -0.5, neither going back nor jumping to the end.
    press.Kill();
    Run(10);
    EXPECT_NEAR(cap.GetTransform().LocalPosition().y, -0.5f, 1e-6f);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(SequenceTest, KillingANestedTweensTargetOrIdStopsTheWholeSequence) {
    Object& a = Make("A");
    Object& b = Make("B");
    Sequence byTarget = Sequence::Create()
                            .Append(Tween::MoveY(a.GetTransform(), 1.0f, 0.25f))
                            .Append(Tween::MoveY(b.GetTransform(), 1.0f, 0.25f))
                            .OnComplete(Note("target"));
    Sequence byId =
        Sequence::Create().Append(Tween::MoveY(b.GetTransform(), 2.0f, 0.25f).SetId("inner")).OnComplete(Note("id"));
    // b is the target of byTarget's second tween, which has not started, and of byId's only one:
    // the count is 2 and both whole sequences stop.
    EXPECT_EQ(tweens.Kill(b.GetTransform()), 2);
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_FALSE(byId.IsActive());

    Sequence again = Sequence::Create().Append(Tween::MoveY(a.GetTransform(), 2.0f, 0.25f).SetId("inner"));
    EXPECT_EQ(tweens.Kill("inner"), 1);
    EXPECT_FALSE(again.IsActive());
    Run(10);
    EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, DestroyedTargetOfANestedTweenEndsTheSequenceSilently) {
    Object& muzzle = Make("Muzzle");
    Sequence s = Sequence::Create()
                     .Append(Tween::MoveLocalZ(muzzle.GetTransform(), -1.0f, 0.25f))
                     .Append(Tween::MoveLocalZ(muzzle.GetTransform(), 0.0f, 0.25f))
                     .OnComplete(Note("done"));
    Run(1);
    app.DestroyNow(muzzle);
    Run(10);
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, CallbackMayKillItsOwnSequence) {
    Object& box = Make("Box");
    // Declared before the chain so that the callback can capture it by reference; it is assigned
    // by the time Run reaches the callback.
    Sequence s;
    s = Sequence::Create()
            .AppendCallback([&] {
                // Note only builds the callback; the second pair of parentheses runs it here.
                Note("first")();
                s.Kill();
            })
            .Append(Tween::MoveY(box.GetTransform(), 1.0f, 0.25f))
            .AppendCallback(Note("second"))
            .OnComplete(Note("done"));
    Run(8);
    EXPECT_EQ(events, Events{"first@1"});
    // The move was due at the same moment as the callback, yet y is still 0: the kill takes effect
    // before the next step.
    EXPECT_EQ(box.GetTransform().Position().y, 0.0f);
}

TEST_F(SequenceTest, CallbackMayCompleteItsOwnSequence) {
    Object& box = Make("Box");
    Sequence s;
    s = Sequence::Create()
            .AppendCallback([&] {
                Note("first")();
                // Completing from inside plays out the rest within this frame, so the three events
                // all carry frame 1.
                s.Complete();
            })
            .Append(Tween::MoveY(box.GetTransform(), 1.0f, 0.25f).OnComplete(Note("moved")))
            .OnComplete(Note("done"));
    Run(1);
    EXPECT_EQ(events, (Events{"first@1", "moved@1", "done@1"}));
    EXPECT_EQ(box.GetTransform().Position().y, 1.0f);
}

TEST_F(SequenceTest, SequencesNestAndRunOnRealTimeWhenAsked) {
    Object& box = Make("Box");
    Sequence inner = Sequence::Create()
                         .Append(Tween::MoveY(box.GetTransform(), 1.0f, 0.25f).SetEase(Ease::Linear))
                         .AppendCallback(Note("inner"));
    // Only outer is told to use real time, and inner follows it. Inner starts at 0.25 s, so 6
    // frames (0.375 s) put y half way.
    Sequence outer = Sequence::Create().AppendInterval(0.25f).Append(inner).OnComplete(Note("outer")).RealTime();
    EXPECT_EQ(outer.TotalDuration(), 0.5f);
    Time::SetScale(0);
    Run(6);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 1e-6f);
    Run(2);
    EXPECT_EQ(events, (Events{"inner@8", "outer@8"}));
}

// The order of the calls matters: the refusals rely on the state left by accepted calls before
// them, with move lying in first and first then lying in second.
TEST_F(SequenceTest, BuildingMistakesAreArgumentErrors) {
    Object& box = Make("Box");
    Sequence first = Sequence::Create();
    Sequence second = Sequence::Create();
    Tween move = Tween::MoveY(box.GetTransform(), 1.0f, 1.0f);
    EXPECT_THROW(first.Insert(-1, Tween::MoveY(box.GetTransform(), 0.0f, 1.0f)), Error);
    EXPECT_THROW(first.InsertCallback(-1, [] {}), Error);
    EXPECT_THROW(first.AppendInterval(-1), Error);
    first.Append(move);
    EXPECT_THROW(second.Append(move), Error);  // already in a sequence
    EXPECT_THROW(first.Append(first), Error);  // itself
    // The first Append is accepted and returns second; putting second into itself is what throws.
    // The next line needs first to be nested by this.
    EXPECT_THROW(second.Append(first).Append(second), Error);
    EXPECT_THROW(first.AppendInterval(1), Error);  // nested: its length is fixed
    EXPECT_THROW(move.SetDelay(1), Error);  // delays are fixed once inside

    Sequence playing = Sequence::Create().AppendInterval(1);
    Tween running = Tween::MoveY(box.GetTransform(), 2.0f, 1.0f);
    // One frame is enough for both to have begun; after it the sequence takes no steps and the
    // tween can not be put into one.
    Run(1);
    EXPECT_THROW(playing.AppendInterval(1), Error);
    EXPECT_THROW(Sequence::Create().Append(running), Error);
}

}  // namespace
}  // namespace Engine::TweenTesting
