// Quaternion operations on glm, with the engine's Euler order (z, x, y) and left-handed reading.
#include "engine/math/Quat.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

namespace Engine {
namespace {

// Converts between Quat and glm's quaternion, lets glm do most of the algebra, and guards against
// zero-length input, rounding past 1 before acos or asin, and the two signs of one rotation.
// Angles enter and leave in degrees and are radians only inside. RotateTowards builds on Angle and
// Slerp.
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

// glm's quaternion constructor takes w first.
glm::quat ToGlm(const Quat& q) { return glm::quat(q.w, q.x, q.y, q.z); }
Quat FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace

float WrapDegrees(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float DeltaAngle(float from, float to) {
    float d = WrapDegrees(to - from);
    // From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20.
    return d > 180.0f ? d - 360.0f : d;
}

Quat Quat::Euler(Vec3 deg) {
    glm::quat qx = glm::angleAxis(deg.x * kDeg2Rad, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(deg.y * kDeg2Rad, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(deg.z * kDeg2Rad, glm::vec3(0, 0, 1));
    // The rightmost factor turns a vector first, giving z, x, y; EulerAngles unpacks this same
    // product, so both must change together.
    return FromGlm(qy * qx * qz);
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.Normalized();
    // Normalized gives exact zero for a tiny axis, so comparing with 0 is enough.
    if (a.SqrLength() == 0) return Identity();
    return FromGlm(glm::angleAxis(degrees * kDeg2Rad, glm::vec3(a.x, a.y, a.z)));
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.Normalized();
    if (f.SqrLength() == 0) return Identity();
    Vec3 r = Cross(up, f).Normalized();
    if (r.SqrLength() == 0) {
        // Forward parallel to up: pick any right vector perpendicular to forward.
        r = Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Right(), f).Normalized();
    }
    // Both f and r are perpendicular unit vectors, so u is already unit length; it replaces up,
    // which may lean.
    Vec3 u = Cross(f, r);
    glm::mat3 basis(glm::vec3(r.x, r.y, r.z), glm::vec3(u.x, u.y, u.z), glm::vec3(f.x, f.y, f.z));
    return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.Normalized(), b = to.Normalized();
    if (a.SqrLength() == 0 || b.SqrLength() == 0) return Identity();
    return FromGlm(glm::rotation(glm::vec3(a.x, a.y, a.z), glm::vec3(b.x, b.y, b.z)));
}

Vec3 Quat::EulerAngles() const {
    // R = Ry · Rx · Rz; read x from m12 = −sin(x), then y and z from the remaining entries.
    glm::mat3 m = glm::mat3_cast(glm::normalize(ToGlm(*this)));
    auto at = [&](int r, int c) { return m[c][r]; };
    // Rounding could push the entry just past 1, where asin gives NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float ex, ey, ez;
    if (std::fabs(sx) < 0.99999f) {
        ex = std::asin(sx);
        ey = std::atan2(at(0, 2), at(2, 2));
        ez = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: fold z into y.
        ex = sx > 0 ? 1.5707963f : -1.5707963f;
        // Only y minus z (y plus z at -90) can be recovered: angles x 90, y 50, z 20 read back as
        // 90, 30, 0.
        ey = std::atan2(-at(2, 0), at(0, 0));
        ez = 0;
    }
    return {WrapDegrees(ex * kRad2Deg), WrapDegrees(ey * kRad2Deg), WrapDegrees(ez * kRad2Deg)};
}

Quat Quat::Inverse() const { return FromGlm(glm::inverse(ToGlm(*this))); }

Quat Quat::Normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : Identity();
}

Quat Quat::operator*(const Quat& o) const { return FromGlm(ToGlm(*this) * ToGlm(o)); }

Vec3 Quat::operator*(Vec3 v) const {
    glm::vec3 r = ToGlm(*this) * glm::vec3(v.x, v.y, v.z);
    return {r.x, r.y, r.z};
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

float Angle(const Quat& a, const Quat& b) {
    // A quaternion and its negative are the same rotation, hence the absolute value.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return d > 0.9999999f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Flipping b's sign keeps its rotation but takes the shorter arc.
    float sign = Dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
           a.w + (b.w * sign - a.w) * t};
    return r.Normalized();
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    glm::quat gb = ToGlm(b);
    if (Dot(a, b) < 0) gb = -gb;
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a), gb, t)));
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Returning here also keeps the division below from using a zero angle.
    if (angle <= 0.0f) return to;
    // With 90 degrees to go and a limit of 30, t is 1/3.
    return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.SqrLength() * b.SqrLength());
    if (denom < 1e-15f) return 0.0f;
    float c = std::clamp(Dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

}  // namespace Engine
