// UI registration: "rect" object key, components with their setters, handler bindings, sprites.
#include "engine/registry/UiTypes.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/ObjectBuilder.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Format.h"
#include "engine/registry/SpriteField.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HandlerRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiService.h"

namespace Engine {

namespace {

// {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"} on an object node makes
// it a user-interface rectangle.
void ReadRect(Object& obj, const nlohmann::json& j, LoadContext& ctx) {
    // The loop below calls key(), which nlohmann's iterators support for objects only. Checking
    // here reports the expected shape in place of a raw json exception.
    if (!j.is_object()) ctx.Fail("\"rect\" expects {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}");
    // The swap must come before the cast: only afterwards is the object's transform known to be a
    // RectTransform.
    obj.ReplaceTransform(std::make_unique<RectTransform>(), "Engine.RectTransform");
    auto& rect = static_cast<RectTransform&>(obj.GetTransform());
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::FieldGuard g(ctx, it.key());
        Vec2 v;
        // The value is read before the key is recognised, so an unknown key whose value is no
        // vector is reported for its value first.
        FieldCodec<Vec2>::Read(v, it.value(), ctx);
        // Keys left out keep the defaults of a new RectTransform. The json object iterates in
        // sorted order, so anchorMax is applied before anchorMin and sizeDelta comes last,
        // whatever order the file uses.
        if (it.key() == "anchorMin") rect.SetAnchorMin(v);
        else if (it.key() == "anchorMax") rect.SetAnchorMax(v);
        else if (it.key() == "pivot") rect.SetPivot(v);
        else if (it.key() == "anchoredPosition") rect.SetAnchoredPosition(v);
        else if (it.key() == "sizeDelta") rect.SetSizeDelta(v);
        else ctx.Fail("unknown rect key (anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)");
    }
}

// A list of bindings resolved once the whole file exists; each must name a live target.
template <class T>
void ReadHandlers(T& owner, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expects a list of {\"target\", \"component\", \"method\"}");
    // Copied now because the deferred work runs later, when `ctx` may already describe another
    // field or be gone. The shared pointer keeps the scope alive until then.
    DataPlace place = ctx.place;
    std::shared_ptr<LoadScope> scope = ctx.scope;
    Ref<T> self(&owner);
    for (const auto& binding : j) {
        // Captures `binding` by value, which copies the json node, so the work does not depend on
        // the document still being in memory.
        ctx.Defer([self, binding, place, scope] {
            try {
                // With a root, names are looked up under that object; without one, the scene is
                // searched and must therefore be set.
                UiHandler handler = scope->root ? ResolveHandler(*scope->root, binding, place.file)
                                                : ResolveHandler(*scope->scene, binding, place.file);
                // Resolving comes before this test, so a wrong binding is an error even when its
                // owner no longer exists.
                if (self) self->AddHandler(handler);
            } catch (const Error& e) {
                // Goes through the saved place, so the message points at the handler list and not
                // at whatever was read last.
                place.Fail(e.what());
            }
        });
    }
}

// A reference field handed to a setter: the reference resolves with the file's others, then
// `apply` gets the target (nothing when the field was left empty).
template <class Target, class Owner, class Apply>
void ReadReferenceInto(Owner& owner, const nlohmann::json& j, LoadContext& ctx, Apply apply) {
    // The reference is filled in after this function returns, so it lives on the heap and the
    // closure below shares its ownership. A local Ref would be gone by the time it is resolved.
    auto holder = std::make_shared<Ref<Target>>();
    FieldCodec<Ref<Target>>::Read(*holder, j, ctx);
    Ref<Owner> self(&owner);
    // Queued after the Read above, so that the reference has its own resolving step ahead of this
    // one. Swapping the two could make `apply` see a reference that is still empty.
    ctx.Defer([self, holder, apply] {
        // `apply` is skipped for an empty reference, so it never has to handle null and the owner
        // keeps what it had.
        if (self && *holder) apply(*self, holder->Get());
    });
}

// Runs `work(component, place)` once the file's fields are all read (and its references resolved).
template <class T, class Work>
void AfterFields(T& component, LoadContext& ctx, Work work) {
    Ref<T> self(&component);
    // Taken while the field is being read, so a failure found later still names the field that
    // asked for the work.
    DataPlace place = ctx.place;
    ctx.Defer([self, place, work] {
        if (self) work(*self, place);
    });
}

// "border": 24 (every side) or [left, bottom, right, top], in pixels of the sprite; it must fit
// the sprite, checked once every field is read since "border" comes before "sprite".
void ReadBorder(UiImage& image, const nlohmann::json& j, LoadContext& ctx) {
    SpriteBorder b;
    if (j.is_number()) {
        // One number sets all four sides: 24 becomes {24, 24, 24, 24}. A list keeps its own order,
        // so [8, 4, 6, 2] means left 8, bottom 4, right 6, top 2.
        float side = detail::ReadFloat(j, ctx);
        b = {side, side, side, side};
    } else {
        auto f = detail::ReadFloats(j, 4, ctx, "a number of pixels or [left, bottom, right, top]");
        b = {f[0], f[1], f[2], f[3]};
    }
    // Catches only what SetBorder itself rejects. Whether the border fits the sprite cannot be
    // known yet.
    try {
        image.SetBorder(b);
    } catch (const Error& e) {
        ctx.Fail(e.what());
    }
    AfterFields(image, ctx, [](UiImage& self, const DataPlace& place) {
        const ImageRegion& sprite = self.SpriteRegion();
        if (!sprite) return;  // a border without a sprite waits for one set in code
        const SpriteBorder& s = self.Border();
        const int w = sprite.PixelWidth(), h = sprite.PixelHeight();
        // Opposite sides are added because they share one dimension. On a sprite 32 pixels wide, a
        // border of 16 gives 32 and passes, while 24 gives 48 and fails.
        if (s.left + s.right > static_cast<float>(w) || s.bottom + s.top > static_cast<float>(h))
            place.Fail(Format("[left {0}, bottom {1}, right {2}, top {3}] does not fit sprite '{4}' of {5} x {6} pixels: "
                              "left + right must be at most its width, bottom + top at most its height",
                              s.left, s.bottom, s.right, s.top, sprite.Describe(), w, h));
    });
}

// Fields shared by buttons and dropdowns. A type used here must offer SetInteractable and
// SetTargetGraphic.
template <class T>
void SelectableFields(TypeBuilder<T>& t) {
    // The `template` keyword is required since the type of `t` depends on T; without it the `<`
    // would parse as a comparison.
    t.template Setter<bool>("interactable", [](T& s, bool on) { s.SetInteractable(on); });
    t.Reader("targetGraphic", [](T& s, const nlohmann::json& j, LoadContext& ctx) {
        ReadReferenceInto<UiGraphic>(s, j, ctx, [](T& self, UiGraphic* g) { self.SetTargetGraphic(g); });
    });
}

}  // namespace

// The quoted names are what data files contain, so renaming one breaks existing files. Values go
// through the components' setters, so loading has the same effects as setting them in code.
void RegisterUiTypes() {
    RegisterObjectKey("rect", ReadRect);
    RegisterEnum<FillMethod>("Engine.FillMethod", {{"None", FillMethod::None}, {"Horizontal", FillMethod::Horizontal},
                                                   {"Vertical", FillMethod::Vertical}, {"Radial", FillMethod::Radial}});
    RegisterEnum<TextAlign>("Engine.TextAlign",
                            {{"UpperLeft", TextAlign::UpperLeft}, {"UpperCenter", TextAlign::UpperCenter}, {"UpperRight", TextAlign::UpperRight},
                             {"MiddleLeft", TextAlign::MiddleLeft}, {"MiddleCenter", TextAlign::MiddleCenter},
                             {"MiddleRight", TextAlign::MiddleRight}, {"LowerLeft", TextAlign::LowerLeft},
                             {"LowerCenter", TextAlign::LowerCenter}, {"LowerRight", TextAlign::LowerRight}});
    RegisterComponent<Canvas>("Engine.Canvas")
        .Setter<Vec2>("referenceResolution", [](Canvas& c, Vec2 r) { c.SetReferenceResolution(r); })
        .Setter<float>("matchWidthOrHeight", [](Canvas& c, float m) { c.SetMatchWidthOrHeight(m); })
        .Setter<int>("sortingOrder", [](Canvas& c, int o) { c.SetSortingOrder(o); });
    RegisterComponent<CanvasGroup>("Engine.CanvasGroup")
        .Setter<float>("alpha", [](CanvasGroup& g, float a) { g.SetAlpha(a); })
        .Setter<bool>("interactable", [](CanvasGroup& g, bool on) { g.SetInteractable(on); })
        .Setter<bool>("blocksRaycasts", [](CanvasGroup& g, bool on) { g.SetBlocksRaycasts(on); });
    // Since fields arrive in name order, "fillAmount" is set before "fillMethod" and "color"
    // before "sprite". A setter that needs another field's value has to wait through AfterFields,
    // as "border" and "nativeSize" do.
    RegisterComponent<UiImage>("Engine.UiImage")
        .Setter<Rgba>("color", [](UiImage& i, Rgba c) { i.SetColor(c); })
        .Setter<ImageRegion>("sprite", [](UiImage& i, ImageRegion s) { i.SetSprite(std::move(s)); })
        .Setter<bool>("preserveAspect", [](UiImage& i, bool on) { i.SetPreserveAspect(on); })
        .Setter<bool>("raycastTarget", [](UiImage& i, bool on) { i.SetRaycastTarget(on); })
        .Setter<FillMethod>("fillMethod", [](UiImage& i, FillMethod m) { i.SetFill(m); })
        .Setter<float>("fillAmount", [](UiImage& i, float a) { i.SetFillAmount(a); })
        .Setter<int>("fillOrigin", [](UiImage& i, int o) { i.SetFillOrigin(o); })
        .Setter<bool>("fillClockwise", [](UiImage& i, bool on) { i.SetFillClockwise(on); })
        .Reader("border", ReadBorder)
        .Reader("nativeSize", [](UiImage& i, const nlohmann::json& j, LoadContext& ctx) {
            // Writing false equals leaving the key out: the rectangle keeps its size.
            bool on = false;
            FieldCodec<bool>::Read(on, j, ctx);
            // Fields are read in name order, "nativeSize" before "sprite": size it once all are set.
            if (on) AfterFields(i, ctx, [](UiImage& self, const DataPlace&) { self.SetNativeSize(); });
        });
    RegisterComponent<TextLabel>("Engine.TextLabel")
        .Setter<std::string>("text", [](TextLabel& l, std::string s) { l.SetText(std::move(s)); })
        .Setter<float>("fontSize", [](TextLabel& l, float s) { l.SetFontSize(s); })
        .Setter<Rgba>("color", [](TextLabel& l, Rgba c) { l.SetColor(c); })
        .Setter<TextAlign>("alignment", [](TextLabel& l, TextAlign a) { l.SetAlignment(a); })
        .Setter<bool>("wrap", [](TextLabel& l, bool on) { l.SetWrap(on); })
        .Setter<bool>("richText", [](TextLabel& l, bool on) { l.SetRichText(on); })
        .Setter<bool>("bold", [](TextLabel& l, bool on) { l.SetBold(on); })
        .Setter<bool>("raycastTarget", [](TextLabel& l, bool on) { l.SetRaycastTarget(on); });
    // Held in a variable because SelectableFields takes the builder by reference.
    auto button = RegisterComponent<Button>("Engine.Button");
    SelectableFields(button);
    button.Reader("onClick", [](Button& b, const nlohmann::json& j, LoadContext& ctx) { ReadHandlers(b, j, ctx); });
    auto dropdown = RegisterComponent<Dropdown>("Engine.Dropdown");
    SelectableFields(dropdown);
    // Options are set while the fields are read, whereas the caption label is attached in deferred
    // work, so SetCaptionText finds the file's options already in place.
    dropdown.Setter<std::vector<std::string>>("options", [](Dropdown& d, std::vector<std::string> o) { d.SetOptions(std::move(o)); })
        .Reader("onValueChanged", [](Dropdown& d, const nlohmann::json& j, LoadContext& ctx) { ReadHandlers(d, j, ctx); })
        .Reader("captionText", [](Dropdown& d, const nlohmann::json& j, LoadContext& ctx) {
            ReadReferenceInto<TextLabel>(d, j, ctx, [](Dropdown& self, TextLabel* label) { self.SetCaptionText(label); });
        });
    AssetCache::RegisterLoader<Image>([](const std::string& path, ResourceFolder& folder) {
        auto image = LoadSpritePng(folder.Resolve(path).string());
        // Named by the path as requested, not by the resolved location on disk.
        image->name = path;
        return image;
    });
    // Sheets fetch their picture through the Image loader registered just above, so "sheet#region"
    // fields need both loaders.
    RegisterSpriteSheets();
}

void ConnectUiServices(App& app) {
    UiService& ui = app.GetService<UiService>();
    app.GetService<EventSystem>();  // buttons and dropdowns hear the pointer from the first frame
    // The closure keeps a reference to the service, which must outlive the renderer's use of it.
    // The draw list is fetched anew on each call, not stored here.
    app.GetService<Renderer>().SetUiSource([&ui]() -> const UiDrawList* { return &ui.DrawList(); });
}

}  // namespace Engine
