// Sprite fields of data files: "sprites/Flask.png" is a whole image, "sprites/Icons#skull" a
// region of the sheet sprites/Icons.json. Any component with an ImageRegion field reads it so.
#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/render/ImageRegion.h"

namespace Engine {

template <>
struct FieldCodec<ImageRegion> {
    /// null clears the field; a missing image, sheet or region is a data error naming it.
    static void Read(ImageRegion& out, const nlohmann::json& j, LoadContext& ctx);
};

/// Registers the loader of sprite sheets ("sprites/Icons" reads sprites/Icons.json and the image
/// it names, shared with every other use of that PNG). Idempotent.
void RegisterSpriteSheets();

}  // namespace Engine
