// GalleryScene: resource folder, registration, scene source and the first frame.
#include "GalleryScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/Scene.h"
#include "engine/demo/DemoTypes.h"
#include "engine/input/Pointer.h"
#include "engine/registry/EngineTypes.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiService.h"

using namespace Engine;

namespace GalleryTesting {

// The order matters: the log sink goes first so that messages from registration and loading are
// captured, and types, services and screen size are in place before the scene loads and plays its
// first frame.
GalleryScene::GalleryScene(int width, int height) {
    app.Logs().Attach(&logs);
    app.GetService<ResourceFolder>().SetRoot(std::string(ORVEKIN_SOURCE_DIR) + "/resources");
    RegisterEngineTypes();
    Demo::RegisterDemoTypes();
    ConnectEngineServices(app);
    app.GetService<UiService>().SetScreen(width, height);
    app.SetSceneSource(std::make_unique<SceneFiles>(app));
    app.LoadSceneNow("UIGallery");
    Step();
}

// `logs` is declared after `app` and so destroyed before it; detaching here keeps the app from
// holding a pointer to a dead sink.
GalleryScene::~GalleryScene() { app.Logs().Detach(&logs); }

Object& GalleryScene::Find(const std::string& path) {
    Object* o = app.ActiveScene().Find(path);
    if (!o) {
        // Records the failure with the path, then throws, as there is no object to return a
        // reference to.
        ADD_FAILURE() << "the gallery has no object '" << path << "'";
        throw Error(ErrorKind::MissingObject, path);
    }
    return *o;
}

Vec2 GalleryScene::CentreOf(const std::string& path) {
    // Corners 0 and 2 are opposite, so their average is the centre.
    auto c = RectOf(Find(path)).GetWorldCorners();
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}

void GalleryScene::Step(int frames) {
    // A fixed step makes frames a measure of time: 60 are one second.
    for (int i = 0; i < frames; ++i) app.Step(1 / 60.0f, 1 / 60.0f);
}

void GalleryScene::Tap(Vec2 screen) {
    Pointer& pointer = app.GetService<Pointer>();
    // Each queued event gets its own frame.
    pointer.QueueDown(screen.x, screen.y);
    Step();
    pointer.QueueUp(screen.x, screen.y);
    Step();
}

int GalleryScene::InfoLines(const std::string& text) const {
    return static_cast<int>(std::count_if(logs.lines.begin(), logs.lines.end(), [&](const CaptureLogSink::Line& l) {
        return l.level == LogLevel::Info && l.text == text;
    }));
}

}  // namespace GalleryTesting
