// HumanoidAttachment: finding the body, the points of its parts and the per-frame follow.
#include "engine/render/HumanoidAttachment.h"

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/HumanoidParts.h"
#include "engine/render/MeshRenderer.h"

namespace Engine {

namespace {

struct PartPoint {
    HumanoidPart part;
    Vec3 fromJoint;  ///< the point relative to the part's joint, rest orientation
};

// Points on the rig's rest boxes, so they sit where the renderer draws the parts.
PartPoint PointOf(AttachPart p) {
    auto centre = [](HumanoidPart part) { return PartPoint{part, HumanoidRig::RestBox(part).centre}; };
    auto upperHalf = [](HumanoidPart part) {
        PartBox box = HumanoidRig::RestBox(part);
        return PartPoint{part, box.centre + Vec3{0, box.size.y * 0.25f, 0}};
    };
    auto limbEnd = [](HumanoidPart part) {  // the centre of the capsule's far cap
        PartBox box = HumanoidRig::RestBox(part);
        return PartPoint{part, box.centre - Vec3{0, 0.5f * (box.size.y - box.size.x), 0}};
    };
    switch (p) {
        case AttachPart::Head: return centre(HumanoidPart::Head);
        case AttachPart::Chest: return upperHalf(HumanoidPart::Torso);
        case AttachPart::Hips: return centre(HumanoidPart::Hips);
        case AttachPart::LeftHand: return limbEnd(HumanoidPart::ArmLeft);
        case AttachPart::RightHand: return limbEnd(HumanoidPart::ArmRight);
        case AttachPart::LeftFoot: return limbEnd(HumanoidPart::LegLeft);
        case AttachPart::RightFoot: return limbEnd(HumanoidPart::LegRight);
    }
    return centre(HumanoidPart::Head);
}

MeshRenderer* HumanoidOn(const Object& o) {
    for (const auto& c : o.Components())
        if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->mesh == MeshKind::Humanoid && !c->destroying_) return r;
    return nullptr;
}

}  // namespace

bool HumanoidAttachment::IsAbove(const MeshRenderer& body) const {
    for (const Object* o = GetObject().Parent(); o; o = o->Parent())
        if (o == &body.GetObject()) return true;
    return false;
}

MeshRenderer* HumanoidAttachment::Body() {
    if (MeshRenderer* r = body_.Get(); r && r->mesh == MeshKind::Humanoid && IsAbove(*r)) return r;
    body_ = {};
    for (const Object* o = GetObject().Parent(); o && !body_; o = o->Parent()) body_ = HumanoidOn(*o);
    return body_.Get();
}

void HumanoidAttachment::Follow() {
    if (MeshRenderer* body = Body()) {
        Place(*body);
    } else if (!warned_) {
        warned_ = true;
        Log::Warning(Format("HumanoidAttachment on '{0}' has no humanoid MeshRenderer above it, so it stays where it is: "
                            "put its object under a unit's",
                            GetObject().Path()));
    }
}

void HumanoidAttachment::Place(MeshRenderer& body) {
    const HumanoidPose& pose = body.CurrentPose();
    const PartPoint point = PointOf(part);
    const Quat partRotation = pose[point.part].rotation;
    // In the body's local space, then through the renderer's size as the renderer draws it.
    const Vec3 onBody = HumanoidPartPoint(point.part, pose, point.fromJoint + offset).Scale(body.size);
    const Quat turn = partRotation * rotation;
    Transform& t = GetTransform();
    Vec3 local;
    Quat localTurn;
    if (GetObject().Parent() == &body.GetObject()) {
        local = onBody;  // the usual case, a child of the unit: no world round trip
        localTurn = turn;
    } else {
        const Transform& bodyT = body.GetTransform();
        const Transform& parent = *t.Parent();
        local = parent.InverseTransformPoint(bodyT.TransformPoint(onBody));
        localTurn = parent.Rotation().Inverse() * bodyT.Rotation() * turn;
    }
    // A unit holding still writes nothing, so transform watchers (colliders, agents) see no move.
    if (local == t.LocalPosition() && localTurn.Normalized() == t.LocalRotation()) return;
    t.SetLocalPose(local, localTurn, t.LocalScale());
}

void HumanoidAttachment::OnEnable() {
    warned_ = false;
    // It first moves in this frame's (or the next) AfterPostUpdate phase, not here: reading the pose
    // now would fix the renderer's animator lookup before code has added the animator.
    App::Current()->GetService<HumanoidAttachments>().Register(this);
}

void HumanoidAttachment::OnDisable() {
    if (App* app = App::Current())
        if (auto* service = app->FindService<HumanoidAttachments>()) service->Unregister(this);
}

HumanoidAttachments::HumanoidAttachments(App& app) {
    app.AddPhaseHook(Phase::AfterPostUpdate, [this] { Update(); });
}

void HumanoidAttachments::Update() {
    // Indexing, not iterators: a Follow that logs may reach code that enables another attachment.
    for (size_t i = 0; i < attachments_.size(); ++i) attachments_[i]->Follow();
}

}  // namespace Engine
