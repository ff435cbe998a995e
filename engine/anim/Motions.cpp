// The built-in procedural motions. Each poses the body joint by joint in parent space (so a leaning
// torso carries head and arms) and flattens the result through HumanoidRig::ComposeHierarchy.
#include "engine/anim/Motions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/HumanoidRig.h"

namespace Engine {
namespace {

using P = HumanoidPart;
constexpr float kTau = 6.28318530718f;
constexpr float kPi = 3.14159265359f;
constexpr float kLeft = -1.0f, kRight = 1.0f;

// Rotations in the parent's frame (+x right, +y up, +z forward).
// Pitch: + tips the top of a part forward, so a hanging limb swings back.
Quat Pitch(float deg) { return Quat::AngleAxis(deg, Vec3::Right()); }
// Yaw: + turns the front towards the unit's right.
Quat Yaw(float deg) { return Quat::AngleAxis(deg, Vec3::Up()); }
// Roll: + tips the top of a part towards the unit's left.
Quat Roll(float deg) { return Quat::AngleAxis(deg, Vec3::Forward()); }

// A hanging limb on `side` swung forward by `forward` degrees, then lifted away from the body by
// `out` degrees (negative brings it across towards the middle).
Quat Limb(float side, float forward, float out) { return Roll(side * out) * Pitch(-forward); }

// sin over `cycles` whole periods of the phase, so every cyclic motion meets itself at phase 1.
float Wave(float phase, float cycles = 1, float shift = 0) { return std::sin(kTau * (phase * cycles + shift)); }
float WaveCos(float phase, float cycles = 1) { return std::cos(kTau * phase * cycles); }

float Smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Parent-space pose under construction.
struct Body {
    HumanoidPose local;
    PartPose& operator[](P part) { return local[part]; }
    HumanoidPose Flat() const { return HumanoidRig::ComposeHierarchy(local); }
};

HumanoidPose Idle(float p) {
    Body b;
    float breath = Wave(p, 2);
    float shift = Wave(p);
    b[P::Hips].offset = {0.012f * shift, 0, 0};
    b[P::Hips].rotation = Roll(-1.5f * shift);
    b[P::LegLeft].rotation = Roll(1.5f * shift);  // feet stay planted while the weight shifts
    b[P::LegRight].rotation = Roll(1.5f * shift);
    b[P::Torso].offset = {0, 0.004f * (breath + 1), 0};
    // A slow look to one side and the other, lingering at each; the shoulders follow a little,
    // so the turn shows from above too.
    float look = Wave(p, 1, 0.25f);
    float lookYaw = 30 * std::copysign(std::pow(std::fabs(look), 0.6f), look);
    b[P::Torso].rotation = Pitch(1.2f * breath) * Roll(2.0f * shift) * Yaw(0.25f * lookYaw);
    b[P::Head].rotation = Yaw(0.75f * lookYaw) * Pitch(-1.2f * breath);
    b[P::ArmLeft].rotation = Limb(kLeft, 2 + 1.5f * breath, 5 + 1.5f * breath);
    b[P::ArmRight].rotation = Limb(kRight, 2 + 1.5f * breath, 5 + 1.5f * breath);
    return b.Flat();
}

// Shared by Walk and Run: legs swing opposite each other, each arm opposite its leg, hips turn
// with the leading leg while the shoulders counter-twist, and the body bobs twice per cycle.
struct Gait {
    float legSwing, legBias, armSwing, armBias, armOut, lean, hipTurn, shoulderTurn, bob, crouch;
};

HumanoidPose Locomotion(const Gait& g, float p) {
    Body b;
    float s = Wave(p);  // > 0: left leg forward
    b[P::Hips].offset = {0, g.bob * WaveCos(p, 2) - g.crouch, 0};
    b[P::Hips].rotation = Yaw(g.hipTurn * s);
    b[P::LegLeft].rotation = Limb(kLeft, g.legSwing * s + g.legBias, 0);
    b[P::LegRight].rotation = Limb(kRight, -g.legSwing * s + g.legBias, 0);
    b[P::Torso].rotation = Pitch(g.lean) * Yaw(-g.shoulderTurn * s);
    b[P::Head].rotation = Yaw((g.shoulderTurn - g.hipTurn) * s) * Pitch(-0.6f * g.lean);
    b[P::ArmLeft].rotation = Limb(kLeft, -g.armSwing * s + g.armBias, g.armOut);
    b[P::ArmRight].rotation = Limb(kRight, g.armSwing * s + g.armBias, g.armOut);
    return b.Flat();
}

HumanoidPose Walk(float p) { return Locomotion({25, 0, 22, 3, 6, 4, 5, 9, 0.022f, 0.022f}, p); }
// A run leans well into its stride and pumps its arms, so it reads as a run from a high camera
// even when the runner heads straight towards or away from it.
HumanoidPose Run(float p) { return Locomotion({44, 8, 58, 22, 10, 18, 7, 14, 0.045f, 0.05f}, p); }

// A hunched, limping lurch: the torso bent well forward with the head hanging ahead of it, a long
// step on the left and a short one on the right (the hips dip as it takes the weight), the body
// rolling toward each step, and both arms reaching ahead at uneven heights.
HumanoidPose ZombieRun(float p) {
    Body b;
    float s = Wave(p);                 // > 0: left leg forward
    float lurch = Wave(p, 1, 0.25f);   // the roll follows the stride a quarter behind
    float limp = std::max(0.0f, -s);   // the short right step carries the weight
    b[P::Hips].offset = {0.03f * lurch, 0.035f * WaveCos(p, 2) - 0.045f - 0.02f * limp, 0};
    b[P::Hips].rotation = Yaw(8 * s) * Roll(6 * lurch);
    // The left leg swings far ahead and only a little back; the right one evenly and short, so
    // the right step lands barely past the left foot.
    b[P::LegLeft].rotation = Limb(kLeft, (s > 0 ? 44 : 20) * s + 6, 0) * Roll(-6 * lurch);
    b[P::LegRight].rotation = Limb(kRight, -26 * s + 6, 0) * Roll(-6 * lurch);
    b[P::Torso].rotation = Pitch(28) * Roll(-9 * lurch) * Yaw(-6 * s);
    // The head juts forward and lolls to one side, nodding with each step.
    b[P::Head].offset = {0, -0.02f, 0.05f};
    b[P::Head].rotation = Roll(16 + 5 * lurch) * Pitch(-12 + 6 * Wave(p, 2));
    // About 110° from a torso leaning 28° puts the hands a little below the shoulders, reaching.
    b[P::ArmLeft].rotation = Limb(kLeft, 114 + 9 * s, 6);
    b[P::ArmRight].rotation = Limb(kRight, 102 - 9 * s, 3);
    return b.Flat();
}

// Two-handed hold of a turret's handles; `recoil` 0..1 kicks arms up and shoulders back.
HumanoidPose AimBody(float breath, float recoil) {
    Body b;
    b[P::Hips].offset = {0, -0.03f, -0.03f * recoil};
    b[P::LegLeft].rotation = Limb(kLeft, 10, 4);  // left foot forward, a firm stance
    b[P::LegRight].rotation = Limb(kRight, -8, 4);
    b[P::Torso].rotation = Pitch(8 + 0.8f * breath - 7 * recoil);
    b[P::Head].rotation = Pitch(-6 - 0.8f * breath + 3 * recoil);
    for (auto [part, side] : {std::pair{P::ArmLeft, kLeft}, std::pair{P::ArmRight, kRight}}) {
        b[part].offset = {0, 0, -0.05f * recoil};
        b[part].rotation = Limb(side, 83 + 22 * recoil, -10);
    }
    return b.Flat();
}

HumanoidPose Aim(float p) { return AimBody(Wave(p), 0); }

HumanoidPose Shoot(float p) {
    // A sharp kick in the first tenth, then an eased return that ends exactly on Aim's first pose.
    float recoil = p < 0.1f ? p / 0.1f : 1 - Smooth(0.1f, 1, p);
    return AimBody(0, recoil);
}

HumanoidPose Press(float p) {
    Body b;
    float reach = Smooth(0, 0.35f, p) * (1 - Smooth(0.65f, 1, p));
    float poke = std::sin(kPi * std::clamp((p - 0.35f) / 0.3f, 0.0f, 1.0f));
    b[P::Hips].offset = {0, -0.03f * reach, 0};
    b[P::Torso].rotation = Pitch(12 * reach);
    b[P::Head].rotation = Pitch(10 * reach);  // eyes on the button
    b[P::ArmRight].offset = {0, 0, 0.04f * poke};
    b[P::ArmRight].rotation = Limb(kRight, 10 + 55 * reach, 4 - 8 * reach);
    b[P::ArmLeft].rotation = Limb(kLeft, 2, 6);
    return b.Flat();
}

// A zombie that has lost its prey: it turns its whole upper body to look left, lingers, looks right,
// lingers, faces front again and shrugs with its arms flung out; between times its arms hang half
// raised. Everything but the hunch is at rest at phase 0 and 1, so the cycle meets itself.
HumanoidPose Confused(float p) {
    Body b;
    float left = Smooth(0.0f, 0.12f, p) * (1 - Smooth(0.3f, 0.42f, p));
    float right = Smooth(0.42f, 0.54f, p) * (1 - Smooth(0.72f, 0.82f, p));
    float look = left - right;  // +1 looking left, −1 right
    float shrug = Smooth(0.8f, 0.87f, p) * (1 - Smooth(0.93f, 1.0f, p));
    float sway = Wave(p, 2);
    b[P::Hips].offset = {0, -0.04f - 0.015f * shrug, 0};
    b[P::Hips].rotation = Yaw(-14 * look);  // the feet pivot a little
    // Hunched like the zombie's run, so a lost zombie still reads as one: the shrug only
    // straightens it a little.
    b[P::Torso].rotation = Pitch(24 - 8 * shrug) * Yaw(-18 * look);
    b[P::Head].offset = {0, -0.02f, 0.05f};
    b[P::Head].rotation = Yaw(-34 * look) * Roll(12 * look + 4 * sway) * Pitch(-10 + 6 * shrug);
    for (auto [part, side] : {std::pair{P::ArmLeft, kLeft}, std::pair{P::ArmRight, kRight}}) {
        b[part].offset = {0, 0.06f * shrug, 0};  // shoulders up
        b[part].rotation = Limb(side, 38 + 4 * sway - 6 * shrug, 8 + 36 * shrug);
    }
    return b.Flat();
}

HumanoidPose Dance(float p) {
    Body b;
    float sway = Wave(p);                  // side to side once per cycle
    float beat = Wave(p, 2);               // two beats per cycle
    float bounce = std::fabs(Wave(p, 2));  // a hop on every beat
    float hipRoll = 8 * sway;
    b[P::Hips].offset = {0.08f * sway, 0.08f * bounce - 0.06f, 0};
    b[P::Hips].rotation = Roll(hipRoll) * Yaw(14 * sway);
    b[P::LegLeft].rotation = Roll(-hipRoll) * Pitch(-26 * std::max(0.0f, sway));   // knee up in turn
    b[P::LegRight].rotation = Roll(-hipRoll) * Pitch(-26 * std::max(0.0f, -sway));
    b[P::Torso].rotation = Roll(-2 * hipRoll) * Yaw(8 * sway) * Pitch(-4 * bounce);
    b[P::Head].rotation = Roll(1.5f * hipRoll) * Pitch(12 * beat);
    // Both arms up in a V, pumping in alternation.
    b[P::ArmLeft].rotation = Limb(kLeft, 12 + 8 * beat, 148 + 14 * beat);
    b[P::ArmRight].rotation = Limb(kRight, 12 - 8 * beat, 148 - 14 * beat);
    return b.Flat();
}

// A hit that throws the head and arms back, legs giving way into a sit, then a fall onto the back
// that speeds up like gravity, a small bounce, and the body lying flat on the ground.
HumanoidPose Die(float p) {
    Body b;
    float hit = Smooth(0, 0.12f, p) * (1 - Smooth(0.12f, 0.45f, p));
    float sink = Smooth(0.1f, 0.45f, p);
    float fallT = std::clamp((p - 0.3f) / 0.45f, 0.0f, 1.0f);
    float fall = fallT * fallT;
    float bounce = 0.05f * std::sin(kPi * std::clamp((p - 0.75f) / 0.2f, 0.0f, 1.0f));
    float lying = HumanoidRig::RestJoint(P::Hips).y - HumanoidRig::kTorsoHalfDepth;  // back on the floor

    float hipsBack = 10 * sink * (1 - fall);
    float legForward = 45 * sink * (1 - fall) - 4 * fall;  // thighs forward while sitting, flat at the end
    // While sitting down the body sinks exactly as far as the swung legs rise, so the feet stay planted.
    float legLength = HumanoidRig::RestBox(P::LegLeft).size.y;
    float feetPlanted = legLength * (1 - std::cos((legForward + hipsBack) * kPi / 180));
    b.local.bodyDrop = feetPlanted * (1 - fall) + lying * fall - bounce;
    b[P::Hips].rotation = Pitch(-88 * fall - hipsBack);
    b[P::LegLeft].rotation = Limb(kLeft, legForward, 6 * fall);
    b[P::LegRight].rotation = Limb(kRight, legForward + 6 * sink * (1 - fall), 10 * fall);
    b[P::Torso].rotation = Pitch(-18 * hit + 14 * sink * (1 - fall));
    b[P::Head].rotation = Yaw(25 * fall) * Pitch(-25 * hit + 10 * fall);
    b[P::ArmLeft].rotation = Limb(kLeft, 35 * hit + 20 * sink * (1 - fall), 20 + 50 * fall);
    b[P::ArmRight].rotation = Limb(kRight, 30 * hit + 25 * sink * (1 - fall), 25 + 40 * fall);
    return b.Flat();
}

constexpr std::array kMotions{
    Motion{"Idle", 3.0f, true, Idle},
    Motion{"Walk", 1.0f, true, Walk},
    Motion{"Run", 0.6f, true, Run},
    Motion{"ZombieRun", 0.75f, true, ZombieRun},
    Motion{"Aim", 2.0f, true, Aim},
    Motion{"Shoot", 0.45f, false, Shoot},
    Motion{"Press", 0.8f, false, Press},
    Motion{"Confused", 2.0f, true, Confused},
    Motion{"Dance", 1.2f, true, Dance},
    Motion{"Die", 1.4f, false, Die},
};

}  // namespace

std::span<const Motion> Motions() { return kMotions; }

const Motion* FindMotion(std::string_view name) {
    for (const Motion& m : kMotions)
        if (m.name == name) return &m;
    return nullptr;
}

}  // namespace Engine
