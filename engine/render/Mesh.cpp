// Primitive mesh builders. Every builder emits outward normals and clockwise front faces; the
// smooth normals are averaged last, over vertices that share a position.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/Error.h"

namespace Engine {

namespace {

// Builds the primitive shapes by appending vertices and triangles to a MeshData. Flat shapes list
// their corners directly, while round bodies sweep a profile through AddLathe and take flat caps
// from AddDisc. Triangles go through AddTriangle, which settles the winding from an outward
// direction, so builders may list corners in either order. Corners are repeated wherever faces
// need different normals, and Finish has to run after the last vertex because it joins those
// copies by position and measures the bounds.
constexpr float kPi = 3.14159265358979f;

// Appends a triangle whose front (clockwise from outside) faces along `outward`.
void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    // Only the sign of the dot product matters, so `outward` needs no unit length and may be a
    // rough direction, such as a sum of vertex normals.
    Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    // Standard cross product along the outward side means clockwise in our left-handed world.
    if (Dot(Cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// The smooth normal starts as a copy of the face normal and is replaced in Finish. The returned
// index stays valid because vertices are only appended.
uint32_t AddVertex(MeshData& m, Vec3 p, Vec3 n) {
    m.vertices.push_back({p, n, n});
    return static_cast<uint32_t>(m.vertices.size() - 1);
}

// Two passes: the first sums the normals of all vertices at a position, the second normalizes each
// sum. At a box corner the normals +x, +y and +z add up to (1, 1, 1), giving about 0.577 on each
// axis.
void Finish(MeshData& m) {
    std::map<std::tuple<int, int, int>, Vec3> sums;
    auto key = [](Vec3 p) {
        // Rounding to steps of 1/10000 unit lets points that differ only by float error, such as
        // the two ends of a round seam, share a key: 0.5 and 0.50000003 both become 5000.
        return std::tuple<int, int, int>(static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                                         static_cast<int>(std::lround(p.z * 1e4f)));
    };
    for (auto& v : m.vertices) sums[key(v.position)] += v.normal;
    m.bounds = Bounds{};
    for (auto& v : m.vertices) {
        Vec3 s = sums[key(v.position)].Normalized();
        // Opposite normals can cancel to a zero sum, which has no direction, so such a vertex
        // keeps its own normal.
        v.smoothNormal = s.SqrLength() > 0 ? s : v.normal;
        m.bounds.Encapsulate(v.position);
    }
}

// A ring-swept surface of revolution about y: profile points (radius, height, normal in the
// radial plane) from bottom to top.
struct ProfilePoint {
    float radius, height, normalRadial, normalY;
};

void AddLathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    uint32_t base = static_cast<uint32_t>(m.vertices.size());
    for (const auto& p : profile) {
        // Poles must collapse exactly, or sin(π) leaves sliver triangles around them.
        float radius = std::fabs(p.radius) < 1e-5f ? 0.0f : p.radius;
        // Runs to `segments` inclusive: the last column repeats the first position, so the faces
        // below need no wrap-around in their indices.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            Vec3 radial{std::sin(a), 0, std::cos(a)};
            AddVertex(m, radial * radius + Vec3{0, p.height, 0}, (radial * p.normalRadial + Vec3{0, p.normalY, 0}).Normalized());
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // Corners of one quad: i0 and i1 on the lower row, i2 and i3 above them. With base 0
            // and 16 segments a row holds 17 vertices, so r = 1, s = 2 gives 19, 20, 36 and 37.
            uint32_t i0 = base + r * row + s, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            Vec3 out = (m.vertices[i0].normal + m.vertices[i3].normal);
            if (m.vertices[i0].position == m.vertices[i1].position) {  // degenerate pole row
                AddTriangle(m, i0, i3, i2, out);
                continue;
            }
            AddTriangle(m, i0, i1, i3, out);
            // At a top pole i2 and i3 coincide, so the quad's second triangle would have no area
            // and is left out.
            if (m.vertices[i2].position != m.vertices[i3].position) AddTriangle(m, i0, i3, i2, out);
        }
    }
}

// A triangle fan around a centre vertex. It adds its own rim vertices with a flat normal, so a cap
// meeting a curved side keeps a hard shaded edge. `ny` is 1 or -1 and picks the side the disc
// faces.
void AddDisc(MeshData& m, float height, float radius, float ny, int segments) {
    uint32_t centre = AddVertex(m, {0, height, 0}, {0, ny, 0});
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(m, {std::sin(a) * radius, height, std::cos(a) * radius}, {0, ny, 0});
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) AddTriangle(m, centre, first + s, first + s + 1, {0, ny, 0});
}

}  // namespace

MeshData BuildBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // Two axes spanning the face.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // n and u are perpendicular unit axes, so v is one too, and the four sign combinations of
        // u and v give the face's corners at half a unit.
        Vec3 v = Cross(n, u);
        uint32_t a = AddVertex(m, (n - u - v) * 0.5f, n), b = AddVertex(m, (n + u - v) * 0.5f, n);
        uint32_t c = AddVertex(m, (n + u + v) * 0.5f, n), d = AddVertex(m, (n - u + v) * 0.5f, n);
        AddTriangle(m, a, b, c, n);
        AddTriangle(m, a, c, d, n);
    }
    Finish(m);
    return m;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        float t = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the bottom pole
        float radial = std::sin(t), y = -std::cos(t);
        // The point on the unit circle serves as the normal, and half of it as the position, which
        // gives diameter 1.
        profile.push_back({radial * 0.5f, y * 0.5f, radial, y});
    }
    AddLathe(m, profile, segments);
    Finish(m);
    return m;
}

MeshData BuildCapsule(int segments, int capRings) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= capRings; ++r) {  // bottom cap, pole to equator
        float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({std::sin(t) * 0.5f, -0.5f - std::cos(t) * 0.5f, std::sin(t), -std::cos(t)});
    }
    // The equator appears again at y = 0.5, so the band between the last row of the bottom cap, at
    // y = -0.5, and this row forms the straight wall.
    for (int r = 0; r <= capRings; ++r) {  // top cap, equator to pole
        float t = 0.5f * kPi * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({std::cos(t) * 0.5f, 0.5f + std::sin(t) * 0.5f, std::cos(t), std::sin(t)});
    }
    AddLathe(m, profile, segments);
    Finish(m);
    return m;
}

MeshData BuildCylinder(int segments) {
    MeshData m;
    // Two profile points with purely radial normals make a single band from y = -1 to 1.
    AddLathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, segments);
    AddDisc(m, 1, 0.5f, 1, segments);
    AddDisc(m, -1, 0.5f, -1, segments);
    Finish(m);
    return m;
}

MeshData BuildPlane() {
    MeshData m;
    Vec3 n{0, 1, 0};
    uint32_t a = AddVertex(m, {-0.5f, 0, -0.5f}, n), b = AddVertex(m, {0.5f, 0, -0.5f}, n);
    uint32_t c = AddVertex(m, {0.5f, 0, 0.5f}, n), d = AddVertex(m, {-0.5f, 0, 0.5f}, n);
    // Listed this way the cross product points to -y, against n, so AddTriangle stores a, c, b.
    AddTriangle(m, a, b, c, n);
    AddTriangle(m, a, c, d, n);
    Finish(m);
    return m;
}

MeshData BuildDisc(int segments) {
    MeshData m;
    AddDisc(m, 0, 0.5f, 1, segments);
    Finish(m);
    return m;
}

MeshData BuildRing(float innerFraction, int segments) {
    float inner = std::clamp(innerFraction, 0.0f, kMaxRingInner);
    // Without a hole the inner circle would shrink to one point and leave triangles with no area,
    // so the disc fan is used instead.
    if (inner <= 0) return BuildDisc(segments);
    MeshData m;
    const Vec3 up{0, 1, 0};
    for (int s = 0; s <= segments; ++s) {
        float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        Vec3 radial{std::sin(a), 0, std::cos(a)};
        AddVertex(m, radial * (0.5f * inner), up);
        AddVertex(m, radial * 0.5f, up);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        // Vertices alternate inner, outer, so each step around advances by two: s = 3 uses 6 and 7
        // here and 8 and 9 at the next angle.
        uint32_t i0 = 2 * s, o0 = i0 + 1, i1 = i0 + 2, o1 = i0 + 3;
        AddTriangle(m, i0, o0, o1, up);
        AddTriangle(m, i0, o1, i1, up);
    }
    Finish(m);
    return m;
}

MeshData BuildQuad() {
    MeshData m;
    Vec3 n{0, 0, -1};
    uint32_t a = AddVertex(m, {-0.5f, -0.5f, 0}, n), b = AddVertex(m, {0.5f, -0.5f, 0}, n);
    uint32_t c = AddVertex(m, {0.5f, 0.5f, 0}, n), d = AddVertex(m, {-0.5f, 0.5f, 0}, n);
    AddTriangle(m, a, b, c, n);
    AddTriangle(m, a, c, d, n);
    Finish(m);
    return m;
}

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return BuildBox();
        case MeshKind::Sphere: return BuildSphere();
        case MeshKind::Capsule: return BuildCapsule();
        case MeshKind::Cylinder: return BuildCylinder();
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Disc: return BuildDisc();
        case MeshKind::Ring: return BuildRing(kDefaultRingInner);
        // Humanoid and Count leave the switch here and reach the throw.
        default: break;
    }
    throw Error(ErrorKind::Argument, "BuildMesh: the humanoid is drawn as parts and has no mesh of its own");
}

}  // namespace Engine
