// LayerBits: a 32-bit mask of physics layers; bit n set means layer n is included.
// Layer numbers wrap modulo 32, so a mask never reads or writes outside its 32 bits.
#pragma once

#include <cstdint>

namespace Engine {

/// The layer reserved for objects that rays skip unless a mask asks for it.
inline constexpr int kIgnoreRaycastLayer = 2;

/// A set of physics layers.
struct LayerBits {
    uint32_t bits = 0;

    /// Whether `layer` (taken modulo 32) is in the set.
    constexpr bool Contains(int layer) const { return ((bits >> Bit(layer)) & 1u) != 0; }
    /// Every layer.
    static constexpr LayerBits Everything() { return {0xFFFFFFFFu}; }
    /// No layer.
    static constexpr LayerBits Nothing() { return {0u}; }
    /// Only `layer` (taken modulo 32).
    static constexpr LayerBits Of(int layer) { return {1u << Bit(layer)}; }

    constexpr LayerBits operator|(LayerBits o) const { return {bits | o.bits}; }
    constexpr LayerBits operator&(LayerBits o) const { return {bits & o.bits}; }
    /// Every layer not in this set.
    constexpr LayerBits operator~() const { return {~bits}; }
    constexpr LayerBits& operator|=(LayerBits o) { bits |= o.bits; return *this; }
    constexpr LayerBits& operator&=(LayerBits o) { bits &= o.bits; return *this; }
    constexpr bool operator==(const LayerBits&) const = default;

private:
    static constexpr uint32_t Bit(int layer) { return static_cast<uint32_t>(layer) & 31u; }
};

}  // namespace Engine
