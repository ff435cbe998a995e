// GalleryScene: the UI gallery scene file loaded into a headless App the way the runner loads it
// (engine types registered, engine services connected), with its log captured and pointer helpers.
#pragma once

#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace GalleryTesting {

/// An App that played the first frame of scenes/UIGallery.json from the source tree's resources.
class GalleryScene {
public:
    /// Lays the canvas out for a screen of `width` × `height` pixels, then loads the scene.
    explicit GalleryScene(int width = 1080, int height = 1920);
    ~GalleryScene();
    GalleryScene(const GalleryScene&) = delete;
    GalleryScene& operator=(const GalleryScene&) = delete;

    /// The object at `path` ("Canvas/Panel/CenterButton"); fails the test when it is missing.
    Engine::Object& Find(const std::string& path);
    /// Centre of an object's rectangle in screen pixels.
    Engine::Vec2 CentreOf(const std::string& path);

    void Step(int frames = 1);
    /// Press and release at a screen point, one frame each.
    void Tap(Engine::Vec2 screen);
    /// Info lines that equal `text` exactly.
    int InfoLines(const std::string& text) const;

    Engine::App app;
    Engine::CaptureLogSink logs;
};

}  // namespace GalleryTesting
