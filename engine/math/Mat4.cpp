// Mat4 on glm: TRS, GL projections and point/vector transforms.
#include "engine/math/Mat4.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

// Column vectors meet the rightmost factor first, so a point is scaled, then rotated, then moved.
Mat4 Mat4::TRS(Vec3 p, const Quat& r, Vec3 s) {
    glm::mat4 t = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z));
    glm::mat4 rot = glm::mat4_cast(glm::quat(r.w, r.x, r.y, r.z));
    glm::mat4 sc = glm::scale(glm::mat4(1.0f), glm::vec3(s.x, s.y, s.z));
    return Mat4{t * rot * sc};
}

Mat4 Mat4::Perspective(float fov, float aspect, float n, float f) {
    return Mat4{glm::perspective(glm::radians(fov), aspect, n, f)};
}

Mat4 Mat4::Orthographic(float size, float aspect, float n, float f) {
    // The size is a half-height: 5 with aspect 2 spans y from -5 to 5 and x from -10 to 10.
    float h = size, w = size * aspect;
    return Mat4{glm::ortho(-w, w, -h, h, n, f)};
}

Mat4 Mat4::Inverse() const { return Mat4{glm::inverse(m)}; }

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    // A w of 0 has no finite point, so the undivided values are returned.
    if (r.w != 0.0f) r /= r.w;
    return {r.x, r.y, r.z};
}

Vec3 Mat4::MultiplyPoint3x4(Vec3 p) const {
    glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
    // Zero w cancels translation, but scale still changes the length.
    glm::vec4 r = m * glm::vec4(v.x, v.y, v.z, 0.0f);
    return {r.x, r.y, r.z};
}

}  // namespace Engine
