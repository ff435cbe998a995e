// UiService: element flattening in hierarchy order, and the draw-list build. Elements are
// batched like a canvas batcher does: each element gets a depth one above the deepest earlier
// element it overlaps with another texture or clip, and equal depths are grouped by texture,
// so non-overlapping elements share draw commands while every overlap keeps its order.
#include "engine/ui/UiService.h"

#include <algorithm>
#include <utility>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/math/Geometry.h"
#include "engine/ui/Canvas.h"

namespace Engine {

// Keeps a flattened element list and a batched draw list for the enabled canvases. Screen changes
// arrive through SyncScreen, hooked here into the Input phase and also called by Elements and
// BuildDrawList, so layout is current before either uses it. Flatten walks the canvases into
// elements_ and clips_. BuildDrawList turns those elements into chunks, gives them depths, sorts
// them and merges neighbours into commands. Starting the laid-out values from the current screen
// means that the first SyncScreen does nothing unless the screen has changed since construction.
UiService::UiService(App& app) : app_(app), screen_(app.GetService<Screen>()) {
    laidOutWidth_ = screen_.Width();
    laidOutHeight_ = screen_.Height();
    laidOutSafeArea_ = screen_.SafeArea();
    app.AddPhaseHook(Phase::Input, [this] { SyncScreen(); });
}
UiService::~UiService() = default;

// Throws MissingObject when no App is current, so it can not be used before the App exists or
// after it is gone.
UiService& Ui() {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "The user interface needs a running App");
    return app->GetService<UiService>();
}

// Size and safe area are both set before the one SyncScreen call, so canvases are laid out once,
// with matching values.
void UiService::SetScreen(int width, int height) {
    screen_.SetSize(width, height);
    screen_.SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height)});
    SyncScreen();
}

void UiService::SetScreen(int width, int height, PixelRect safeArea) {
    screen_.SetSize(width, height);
    screen_.SetSafeArea(safeArea);
    SyncScreen();
}

// Compares the screen with the values of the last layout, which makes repeated calls in a frame
// cheap. The new values are stored before the canvases run, so a nested call from ApplyScreen
// returns at once instead of recursing.
void UiService::SyncScreen() {
    if (screen_.Width() == laidOutWidth_ && screen_.Height() == laidOutHeight_ && screen_.SafeArea() == laidOutSafeArea_)
        return;
    laidOutWidth_ = screen_.Width();
    laidOutHeight_ = screen_.Height();
    laidOutSafeArea_ = screen_.SafeArea();
    for (Canvas* c : Canvases()) c->ApplyScreen(screen_);
    MarkStructureChanged();
}

// Registering a canvas twice has no effect. The position in canvases_ matters: it breaks ties
// between equal sorting orders in Canvases().
void UiService::RegisterCanvas(Canvas& canvas) {
    for (auto& r : canvases_)
        if (r.Get() == &canvas) return;
    canvases_.emplace_back(&canvas);
    MarkStructureChanged();
}

// Also sweeps out references that no longer resolve, so canvases that are gone do not pile up in
// the list.
void UiService::UnregisterCanvas(Canvas& canvas) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.Get() == &canvas; });
    MarkStructureChanged();
}

std::vector<Canvas*> UiService::Canvases() const {
    std::vector<Canvas*> out;
    for (auto& r : canvases_)
        if (Canvas* c = r.Get(); c && !c->GetObject().IsDestroying() && !c->IsNested()) out.push_back(c);
    // The sort must be stable, since canvases with the same sorting order have to stay in
    // registration order.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->SortingOrder() < b->SortingOrder(); });
    return out;
}

// Dropping the atlas makes the next Fonts() call load the new files, and clearing the failure flag
// lets WhiteTexture try the fonts again. References obtained from Fonts() earlier die with the old
// atlas.
void UiService::SetFontPaths(std::string regular, std::string bold) {
    regularFont_ = std::move(regular);
    boldFont_ = std::move(bold);
    fonts_.reset();
    fontsFailed_ = false;
}

FontAtlas& UiService::Fonts() {
    if (!fonts_) {
        try {
            fonts_ = std::make_unique<FontAtlas>(regularFont_, boldFont_);
        } catch (...) {
            // fonts_ stays null, so a direct call to Fonts() tries to load again, while
            // WhiteTexture reads this flag and goes straight to its fallback instead of retrying
            // for each plain image.
            fontsFailed_ = true;
            throw;
        }
    }
    return *fonts_;
}

const Image* UiService::WhiteTexture(Vec2& uv) {
    if (!fontsFailed_) {
        try {
            FontAtlas& f = Fonts();
            uv = f.WhiteUv();
            return &f.Texture();
        } catch (const std::exception&) {
            // Reported by the text labels that need the fonts; plain images still draw.
        }
    }
    // Filled once and kept as a member, so the returned pointer stays the same and the untextured
    // quads can still batch. The buffer holds 4 × 4 pixels of 4 bytes, 64 bytes of 255.
    if (fallbackWhite_.pixels.empty()) {
        fallbackWhite_.width = fallbackWhite_.height = 4;
        fallbackWhite_.pixels.assign(4 * 4 * 4, 255);
        fallbackWhite_.name = "white";
    }
    uv = {0.5f, 0.5f};
    return &fallbackWhite_;
}

// ---------------------------------------------------------------------------------------------
// Elements

void UiService::Flatten() {
    elements_.clear();
    clips_.clear();
    for (Canvas* c : Canvases())
        if (c->IsActiveAndEnabled()) FlattenObject(c->GetObject(), 1, true, -1);
    // Elements() compares both stamps: a structural change or a new frame makes the list stale.
    flattenedVersion_ = structureVersion_;
    flattenedFrame_ = app_.Clock().frame;
}

// Alpha, blocking and clip are passed by value, so what an object adds reaches its own graphics
// and its descendants but not its siblings. An inactive or dying object cuts off its whole
// subtree. Components are walked twice: groups and clips are gathered first, so they apply to the
// object's graphics whatever the component order.
void UiService::FlattenObject(Object& obj, float alpha, bool blocks, int clip) {
    if (!obj.IsActiveInHierarchy() || obj.IsDestroying()) return;
    auto* rect = dynamic_cast<RectTransform*>(&obj.GetTransform());
    for (auto& comp : obj.Components()) {
        Component* c = comp.get();
        if (c->destroying_ || !c->IsEnabled()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c)) {
            // Group opacities multiply down the hierarchy: a 0.5 group inside another 0.5 group
            // leaves 0.25.
            alpha *= g->Alpha();
            blocks = blocks && g->BlocksRaycasts();
        } else if (rect && dynamic_cast<UiClip*>(c)) {
            auto corners = rect->GetWorldCorners();
            // The clip is the axis-aligned box around the four corners, so a rotated rectangle
            // clips to its bounding box.
            UiClipRect r{{corners[0].x, corners[0].y}, {corners[0].x, corners[0].y}};
            for (const Vec3& p : corners) {
                r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
                r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
            }
            if (clip >= 0) {
                const UiClipRect& outer = clips_[static_cast<size_t>(clip)];
                // Intersecting with the enclosing clip means that one index is enough to describe
                // all nested clips. Rectangles that do not meet end up with min above max, which
                // Contains rejects for every point.
                r.min = {std::max(r.min.x, outer.min.x), std::max(r.min.y, outer.min.y)};
                r.max = {std::min(r.max.x, outer.max.x), std::min(r.max.y, outer.max.y)};
            }
            clips_.push_back(r);
            clip = static_cast<int>(clips_.size() - 1);
        }
    }
    if (rect)
        for (auto& comp : obj.Components())
            if (auto* g = dynamic_cast<UiGraphic*>(comp.get()); g && !g->destroying_ && g->IsEnabled()) {
                UiElement e;
                e.graphic = g;
                e.rect = rect;
                e.alpha = alpha;
                e.blocksRaycasts = blocks;
                e.clip = clip;
                elements_.push_back(e);
            }
    for (Object* child : obj.Children()) FlattenObject(*child, alpha, blocks, clip);
}

// The version starts at UINT64_MAX, so a freshly flattened element gets its corners on the first
// call; later calls recompute them only when the rectangle's change count has moved.
void UiService::RefreshCorners(UiElement& e) {
    if (e.cornersVersion == e.rect->ChangeCount()) return;
    auto c = e.rect->GetWorldCorners();
    for (int i = 0; i < 4; ++i) e.corners[static_cast<size_t>(i)] = c[static_cast<size_t>(i)].XY();
    e.boundsMin = e.boundsMax = e.corners[0];
    for (const Vec2& p : e.corners) {
        e.boundsMin = {std::min(e.boundsMin.x, p.x), std::min(e.boundsMin.y, p.y)};
        e.boundsMax = {std::max(e.boundsMax.x, p.x), std::max(e.boundsMax.y, p.y)};
    }
    e.cornersVersion = e.rect->ChangeCount();
}

const std::vector<UiElement>& UiService::Elements() {
    SyncScreen();
    if (flattenedVersion_ != structureVersion_ || flattenedFrame_ != app_.Clock().frame) Flatten();
    for (UiElement& e : elements_) RefreshCorners(e);
    return elements_;
}

// ---------------------------------------------------------------------------------------------
// Drawing

const UiDrawList& UiService::DrawList() {
    if (drawnFrame_ != app_.Clock().frame) BuildDrawList();
    return drawList_;
}

const UiDrawList& UiService::BuildDrawList() {
    SyncScreen();
    // Flattened without checking the stamps, so group opacities and clip rectangles are read
    // afresh for this build.
    Flatten();
    drawList_.Clear();
    chunkVertices_.clear();
    chunkIndices_.clear();
    chunks_.clear();
    drawnFrame_ = app_.Clock().frame;

    UiBuildContext ctx{*this, 1};
    // Text layout may bake glyphs and grow the atlas, which changes every atlas UV: finish all
    // of it before any geometry is emitted.
    for (UiElement& e : elements_) {
        ctx.pixelsPerUnit = e.rect->LossyScale().x;
        try {
            e.graphic->Prepare(ctx);
        } catch (const std::exception& ex) {
            HandleId id = e.graphic->Handle();
            // Prepare runs on every build, so a graphic that keeps failing would be reported each
            // frame without this list of handles.
            if (std::find(reportedErrors_.begin(), reportedErrors_.end(), id) == reportedErrors_.end()) {
                reportedErrors_.push_back(id);
                app_.ReportHookError(*e.graphic, "Prepare", ex.what());
            }
            // The entry stays in elements_ with a null graphic until the next Flatten; the
            // geometry loop below skips it and the other elements still draw.
            e.graphic = nullptr;
        }
    }

    for (size_t i = 0; i < elements_.size(); ++i) {
        UiElement& e = elements_[i];
        if (!e.graphic) continue;
        Rgba tint = e.graphic->Tint();
        tint.a *= e.alpha;
        if (tint.a * e.graphic->Color().a <= 0) continue;  // invisible, though still hit by the pointer
        scratch_.Clear();
        ctx.pixelsPerUnit = e.rect->LossyScale().x;
        e.graphic->BuildGeometry(ctx, scratch_);
        if (scratch_.indices.empty()) continue;

        const Mat4& m = e.rect->LocalToWorld();
        // Only the x and y parts of the matrix are used, so the z position and perspective have no
        // effect on the drawn vertices.
        const float a = m.At(0, 0), b = m.At(0, 1), tx = m.At(0, 3);
        const float c = m.At(1, 0), d = m.At(1, 1), ty = m.At(1, 3);
        Chunk chunk{static_cast<uint32_t>(chunkVertices_.size()), static_cast<uint32_t>(scratch_.vertices.size()),
                    static_cast<uint32_t>(chunkIndices_.size()), static_cast<uint32_t>(scratch_.indices.size()),
                    scratch_.texture, e.clip, {kInfinity, kInfinity}, {-kInfinity, -kInfinity}, 0,
                    static_cast<uint32_t>(i)};
        for (const UiLocalVertex& v : scratch_.vertices) {
            Vec2 p{a * v.position.x + b * v.position.y + tx, c * v.position.x + d * v.position.y + ty};
            chunk.min = {std::min(chunk.min.x, p.x), std::min(chunk.min.y, p.y)};
            chunk.max = {std::max(chunk.max.x, p.x), std::max(chunk.max.y, p.y)};
            chunkVertices_.push_back({p, v.uv, v.color * tint});
        }
        if (e.clip >= 0) {
            const UiClipRect& r = clips_[static_cast<size_t>(e.clip)];
            if (chunk.max.x < r.min.x || chunk.min.x > r.max.x || chunk.max.y < r.min.y || chunk.min.y > r.max.y) {
                // Takes back only the vertices, because the indices are not appended until after
                // this test.
                chunkVertices_.resize(chunk.firstVertex);
                continue;  // wholly clipped away
            }
        }
        // These indices still count from the chunk's own first vertex; they are rebased once the
        // sorted order is known.
        chunkIndices_.insert(chunkIndices_.end(), scratch_.indices.begin(), scratch_.indices.end());
        chunks_.push_back(chunk);
    }

    AssignDepths();

    // Within one depth, group by texture in the order each texture first appears.
    std::vector<std::pair<const Image*, int>> textureRank;
    auto rankOf = [&](const Image* t) {
        for (auto& [tex, rank] : textureRank)
            if (tex == t) return rank;
        textureRank.emplace_back(t, static_cast<int>(textureRank.size()));
        return static_cast<int>(textureRank.size() - 1);
    };
    // Ranks every texture before sorting, so the comparator only looks ranks up and never adds one
    // halfway through the sort.
    for (Chunk& ch : chunks_) rankOf(ch.texture);
    std::stable_sort(chunks_.begin(), chunks_.end(), [&](const Chunk& x, const Chunk& y) {
        if (x.depth != y.depth) return x.depth < y.depth;
        int rx = rankOf(x.texture), ry = rankOf(y.texture);
        if (rx != ry) return rx < ry;
        if (x.clip != y.clip) return x.clip < y.clip;
        return x.order < y.order;
    });

    for (const Chunk& ch : chunks_) {
        // Sorting has moved the chunks, so indices are shifted to where the vertices now land:
        // with 8 vertices already in the list, local index 2 becomes 10.
        uint32_t base = static_cast<uint32_t>(drawList_.vertices.size());
        drawList_.vertices.insert(drawList_.vertices.end(), chunkVertices_.begin() + ch.firstVertex,
                                  chunkVertices_.begin() + ch.firstVertex + ch.vertexCount);
        uint32_t firstIndex = static_cast<uint32_t>(drawList_.indices.size());
        for (uint32_t k = 0; k < ch.indexCount; ++k) drawList_.indices.push_back(base + chunkIndices_[ch.firstIndex + k]);
        bool clipped = ch.clip >= 0;
        UiDrawCommand* last = drawList_.commands.empty() ? nullptr : &drawList_.commands.back();
        // Clips are compared by their rectangles and not by index, so two UiClips with equal
        // bounds can share a command.
        bool sameClip = last && last->clip == clipped &&
                        (!clipped || (last->clipMin == clips_[static_cast<size_t>(ch.clip)].min &&
                                      last->clipMax == clips_[static_cast<size_t>(ch.clip)].max));
        if (last && last->texture == ch.texture && sameClip) {
            // Indices are appended in chunk order, so this chunk's indices directly follow the
            // last command's and raising the count covers them.
            last->indexCount += ch.indexCount;
            continue;
        }
        UiDrawCommand cmd;
        cmd.texture = ch.texture;
        cmd.firstIndex = firstIndex;
        cmd.indexCount = ch.indexCount;
        cmd.clip = clipped;
        if (clipped) {
            cmd.clipMin = clips_[static_cast<size_t>(ch.clip)].min;
            cmd.clipMax = clips_[static_cast<size_t>(ch.clip)].max;
        }
        drawList_.commands.push_back(cmd);
    }
    return drawList_;
}

// Compares each chunk with all earlier ones, so the cost grows with the square of the chunk count.
// Suppose A uses texture 1, B uses texture 2 and overlaps A, and C uses texture 1 and overlaps B:
// the depths are 0, 1 and 2, so C stays on top. If C overlaps only A it gets depth 0 and can join
// A's command. Rectangles that merely touch do not count as overlapping.
void UiService::AssignDepths() {
    for (size_t i = 0; i < chunks_.size(); ++i) {
        Chunk& ci = chunks_[i];
        int depth = 0;
        for (size_t j = 0; j < i; ++j) {
            const Chunk& cj = chunks_[j];
            if (cj.max.x <= ci.min.x || cj.min.x >= ci.max.x || cj.max.y <= ci.min.y || cj.min.y >= ci.max.y) continue;
            int d = cj.depth + ((cj.texture != ci.texture || cj.clip != ci.clip) ? 1 : 0);
            depth = std::max(depth, d);
        }
        ci.depth = depth;
    }
}

}  // namespace Engine
