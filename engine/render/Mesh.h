// Meshes built in code: the primitive shapes every renderer draws, as CPU-side vertex and index
// lists. Sizes follow the common engine primitives; the renderer scales them per instance.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vec.h"

namespace Engine {

/// The shapes a MeshRenderer can draw.
enum class MeshKind : uint8_t {
    Box,       ///< unit cube centred on the origin
    Sphere,    ///< diameter 1, centred
    Capsule,   ///< diameter 1, height 2 along y, centred
    Cylinder,  ///< diameter 1, height 2 along y, centred
    Plane,     ///< 1 × 1 on the xz plane facing +y
    Disc,      ///< diameter 1 on the xz plane facing +y
    Ring,      ///< a Disc with a hole: outer diameter 1, inner radius a fraction of the outer
    Humanoid,  ///< our low-poly unit: parts posed by a PoseSource, feet at the origin, about 1.85 tall
    Count
};

/// Number of drawable mesh kinds.
inline constexpr int kMeshKindCount = static_cast<int>(MeshKind::Count);
/// Sides of the flat round meshes (discs and rings are seen large: aim markers, pads).
inline constexpr int kRoundSegments = 48;
/// Inner radius of a Ring when nothing else is said, as a fraction of the outer radius.
inline constexpr float kDefaultRingInner = 0.8f;
/// The widest hole a Ring can have (a thinner band would vanish between pixels).
inline constexpr float kMaxRingInner = 0.98f;

/// One vertex: position, the face normal used for shading, and the normal averaged over every
/// vertex at the same position (outline hulls extruded along it stay closed at hard edges).
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec3 smoothNormal;
};

/// A triangle list. Front faces wind clockwise seen from outside (left-handed world).
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    /// Box around every vertex.
    Bounds bounds;
    /// Number of triangles.
    uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

/// Unit cube centred on the origin.
MeshData BuildBox();
/// Sphere of diameter 1 with `segments` around and `rings` from pole to pole.
MeshData BuildSphere(int segments = 16, int rings = 10);
/// Capsule of diameter 1 and height 2 along y.
MeshData BuildCapsule(int segments = 16, int capRings = 5);
/// Cylinder of diameter 1 and height 2 along y, with flat caps.
MeshData BuildCylinder(int segments = 16);
/// 1 × 1 square on the xz plane facing +y.
MeshData BuildPlane();
/// Flat disc of diameter 1 on the xz plane facing +y.
MeshData BuildDisc(int segments = kRoundSegments);
/// Flat ring of outer diameter 1 on the xz plane facing +y; `innerFraction` (clamped to
/// 0..kMaxRingInner) is the hole's radius over the outer radius, 0 giving a disc.
MeshData BuildRing(float innerFraction, int segments = kRoundSegments);
/// A camera-facing square of side 1 on the xy plane (particles).
MeshData BuildQuad();
/// The primitive of a kind (Humanoid has none: it is drawn as parts; a Ring has the default hole).
MeshData BuildMesh(MeshKind kind);

}  // namespace Engine
