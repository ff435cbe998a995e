// Transform: an object's local position, rotation and scale, and the world pose derived from its
// parents. Every object has exactly one (a RectTransform on user-interface objects).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"
#include "engine/math/Vec.h"

namespace Engine {

/// Position, rotation and scale of an object relative to its parent.
class Transform : public Component {
public:
    Transform() { isTransform_ = true; }

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p);
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    /// Local rotation as Euler degrees in [0, 360).
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s);
    /// Sets all three local values at once (one world-pose update).
    void SetLocalPose(Vec3 position, const Quat& rotation, Vec3 scale);

    /// World position.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    /// World rotation.
    Quat Rotation() const;
    void SetRotation(const Quat& q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    void SetPositionAndRotation(Vec3 p, const Quat& q);
    /// World scale, approximated as the product of the local scales up the chain.
    Vec3 LossyScale() const;

    /// World directions of the local axes.
    Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }

    /// Local-to-world matrix (cached, rebuilt after a change up the chain).
    const Mat4& LocalToWorld() const;
    Mat4 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec3 TransformPoint(Vec3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
    Vec3 InverseTransformPoint(Vec3 world) const { return WorldToLocal().MultiplyPoint3x4(world); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }

    /// Moves by a world-space offset.
    void Translate(Vec3 worldOffset) { SetPosition(Position() + worldOffset); }
    /// Turns about the local axes by Euler degrees (z, x, y).
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }
    /// Turns so that forward points at `target`.
    void LookAt(Vec3 target, Vec3 up = Vec3::Up()) { SetRotation(Quat::LookRotation(target - Position(), up)); }

    /// The parent's transform, or nullptr at the root.
    Transform* Parent() const;
    /// Grows every time the world pose of this transform changes (for caches such as colliders).
    uint64_t ChangeCount() const { return changeCount_; }

    /// Marks the cached world pose of this transform and its descendants stale.
    void MarkWorldDirty();

    /// Transforms whose world pose changed since the journal last started anew, each listed once
    /// (the physics world reads it so a query sees colliders moved earlier in the same frame).
    static const std::vector<HandleId>& MovedJournal() { return journal_; }
    /// Which journal MovedJournal() is; grows every time it starts anew.
    static uint32_t MovedJournalGeneration() { return journalGeneration_; }
    /// Starts an empty journal; the App does this at the start of every frame.
    static void RestartMovedJournal() {
        journal_.clear();
        ++journalGeneration_;
    }
    /// Takes over another transform's local pose as it is, without the change hook (a derived
    /// kind replacing the plain transform of a new object must not read it as a move).
    void CopyPoseFrom(const Transform& other);

protected:
    /// Called after the local pose changed; RectTransform keeps its anchored position in step.
    virtual void OnLocalPoseChanged() {}

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_{1, 1, 1};

private:
    mutable Mat4 world_;
    mutable bool worldDirty_ = true;
    uint64_t changeCount_ = 0;
    uint32_t journaled_ = 0;  ///< the journal generation this transform was last listed in

    static inline std::vector<HandleId> journal_;
    static inline uint32_t journalGeneration_ = 1;
};

}  // namespace Engine
