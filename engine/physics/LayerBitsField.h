// Reading LayerBits from data files: a list of layer names from Settings/Layers.json, a single
// name, or the raw bit mask as a number.
#pragma once

#include <cstdint>
#include <string>

#include "engine/assets/FieldCodec.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/Layers.h"
#include "engine/physics/LayerBits.h"

namespace Engine {

template <>
struct FieldCodec<LayerBits> {
    static void Read(LayerBits& out, const nlohmann::json& j, LoadContext& ctx) {
        if (j.is_number()) {
            // 32 bits, written unsigned or as the signed number of the same bits (-1: every layer).
            out.bits = static_cast<uint32_t>(detail::ReadWholeNumber(j, INT32_MIN, UINT32_MAX, ctx));
            return;
        }
        out = LayerBits::Nothing();
        auto addName = [&](const nlohmann::json& name) {
            if (!name.is_string()) ctx.Fail("expects layer names, got " + JsonExcerpt(name));
            out |= LayerBits::Of(Layers::IndexFromData(ctx, name.get<std::string>()));
        };
        if (j.is_string()) return addName(j);
        if (!j.is_array()) ctx.Fail("expects a list of layer names or a bit mask, got " + JsonExcerpt(j));
        for (const auto& name : j) addName(name);
    }
};

}  // namespace Engine
