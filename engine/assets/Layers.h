// Layers: the names of the 32 physics layers and the layers rays skip by default, from
// Settings/Layers.json (the built-in names are used when the file is absent).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/App.h"

namespace Engine {

class LoadContext;

/// Layer names of this game.
class Layers : public Service {
public:
    explicit Layers(App& app);
    /// Layer index of a name, or −1.
    int IndexOf(std::string_view name) const;
    /// Layer index of a name read from a data file; an unknown name fails the load, naming the
    /// file, the field and the fix.
    static int IndexFromData(LoadContext& ctx, const std::string& name);
    /// Name of a layer ("" when unnamed).
    const std::string& NameOf(int layer) const { return names_.at(static_cast<size_t>(layer & 31)); }
    /// Bit mask of the layers rays hit when no mask is given.
    uint32_t DefaultRayMask() const { return defaultRayMask_; }

private:
    std::array<std::string, 32> names_;
    uint32_t defaultRayMask_ = ~(1u << 2);
};

}  // namespace Engine
