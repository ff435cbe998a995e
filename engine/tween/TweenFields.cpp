// Reading easings and curves from data files, with errors that name the key and list the names.
#include "engine/tween/TweenFields.h"

#include <string>
#include <vector>

namespace Engine {

// Easings are looked up by name, while curves are gathered as a list of keyframes and handed to
// the Curve constructor. Problems go through the LoadContext, whose field guards mark the entry
// and key being read.
void FieldCodec<Ease>::Read(Ease& out, const nlohmann::json& j, LoadContext& ctx) {
    std::string name;
    FieldCodec<std::string>::Read(name, j, ctx);
    if (std::optional<Ease> ease = EaseFromName(name)) {
        out = *ease;
        return;
    }
    std::string names;
    // The loop relies on InOutBack being the last easing and on values running from 0 without
    // gaps; an easing added after it would be missing from the message.
    for (int i = 0; i <= static_cast<int>(Ease::InOutBack); ++i) names += (names.empty() ? "" : ", ") + std::string(EaseName(static_cast<Ease>(i)));
    ctx.Fail("unknown easing '" + name + "' (one of: " + names + ")");
}

void FieldCodec<Curve>::Read(Curve& out, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_array()) detail::FailType(j, "a list of keyframes {\"time\", \"value\", \"inTangent\", \"outTangent\"}", ctx);
    // Sized up front, so a tangent absent from the data keeps Keyframe's own default.
    std::vector<Keyframe> keys(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        LoadContext::FieldGuard g(ctx, i);
        if (!j[i].is_object()) detail::FailType(j[i], "a keyframe {\"time\", \"value\", \"inTangent\", \"outTangent\"}", ctx);
        if (!j[i].contains("time") || !j[i].contains("value")) ctx.Fail("a keyframe needs \"time\" and \"value\"");
        for (auto it = j[i].begin(); it != j[i].end(); ++it) {
            LoadContext::FieldGuard f(ctx, it.key());
            if (it.key() == "time") FieldCodec<float>::Read(keys[i].time, it.value(), ctx);
            else if (it.key() == "value") FieldCodec<float>::Read(keys[i].value, it.value(), ctx);
            else if (it.key() == "inTangent") FieldCodec<float>::Read(keys[i].inTangent, it.value(), ctx);
            else if (it.key() == "outTangent") FieldCodec<float>::Read(keys[i].outTangent, it.value(), ctx);
            else ctx.Fail("unknown keyframe field (time, value, inTangent, outTangent)");
        }
    }
    // The constructor may throw an Error for the keys as a whole; catching it lets the context
    // report it.
    try {
        out = Curve(std::move(keys));
    } catch (const Error& e) {
        ctx.Fail(e.what());
    }
}

}  // namespace Engine
