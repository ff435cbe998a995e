// Procedural motions: well-formed poses, seamless cycles, and the features that make each one read
// (arms against legs, bob, arms up in the dance, the body on the ground after dying).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/HumanoidRig.h"
#include "engine/anim/Motions.h"

namespace Engine {
namespace {

using P = HumanoidPart;

// Where the far end of a part (hand, foot, top of head) is in the unit's space, body drop included.
Vec3 Tip(const HumanoidPose& pose, P part) {
    // Tip uses only the part's own rotation, so the pose must already be composed: a torso lean
    // has to be present in the head's and arms' own offsets and rotations. Motion samples are read
    // this way throughout.
    PartBox box = HumanoidRig::RestBox(part);
    Vec3 reach = box.centre * 2;  // from the joint through the box centre to its far end
    Vec3 joint = HumanoidRig::RestJoint(part) + pose[part].offset;
    // Only the reach is rotated; the offset and the drop are applied along the unit's own axes. A
    // positive bodyDrop therefore lowers the tip by that amount whichever way the part points.
    return joint + pose[part].rotation * reach - Vec3{0, pose.bodyDrop, 0};
}

TEST(MotionsTest, EveryMotionGivesFiniteUnitPoses) {
    for (const Motion& m : Motions()) {
        SCOPED_TRACE(std::string(m.name));
        EXPECT_GT(m.duration, 0);
        // Twenty-one samples include both ends: i = 20 gives phase 1, the final pose of a motion
        // that does not loop.
        for (int i = 0; i <= 20; ++i) {
            HumanoidPose pose = m.sample(i / 20.0f);
            for (const PartPose& part : pose.parts) {
                // A NaN or an infinity in one component makes the whole sum non-finite, so a
                // single check covers the three.
                EXPECT_TRUE(std::isfinite(part.offset.x + part.offset.y + part.offset.z));
                // The dot product of a quaternion with itself is its squared length, which is 1
                // for a pure rotation. Any other length would distort the vectors it turns.
                EXPECT_NEAR(Dot(part.rotation, part.rotation), 1.0f, 1e-4f);
            }
            EXPECT_TRUE(std::isfinite(pose.bodyDrop));
        }
    }
}

TEST(MotionsTest, CyclesMeetThemselvesAtTheLoopPoint) {
    for (const Motion& m : Motions()) {
        // A one-shot motion may finish in a different pose from its first, as Die does.
        if (!m.cyclic) continue;
        SCOPED_TRACE(std::string(m.name));
        HumanoidPose start = m.sample(0), end = m.sample(1);
        for (size_t i = 0; i < kHumanoidPartCount; ++i) {
            EXPECT_NEAR((start.parts[i].offset - end.parts[i].offset).Length(), 0, 1e-4f) << i;
            // Angle is in degrees, so a tenth of a degree is allowed at the seam for rounding.
            EXPECT_LT(Angle(start.parts[i].rotation, end.parts[i].rotation), 0.1f) << i;
        }
    }
}

TEST(MotionsTest, NoMotionJumpsBetweenNearbyPhases) {
    // 1/120 of a pass is two frames of a fast run; more than 12° in that time reads as a pop.
    for (const Motion& m : Motions()) {
        SCOPED_TRACE(std::string(m.name));
        // The last step compares phase 119/120 with phase 1, so the steps cover the pass without
        // crossing the loop point; the cycle test above covers that seam.
        for (int i = 0; i < 120; ++i) {
            HumanoidPose a = m.sample(i / 120.0f), b = m.sample((i + 1) / 120.0f);
            for (size_t k = 0; k < kHumanoidPartCount; ++k)
                EXPECT_LT(Angle(a.parts[k].rotation, b.parts[k].rotation), 12.0f) << "part " << k << " at " << i;
            // This also limits how fast a body may fall. Die has to drop by more than 0.7, and at
            // under 0.06 a step that takes at least 12 of the 120 steps.
            EXPECT_LT(std::fabs(a.bodyDrop - b.bodyDrop), 0.06f) << i;
        }
    }
}

TEST(MotionsTest, LocomotionSwingsEachArmAgainstItsLeg) {
    for (const char* name : {"Walk", "Run"}) {
        SCOPED_TRACE(name);
        const Motion& m = *FindMotion(name);
        // Phase 0.25 is the full stride with the left leg ahead and 0.75 the one with the right
        // leg ahead. Ahead is +z.
        HumanoidPose leftStride = m.sample(0.25f), rightStride = m.sample(0.75f);
        // The 0.2 margin makes a motionless pose fail, and the arm check below has the opposite
        // sign from the leg check for the same side.
        EXPECT_GT(Tip(leftStride, P::LegLeft).z, Tip(leftStride, P::LegRight).z + 0.2f);
        EXPECT_LT(Tip(leftStride, P::ArmLeft).z, Tip(leftStride, P::ArmRight).z - 0.2f);
        EXPECT_GT(Tip(rightStride, P::LegRight).z, Tip(rightStride, P::LegLeft).z + 0.2f);
        EXPECT_LT(Tip(rightStride, P::ArmRight).z, Tip(rightStride, P::ArmLeft).z - 0.2f);
        // Highest as the legs pass each other, lowest at full stride.
        EXPECT_GT(m.sample(0)[P::Hips].offset.y, leftStride[P::Hips].offset.y + 0.02f);
    }
}

TEST(MotionsTest, FeetStayNearTheGroundWhileMoving) {
    for (const char* name : {"Idle", "Walk", "Run", "ZombieRun", "Dance", "Aim"}) {
        SCOPED_TRACE(name);
        for (int i = 0; i < 40; ++i) {
            HumanoidPose pose = FindMotion(name)->sample(i / 40.0f);
            // Taking the lower foot lets the other one lift freely, so a raised leg in a stride
            // passes while its partner is near the floor.
            float lowest = std::min(Tip(pose, P::LegLeft).y, Tip(pose, P::LegRight).y);
            EXPECT_GT(lowest, -0.08f) << i;  // no foot deep in the floor
            EXPECT_LT(lowest, 0.12f) << i;   // one foot always about on it
        }
    }
}

TEST(MotionsTest, ZombiesReachAheadAndDancersRaiseTheirArms) {
    for (int i = 0; i < 20; ++i) {
        float phase = i / 20.0f;
        HumanoidPose run = FindMotion("ZombieRun")->sample(phase);
        HumanoidPose dance = FindMotion("Dance")->sample(phase);
        for (P arm : {P::ArmLeft, P::ArmRight}) {
            EXPECT_GT(Tip(run, arm).z, 0.5f) << i;
            // Hand and head come from the same pose, so the body drop cancels out and only the
            // arms' height over the head counts.
            EXPECT_GT(Tip(dance, arm).y, Tip(dance, P::Head).y) << i;
        }
    }
}

TEST(MotionsTest, ZombiesRunHunchedWithTheHeadAhead) {
    const Motion& run = *FindMotion("ZombieRun");
    for (int i = 0; i < 20; ++i) {
        HumanoidPose pose = run.sample(i / 20.0f);
        // Turning the up vector by the torso's rotation gives the direction of the spine: y is how
        // upright it is and z how far it leans ahead.
        Vec3 spine = pose[P::Torso].rotation * Vec3::Up();
        // Leaving x out measures the lean as seen from the side, so sideways sway does not count
        // as a hunch. A spine with y 0.94 and z 0.34 leans about 20°.
        EXPECT_GT(std::atan2(spine.z, spine.y) * 180 / 3.14159265f, 20.0f) << i;  // bent forward, from any side
        EXPECT_GT(Tip(pose, P::Head).z, Tip(pose, P::Hips).z + 0.25f) << i;        // the head hangs ahead
    }
    // The long left stride and the short right one: a limp.
    HumanoidPose left = run.sample(0.25f), right = run.sample(0.75f);
    // Each stride length is the leading foot's z minus the trailing foot's. Strides of 0.7 left
    // and 0.5 right pass, while equal strides fail.
    EXPECT_GT(Tip(left, P::LegLeft).z - Tip(left, P::LegRight).z, Tip(right, P::LegRight).z - Tip(right, P::LegLeft).z + 0.1f);
}

TEST(MotionsTest, TheConfusedLookTurnsBothWaysAndEndsInAShrug) {
    const Motion& confused = *FindMotion("Confused");
    // Both yaw extremes start at 0, straight ahead, so a head that turns to one side only leaves
    // the other extreme at 0 and fails.
    float mostLeft = 0, mostRight = 0, widestHands = 0;
    for (int i = 0; i <= 100; ++i) {
        HumanoidPose pose = confused.sample(i / 100.0f);
        Vec3 face = pose[P::Head].rotation * Vec3::Forward();
        float yaw = std::atan2(face.x, face.z) * 180 / 3.14159265f;  // + toward the unit's right
        mostLeft = std::min(mostLeft, yaw);
        mostRight = std::max(mostRight, yaw);
        widestHands = std::max(widestHands, Tip(pose, P::ArmRight).x - Tip(pose, P::ArmLeft).x);
    }
    EXPECT_LT(mostLeft, -50.0f);
    EXPECT_GT(mostRight, 50.0f);
    // The first pose is the baseline, so the shrug is judged by how much the hands spread and not
    // by an absolute width.
    HumanoidPose rest = confused.sample(0);
    EXPECT_GT(widestHands, Tip(rest, P::ArmRight).x - Tip(rest, P::ArmLeft).x + 0.4f);  // arms flung out
}

TEST(MotionsTest, AZombieStaysHunchedWhetherItRunsOrIsLost) {
    for (const char* name : {"ZombieRun", "Confused"}) {
        const Motion& motion = *FindMotion(name);
        // 90 is the largest angle asin can give, so any smaller lean replaces it.
        float leastLean = 90;
        for (int i = 0; i <= 100; ++i) {
            const Vec3 spine = motion.sample(i / 100.0f)[P::Torso].rotation * Vec3::Up();
            // Rounding can push z slightly past 1, where asin gives NaN; std::min would then keep
            // the old value and the sample would go uncounted. The clamp prevents that.
            leastLean = std::min(leastLean, std::asin(std::clamp(spine.z, -1.0f, 1.0f)) * 180 / 3.14159265f);
        }
        EXPECT_GT(leastLean, 14.0f) << name << ": the torso bends forward through the whole cycle";
    }
    const Vec3 upright = FindMotion("Walk")->sample(0)[P::Torso].rotation * Vec3::Up();
    // The sine of 8° is about 0.139, so the spine's z is compared directly, without turning it
    // into an angle.
    EXPECT_LT(upright.z, std::sin(8 * 3.14159265f / 180)) << "a walking human stands up straight";
}

TEST(MotionsTest, DeathEndsLyingOnTheGround) {
    const Motion& die = *FindMotion("Die");
    EXPECT_FALSE(die.cyclic);
    HumanoidPose start = die.sample(0), end = die.sample(1);
    EXPECT_NEAR(start.bodyDrop, 0, 1e-6f);
    EXPECT_GT(end.bodyDrop, 0.7f);
    for (P part : {P::Torso, P::Head, P::LegLeft, P::LegRight}) {
        // The height includes bodyDrop, so turning the body flat is not enough by itself: the tips
        // must also come down to the floor.
        float height = Tip(end, part).y;
        EXPECT_GT(height, -0.05f) << static_cast<int>(part);
        EXPECT_LT(height, 0.35f) << static_cast<int>(part);
    }
    Vec3 spine = end[P::Torso].rotation * Vec3::Up();
    // For a unit vector, 0.2 is about 11.5° from level. The absolute value accepts a body lying on
    // its back or on its face.
    EXPECT_LT(std::fabs(spine.y), 0.2f);  // the torso lies flat
}

TEST(MotionsTest, LookupFindsEveryListedMotionAndNothingElse) {
    // Comparing addresses requires FindMotion to return the entry of the list itself. It also
    // requires unique names, since two entries sharing one could not both be found.
    for (const Motion& m : Motions()) EXPECT_EQ(FindMotion(m.name), &m);
    EXPECT_EQ(FindMotion("idle"), nullptr);
    for (const char* name : {"Idle", "Walk", "Run", "Shoot", "Confused", "Dance", "Die", "Aim", "Press"})
        EXPECT_NE(FindMotion(name), nullptr) << name;
}

TEST(RigTest, LeaningTheTorsoCarriesHeadAndArms) {
    // Here the rotations are relative to the parent part; ComposeHierarchy turns them into the
    // unit-space form that Tip reads.
    HumanoidPose local;
    local[P::Torso].rotation = Quat::AngleAxis(90, Vec3::Right());  // bend forward
    HumanoidPose flat = HumanoidRig::ComposeHierarchy(local);
    Vec3 neck = HumanoidRig::RestJoint(P::Head) + flat[P::Head].offset;
    Vec3 waist = HumanoidRig::RestJoint(P::Torso);
    EXPECT_NEAR(neck.y, waist.y, 1e-5f);
    // A 90° bend turns height above the waist into distance ahead of it. With a waist at 1.0 and a
    // neck at 1.5, the neck ends at height 1.0 and 0.5 ahead.
    EXPECT_NEAR(neck.z, HumanoidRig::RestJoint(P::Head).y - waist.y, 1e-5f);
    EXPECT_LT(Angle(flat[P::Head].rotation, local[P::Torso].rotation), 0.01f);
    EXPECT_LT(Angle(flat[P::ArmLeft].rotation, local[P::Torso].rotation), 0.01f);
    EXPECT_EQ(flat[P::LegLeft].offset, Vec3{});  // legs hang from the hips, not the torso
}

TEST(RigTest, RestPoseStaysTheRestPose) {
    HumanoidPose flat = HumanoidRig::ComposeHierarchy({});
    for (const PartPose& p : flat.parts) {
        // Offsets must come back exactly zero, while rotations get a small tolerance.
        EXPECT_EQ(p.offset, Vec3{});
        EXPECT_LT(Angle(p.rotation, Quat::Identity()), 1e-3f);
    }
}

}  // namespace
}  // namespace Engine
