// Transform: local pose, cached world matrix, and world-space reads and writes.
#include "engine/core/Transform.h"

#include "engine/core/Object.h"

namespace Engine {

// Setters store local values, mark this transform and its descendants stale, then call
// OnLocalPoseChanged. The world matrix is rebuilt only when next read, recursing up through stale
// parents. World-space setters first convert their input into the parent's space. Position comes
// from that cached matrix, while rotation and lossy scale are recomputed up the chain on each
// call.
Transform* Transform::Parent() const {
    Object* p = GetObject().Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::MarkWorldDirty() {
    ++changeCount_;
    // Ten moves within one generation add one journal entry. Generations start at 1 and journaled_
    // at 0, so a new transform's first change is listed.
    if (journaled_ != journalGeneration_) {
        journaled_ = journalGeneration_;
        journal_.push_back(Handle());
    }
    worldDirty_ = true;
    // Children too, even when this was dirty already: they may have been read since.
    for (Object* child : GetObject().Children()) child->GetTransform().MarkWorldDirty();
}

void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    MarkWorldDirty();
    OnLocalPoseChanged();
}

void Transform::SetLocalRotation(const Quat& q) {
    localRotation_ = q.Normalized();
    MarkWorldDirty();
    OnLocalPoseChanged();
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    MarkWorldDirty();
    OnLocalPoseChanged();
}

void Transform::SetLocalPose(Vec3 p, const Quat& q, Vec3 s) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    localScale_ = s;
    MarkWorldDirty();
    OnLocalPoseChanged();
}

void Transform::CopyPoseFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    MarkWorldDirty();
}

const Mat4& Transform::LocalToWorld() const {
    if (worldDirty_) {
        Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
        Transform* parent = Parent();
        // The parent goes on the left so the local pose applies first: under an unrotated parent
        // at x = 10 with scale 2, local x = 1 lands at world x = 12.
        world_ = parent ? parent->LocalToWorld() * local : local;
        worldDirty_ = false;
    }
    return world_;
}

Vec3 Transform::Position() const {
    const Mat4& m = LocalToWorld();
    return {m.At(0, 3), m.At(1, 3), m.At(2, 3)};
}

void Transform::SetPosition(Vec3 p) {
    Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

Quat Transform::Rotation() const {
    Transform* parent = Parent();
    return parent ? (parent->Rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(const Quat& q) {
    Transform* parent = Parent();
    // Solves parent * local = q for local. With the parent at yaw 90, a requested world yaw of 120
    // stores 30.
    SetLocalRotation(parent ? parent->Rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, const Quat& q) {
    Transform* parent = Parent();
    if (parent) {
        localPosition_ = parent->InverseTransformPoint(p);
        localRotation_ = (parent->Rotation().Inverse() * q).Normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.Normalized();
    }
    // Both values are in place before this one walk over the descendants, and the hook sees the
    // complete pose.
    MarkWorldDirty();
    OnLocalPoseChanged();
}

Vec3 Transform::LossyScale() const {
    Transform* parent = Parent();
    return parent ? parent->LossyScale().Scale(localScale_) : localScale_;
}

}  // namespace Engine
