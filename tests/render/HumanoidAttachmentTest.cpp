// HumanoidAttachment against what the renderer draws: a helmet stays on the drawn head through
// Idle, Run and the fall of Die while its carrier moves after the animators ran; every part's point
// rides on its drawn part; a missing body is one warning and no move.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/HumanoidAttachment.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/Renderer.h"

using namespace Engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

const char* kController = R"({
  "parameters": [{"name": "Run", "type": "bool"}, {"name": "Die", "type": "trigger"}],
  "states": [{"name": "Idle", "motion": "Idle"}, {"name": "Run", "motion": "Run"},
             {"name": "Dead", "motion": "Die", "loop": false, "final": true}],
  "transitions": [
    {"from": "any", "to": "Dead", "duration": 0.1, "conditions": [{"parameter": "Die", "mode": "if"}]},
    {"from": "Idle", "to": "Run", "duration": 0.2, "conditions": [{"parameter": "Run", "mode": "if"}]}]
})";

/// Walks its object round a circle, turning as it goes, after every animator has posed the frame.
class CircleWalker : public Component {
public:
    void OnPostUpdate(float dt) override {
        angle += dt;
        GetTransform().SetPositionAndRotation({3 * std::sin(angle), 0.2f * angle, 3 * std::cos(angle)},
                                              Quat::Euler(0, angle * 57.29578f + 90, 0));
    }
    float angle = 0;
};

/// Every part of the unit in a colour of its own, so its drawn instance can be found.
Rgba PartColour(HumanoidPart part) { return {0.1f * static_cast<float>(part) + 0.05f, 0.5f, 0.25f}; }

class HumanoidAttachmentTest : public ::testing::Test {
protected:
    App app;
    Renderer& renderer = app.GetService<Renderer>();
    RecordingDevice* device = nullptr;
    Object* carrier = nullptr;
    Object* unit = nullptr;

    void SetUp() override {
        auto d = std::make_unique<RecordingDevice>(true);
        device = d.get();
        renderer.UseDevice(std::move(d));
        Object& cam = app.CreateObject("Main Camera");
        cam.GetTransform().SetPosition({0, 8, -12});
        cam.GetTransform().LookAt({0, 0, 0});
        cam.AddComponent<Camera>().main = true;
        carrier = &app.CreateObject("Carrier");
        unit = &app.CreateObject("Boss", carrier);
        unit->GetTransform().SetLocalPose({0.5f, 0, 0}, Quat::Euler(0, 30, 0), {1.2f, 1.2f, 1.2f});
        auto& body = unit->AddComponent<MeshRenderer>();
        body.mesh = MeshKind::Humanoid;
        body.size = {1.1f, 1.1f, 1.1f};
        for (size_t i = 0; i < kHumanoidPartCount; ++i) body.partTints[i] = PartColour(static_cast<HumanoidPart>(i));
    }

    /// Added after the attachments, so the phase, not creation order, puts them after the pose.
    Animator& Animate() {
        auto& animator = unit->AddComponent<Animator>();
        animator.controller = AnimatorController::FromJson(nlohmann::json::parse(kController), "test/Boss");
        carrier->AddComponent<CircleWalker>();
        return animator;
    }

    HumanoidAttachment& Attach(Object& parent, AttachPart part, Vec3 offset = {}) {
        Object& o = app.CreateObject("Gear", &parent);
        auto& a = o.AddComponent<HumanoidAttachment>();
        a.part = part;
        a.offset = offset;
        return a;
    }

    void Frame() {
        app.Step(kDt, kDt);
        renderer.RenderFrame(540, 960);
    }

    /// The model matrix the last frame drew a part of the unit with.
    Mat4 Drawn(HumanoidPart part) const {
        const Rgba c = PartColour(part);
        for (const RecordedDraw& d : device->Draws())
            for (const InstanceData& i : d.instances)
                if (d.pipeline == Pipeline::Lit && std::fabs(i.color.r - c.r) < 1e-4f && std::fabs(i.color.g - c.g) < 1e-4f) return i.model;
        ADD_FAILURE() << "part " << static_cast<int>(part) << " was not drawn";
        return {};
    }
};

Vec3 UpOf(const Mat4& m) { return Vec3{m.At(0, 1), m.At(1, 1), m.At(2, 1)}.Normalized(); }

struct HelmetCase {
    const char* name;
    bool underGear;  ///< the helmet hangs under an offset, turned object of the unit, not the unit itself
};

class Helmet : public HumanoidAttachmentTest, public ::testing::WithParamInterface<HelmetCase> {};

TEST_P(Helmet, StaysOnTheDrawnHeadThroughIdleRunDieAndAMovingCarrier) {
    Object* parent = unit;
    if (GetParam().underGear) {
        parent = &app.CreateObject("Gear", unit);
        parent->GetTransform().SetLocalPose({0.3f, 0.4f, -0.2f}, Quat::Euler(10, 70, 0), {0.8f, 0.8f, 0.8f});
    }
    // The head sphere is 0.28 tall: 0.14 up from its centre is the top of the head.
    HumanoidAttachment& helmet = Attach(*parent, AttachPart::Head, {0, 0.14f, 0});
    Animator& animator = Animate();

    float lowestTop = 10;
    Vec3 start;
    for (int frame = 0; frame < 250; ++frame) {
        if (frame == 40) animator.SetBool("Run", true);
        if (frame == 120) animator.SetTrigger("Die");
        Frame();
        if (frame == 0) start = carrier->GetTransform().Position();
        const Mat4 head = Drawn(HumanoidPart::Head);
        const Vec3 top = head.MultiplyPoint3x4({0, 0.5f, 0});
        const Transform& t = helmet.GetTransform();
        ASSERT_LT(Distance(t.Position(), top), 0.01f)
            << "frame " << frame << " in " << animator.CurrentStateName() << ": the helmet left the head";
        ASSERT_GT(Dot(t.Rotation() * Vec3::Up(), UpOf(head)), std::cos(1 * 0.0174533f)) << "frame " << frame << ": tilted off";
        lowestTop = std::min(lowestTop, top.y - carrier->GetTransform().Position().y);
    }
    EXPECT_EQ(animator.CurrentStateName(), "Dead");
    EXPECT_LT(lowestTop, 0.6f) << "the head went down with the fall";
    EXPECT_GT(Distance(carrier->GetTransform().Position(), start), 2.0f) << "the carrier moved";
}

INSTANTIATE_TEST_SUITE_P(Parents, Helmet, ::testing::Values(HelmetCase{"ChildOfTheUnit", false}, HelmetCase{"UnderAGearObject", true}),
                         [](const ::testing::TestParamInfo<HelmetCase>& info) { return std::string(info.param.name); });

struct PartCase {
    const char* name;
    AttachPart part;
    HumanoidPart drawn;
};

class PartPoints : public HumanoidAttachmentTest, public ::testing::WithParamInterface<PartCase> {};

TEST_P(PartPoints, RideOnTheAxisOfTheirDrawnPartAndTurnWithIt) {
    HumanoidAttachment& gear = Attach(*unit, GetParam().part);
    Animator& animator = Animate();
    animator.SetBool("Run", true);
    for (int frame = 0; frame < 60; ++frame) {
        Frame();
        const Mat4 part = Drawn(GetParam().drawn);
        // In the drawn primitive's own space (a unit box, sphere or two-unit capsule round the origin).
        const Vec3 p = part.Inverse().MultiplyPoint3x4(gear.GetTransform().Position());
        ASSERT_NEAR(p.x, 0, 1e-3f) << "frame " << frame;
        ASSERT_NEAR(p.z, 0, 1e-3f) << "frame " << frame;
        ASSERT_LE(std::fabs(p.y), 1.0f) << "frame " << frame << ": not within the part";
        ASSERT_GT(Dot(gear.GetTransform().Rotation() * Vec3::Up(), UpOf(part)), 0.9998f) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, PartPoints,
                         ::testing::Values(PartCase{"Head", AttachPart::Head, HumanoidPart::Head},
                                           PartCase{"Chest", AttachPart::Chest, HumanoidPart::Torso},
                                           PartCase{"Hips", AttachPart::Hips, HumanoidPart::Hips},
                                           PartCase{"LeftHand", AttachPart::LeftHand, HumanoidPart::ArmLeft},
                                           PartCase{"RightHand", AttachPart::RightHand, HumanoidPart::ArmRight},
                                           PartCase{"LeftFoot", AttachPart::LeftFoot, HumanoidPart::LegLeft},
                                           PartCase{"RightFoot", AttachPart::RightFoot, HumanoidPart::LegRight}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

TEST_F(HumanoidAttachmentTest, WithNoBodyAboveItWarnsOnceAndStaysUntilPutUnderOne) {
    CaptureLogSink logs;
    app.Logs().Attach(&logs);
    Object& hat = app.CreateObject("Hat");
    hat.GetTransform().SetPosition({7, 0, 7});
    auto& attachment = hat.AddComponent<HumanoidAttachment>();
    Frame();
    Frame();
    EXPECT_EQ(logs.Count(LogLevel::Warning, "HumanoidAttachment on 'Hat' has no humanoid MeshRenderer above it"), 1);
    EXPECT_EQ(hat.GetTransform().Position(), (Vec3{7, 0, 7}));
    hat.SetParent(unit);
    Frame();
    EXPECT_EQ(attachment.Body(), unit->GetComponent<MeshRenderer>());
    EXPECT_LT(Distance(hat.GetTransform().Position(), Drawn(HumanoidPart::Head).MultiplyPoint3x4({})), 1e-3f);
    EXPECT_EQ(logs.Count(LogLevel::Warning), 1);
    app.Logs().Detach(&logs);
}

/// Runs an action once, in its OnPostUpdate of a chosen frame: destruction from a hook.
class PostUpdateDo : public Component {
public:
    std::function<void()> action;
    int countdown = 0;
    void OnPostUpdate(float) override {
        if (countdown-- == 0 && action) action();
    }
};

TEST_F(HumanoidAttachmentTest, BodiesAndGearDestroyedFromHooksLeaveNothingDangling) {
    Attach(*unit, AttachPart::Head);
    Animate();
    Object& other = app.CreateObject("Other", carrier);
    other.AddComponent<MeshRenderer>().mesh = MeshKind::Humanoid;
    Object& hat = Attach(other, AttachPart::Head).GetObject();
    auto& killer = app.CreateObject("Killer").AddComponent<PostUpdateDo>();
    killer.countdown = 2;
    killer.action = [&] {
        app.DestroyNow(*unit);                            // body and helmet gone before the follow step
        app.Destroy(*other.GetComponent<MeshRenderer>());  // only the body's renderer, at the frame's end
    };
    for (int i = 0; i < 6; ++i) Frame();
    const Vec3 resting = hat.GetTransform().LocalPosition();
    Frame();
    EXPECT_EQ(hat.GetTransform().LocalPosition(), resting) << "with its body's renderer gone the hat stays put";
    EXPECT_EQ(hat.GetComponent<HumanoidAttachment>()->Body(), nullptr);
}

}  // namespace
