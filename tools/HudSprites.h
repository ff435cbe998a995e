// The game's HUD sheet: coloured pictures with a dark outline and a soft drop shadow — the icons
// that float over the world, the flask, the "×2" badge, the perfect and miss pop-ups, the
// area-infected banner (text drawn with DejaVu Sans Bold) and the aim marker's closed and open
// hands — packed into one PNG with its region
// file. The same font gives the same bytes every run.
#pragma once

#include <filesystem>
#include <string>

namespace HudSprites {

/// The font the pictures' text is drawn with (package fonts-dejavu-core).
inline constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// Writes `name`.png and `name`.json into `dir`; `resourceFolder` is that folder's resource path
/// ("sprites/hud"), recorded in the region file. Returns what went wrong, or "" on success.
std::string WriteHudSheet(const std::filesystem::path& dir, const std::string& name, const std::string& resourceFolder);

}  // namespace HudSprites
