// UiService: the App's user-interface state — the screen the canvases lay out for, the enabled
// canvases, the shared font atlas, the flattened element list in draw order (also used by
// pointer ray casts) and the frame's draw list for the renderer's UI pass.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "engine/render/Screen.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiGraphic.h"

namespace Engine {

class Canvas;

/// One drawable element of a canvas, in draw order.
struct UiElement {
    UiGraphic* graphic = nullptr;
    RectTransform* rect = nullptr;
    float alpha = 1;             ///< product of the canvas groups above it
    bool blocksRaycasts = true;  ///< every canvas group above it blocks the pointer
    int clip = -1;               ///< index into UiService::Clips(), or −1
    // Screen quad for ray casts, refreshed when the transform changes.
    std::array<Vec2, 4> corners{};
    Vec2 boundsMin, boundsMax;
    uint64_t cornersVersion = UINT64_MAX;
};

/// A clipping rectangle in screen pixels (a UiClip and every clip above it, intersected).
struct UiClipRect {
    Vec2 min, max;
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

/// The user-interface service of an App.
class UiService : public Service {
public:
    explicit UiService(App& app);
    ~UiService() override;

    App& GetApp() const { return app_; }

    // ---- screen ----
    /// The App's screen (size and safe area in pixels, origin bottom-left).
    Screen& GetScreen() const { return screen_; }
    /// Resizes the screen (the safe area becomes the whole screen) and lays every canvas out.
    void SetScreen(int width, int height);
    /// Resizes the screen with a safe area and lays every canvas out.
    void SetScreen(int width, int height, PixelRect safeArea);
    /// Lays every canvas out again when the screen changed since the last layout; runs at the
    /// start of every frame and before every ray cast and draw-list build.
    void SyncScreen();

    // ---- canvases ----
    void RegisterCanvas(Canvas& canvas);
    void UnregisterCanvas(Canvas& canvas);
    /// Enabled canvases in draw order (sorting order, then the order they were enabled in).
    std::vector<Canvas*> Canvases() const;

    // ---- fonts ----
    /// Fonts used by text labels; call before the first label is drawn.
    void SetFontPaths(std::string regular, std::string bold);
    /// The shared atlas, loaded on first use (throws a data error naming a missing font file).
    FontAtlas& Fonts();

    /// The texture and UV that untextured quads use: the font atlas's white block, so plain
    /// images batch with text (a small white image when the fonts can not be loaded).
    const Image* WhiteTexture(Vec2& uv);

    // ---- elements ----
    /// Something that changes which elements exist or block the pointer happened.
    void MarkStructureChanged() { ++structureVersion_; }
    /// Elements in draw order (first is drawn first, behind), rebuilt once per frame or after a
    /// structural change; screen quads are refreshed before they are returned.
    const std::vector<UiElement>& Elements();
    const std::vector<UiClipRect>& Clips() const { return clips_; }

    // ---- drawing ----
    /// The draw list of the current frame, built on first request in a frame.
    const UiDrawList& DrawList();
    /// Builds the draw list now from the current state of every canvas.
    const UiDrawList& BuildDrawList();

private:
    struct Chunk {
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
        const Image* texture;
        int clip;
        Vec2 min, max;
        int depth;
        uint32_t order;
    };
    void Flatten();
    void FlattenObject(Object& obj, float alpha, bool blocks, int clip);
    void RefreshCorners(UiElement& e);
    void AssignDepths();

    App& app_;
    Screen& screen_;
    int laidOutWidth_ = 0, laidOutHeight_ = 0;
    PixelRect laidOutSafeArea_;
    std::vector<Ref<Canvas>> canvases_;
    std::string regularFont_ = FontAtlas::kRegularPath, boldFont_ = FontAtlas::kBoldPath;
    std::unique_ptr<FontAtlas> fonts_;
    bool fontsFailed_ = false;
    std::vector<HandleId> reportedErrors_;  ///< graphics whose build failed, reported once each
    Image fallbackWhite_;

    std::vector<UiElement> elements_;
    std::vector<UiClipRect> clips_;
    uint64_t structureVersion_ = 1, flattenedVersion_ = 0;
    uint64_t flattenedFrame_ = UINT64_MAX;

    UiDrawList drawList_;
    uint64_t drawnFrame_ = UINT64_MAX;
    UiMesh scratch_;
    std::vector<UiVertex> chunkVertices_;
    std::vector<uint32_t> chunkIndices_;
    std::vector<Chunk> chunks_;
};

/// The running App's UiService.
UiService& Ui();

}  // namespace Engine
