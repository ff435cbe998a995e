// Camera: conversions between world, viewport and screen through the projection in force, the
// standard and the set projection, and the main-camera lookup.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Error.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

using namespace Engine;

namespace {

// Places a Camera in a real App and checks its results against geometry worked out in the tests,
// without drawing a frame. CameraConversions aims one tilted camera and repeats its round trips
// over several window shapes and projections. CameraTest builds its own cameras for exact values,
// for setting and resetting a projection, and for the choice of main camera. Tests that depend on
// the projection set the Screen size first, because the standard projection takes its aspect from
// it.
void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Takes away the part of the offset that runs along the ray and measures what is left. The
// direction must have length 1. With origin 0, direction +Z and p = (3, 0, 5), the part along is 5
// and the result 3. A point behind the origin can score 0 too, so the ray test checks the side
// separately.
float DistanceToRay(const Ray& r, Vec3 p) {
    Vec3 d = p - r.origin;
    return (d - r.direction * Dot(d, r.direction)).Length();
}

struct CameraCase {
    // Becomes part of the gtest name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    int width, height;
    bool orthographic;
    bool fixedWidthProjection;  // a set projection that takes the field of view as horizontal
};

class CameraConversions : public ::testing::TestWithParam<CameraCase> {
protected:
    App app;
    // Not owned: the camera belongs to its object in app.
    Camera* cam = nullptr;
    void SetUp() override {
        const CameraCase& c = GetParam();
        app.GetService<Screen>().SetSize(c.width, c.height);
        Object& o = app.CreateObject("Camera");
        // Off the origin, pitched and yawed, so a swapped axis or a wrong sign cannot cancel out.
        o.GetTransform().SetPositionAndRotation({2, 12, -9}, Quat::Euler(50, 15, 0));
        cam = &o.AddComponent<Camera>();
        cam->orthographic = c.orthographic;
        cam->orthographicSize = 7;
        if (c.fixedWidthProjection) {
            Mat4 p = cam->StandardProjection();
            // The standard perspective divides its x scale by the aspect; multiplying by aspect /
            // 0.5625 cancels that, so the view's width no longer depends on the window. Scaling y
            // by the same k keeps the proportions of the picture.
            float k = cam->Aspect() / 0.5625f;
            // Two entries are set, so the new matrix has to start as the identity for z and w to
            // pass through unchanged.
            Mat4 s;
            s.Set(0, 0, k);
            s.Set(1, 1, k);
            cam->SetProjectionMatrix(s * p);
        }
    }
};

TEST_P(CameraConversions, WorldToScreenAndBackReturnsThePoint) {
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 1, 4}, Vec3{-5, 0.5f, 8}, Vec3{1, 4, -2}}) {
        Vec3 screen = cam->WorldToScreenPoint(p);
        ExpectNear(cam->ScreenToWorldPoint(screen), p, 2e-3f, "screen round trip");
        Vec3 viewport = cam->WorldToViewportPoint(p);
        ExpectNear(cam->ViewportToWorldPoint(viewport), p, 2e-3f, "viewport round trip");
        // The tolerance is looser than for world points because these are pixels, with values in
        // the hundreds or thousands.
        EXPECT_NEAR(screen.x, viewport.x * GetParam().width, 1e-2f);
        EXPECT_NEAR(screen.y, viewport.y * GetParam().height, 1e-2f);
        // For the origin the offset is (-2, -12, 9), which comes to about 14.4 along this camera's
        // forward.
        float along = Dot(p - cam->GetTransform().Position(), cam->GetTransform().Forward());
        EXPECT_NEAR(viewport.z, along, 1e-3f) << "viewport z is the distance along the forward";
    }
}

TEST_P(CameraConversions, ScreenRayPassesThroughThePointItCameFrom) {
    for (Vec3 p : {Vec3{0, 0, 0}, Vec3{3, 1, 4}, Vec3{-5, 0.5f, 8}}) {
        Vec3 screen = cam->WorldToScreenPoint(p);
        Ray ray = cam->ScreenPointToRay(screen);
        EXPECT_LT(DistanceToRay(ray, p), 2e-3f);
        // Needed beside the distance check, which measures to the endless line and would accept a
        // point behind the ray.
        EXPECT_GT(Dot(p - ray.origin, ray.direction), 0) << "the point lies ahead of the ray";
        EXPECT_NEAR(Dot(ray.origin - cam->GetTransform().Position(), cam->GetTransform().Forward()), cam->nearClip, 1e-3f)
            << "the ray starts on the near plane";
        Ray viewportRay = cam->ViewportPointToRay(cam->WorldToViewportPoint(p));
        EXPECT_LT(DistanceToRay(viewportRay, p), 2e-3f);
    }
}

// The two set projections fall on either side of k = 1: 1080 / 2400 = 0.45 gives 0.8, and 1440 /
// 1080 gives about 2.37.
INSTANTIATE_TEST_SUITE_P(WindowShapes, CameraConversions,
                         ::testing::Values(CameraCase{"PortraitPhone", 1080, 1920, false, false},
                                           CameraCase{"Landscape", 1920, 1080, false, false},
                                           CameraCase{"Square", 640, 640, false, false},
                                           CameraCase{"TallWithSetProjection", 1080, 2400, false, true},
                                           CameraCase{"OrthographicPortrait", 1080, 1920, true, false},
                                           CameraCase{"OrthographicWithSetProjection", 1440, 1080, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class CameraTest : public ::testing::Test {
protected:
    App app;
    Camera& MakeCamera(const char* name, bool isMain, Object* parent = nullptr) {
        Camera& c = app.CreateObject(name, parent).AddComponent<Camera>();
        c.main = isMain;
        return c;
    }
};

TEST_F(CameraTest, LooksAlongPlusZWithPlusXRightAndPlusYUp) {
    app.GetService<Screen>().SetSize(1000, 1000);
    Camera& c = MakeCamera("Camera", true);
    ExpectNear(c.WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10}, 1e-5f, "straight ahead");
    EXPECT_GT(c.WorldToViewportPoint({1, 0, 10}).x, 0.5f);
    EXPECT_GT(c.WorldToViewportPoint({0, 1, 10}).y, 0.5f);
    // 60° vertical field of view: the top edge at distance 10 is 10·tan 30° above the centre.
    EXPECT_NEAR(c.WorldToViewportPoint({0, 10 * std::tan(0.5235988f), 10}).y, 1.0f, 1e-4f);
}

TEST_F(CameraTest, StandardProjectionFollowsTheScreenAndResetRestoresIt) {
    app.GetService<Screen>().SetSize(1080, 1920);
    Camera& c = MakeCamera("Camera", true);
    // The aspect is 1080 / 1920 = 0.5625; the other arguments are the values of a newly added
    // camera.
    EXPECT_EQ(c.ProjectionMatrix(), Mat4::Perspective(60, 0.5625f, 0.3f, 1000));
    Mat4 set = c.ProjectionMatrix();
    set.Set(0, 0, set.At(0, 0) * 0.8f);
    c.SetProjectionMatrix(set);
    app.GetService<Screen>().SetSize(1920, 1080);
    EXPECT_EQ(c.ProjectionMatrix(), set) << "a set projection stays when the screen changes";
    EXPECT_TRUE(c.HasCustomProjection());
    c.ResetProjectionMatrix();
    EXPECT_FALSE(c.HasCustomProjection());
    // Reset goes back to the rule and not to an old matrix: the aspect is that of the present 1920
    // × 1080 screen.
    EXPECT_EQ(c.ProjectionMatrix(), Mat4::Perspective(60, 1920.0f / 1080.0f, 0.3f, 1000));
    c.orthographic = true;
    c.orthographicSize = 4;
    // With a half height of 4, the y scale is 1 / 4.
    EXPECT_NEAR(c.ProjectionMatrix().At(1, 1), 0.25f, 1e-6f) << "orthographic size is half the height";
}

TEST_F(CameraTest, ConversionsUseTheSetProjection) {
    app.GetService<Screen>().SetSize(1000, 1000);
    Camera& c = MakeCamera("Camera", true);
    Vec3 p{1, 0, 10};
    // Measured from the centre at 0.5, the point that stays put when the x scale changes. With 60°
    // and a square screen it is about 0.087, and doubling gives about 0.173.
    float before = c.WorldToViewportPoint(p).x - 0.5f;
    Mat4 doubled = c.StandardProjection();
    doubled.Set(0, 0, doubled.At(0, 0) * 2);
    c.SetProjectionMatrix(doubled);
    EXPECT_NEAR(c.WorldToViewportPoint(p).x - 0.5f, 2 * before, 1e-5f);
    EXPECT_NEAR(c.ScreenToWorldPoint(c.WorldToScreenPoint(p)).x, p.x, 1e-3f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledMainCameraInSceneOrder) {
    // An empty scene separates the two lookups: FindMain returns null, Main throws.
    EXPECT_EQ(Camera::FindMain(), nullptr);
    try {
        Camera::Main();
        FAIL() << "Main() without a main camera must throw";
    } catch (const Error& e) {
        EXPECT_EQ(e.Kind(), ErrorKind::MissingObject);
    }
    // Created first, so a lookup that ignored the main flag would return this one.
    Camera& notMain = MakeCamera("Overlay", false);
    Camera& first = MakeCamera("First", true);
    Camera& second = MakeCamera("Second", true);
    (void)notMain;
    EXPECT_EQ(&Camera::Main(), &first);
    // The root order is now Second, Overlay, First.
    second.GetObject().SetFirstSibling();
    EXPECT_EQ(&Camera::Main(), &second) << "scene order, not creation order";
    second.SetEnabled(false);
    EXPECT_EQ(&Camera::Main(), &first) << "a disabled camera is skipped";
    first.GetObject().SetActive(false);
    EXPECT_EQ(Camera::FindMain(), nullptr) << "a camera on an inactive object is skipped";
    Object& holder = app.CreateObject("Holder");
    Camera& nested = MakeCamera("Nested", true, &holder);
    holder.SetFirstSibling();
    // Enabled again so that Nested has a rival: Holder's child must win over a later root.
    second.SetEnabled(true);
    EXPECT_EQ(&Camera::Main(), &nested) << "depth first from the first root";
    // Nested goes with its parent, so its reference must not be used from here on. First is still
    // inactive, which leaves Second.
    app.DestroyNow(holder);
    EXPECT_EQ(&Camera::Main(), &second);
}

}  // namespace
