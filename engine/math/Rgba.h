// Rgba: a colour of four 32-bit floats, linear 0..1 per channel.
#pragma once

namespace Engine {

/// A colour: red, green, blue, alpha, each 0..1.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Rgba&) const = default;

    static constexpr Rgba White() { return {1, 1, 1, 1}; }
    static constexpr Rgba Black() { return {0, 0, 0, 1}; }
    static constexpr Rgba Clear() { return {0, 0, 0, 0}; }

    /// Channel-wise product (tinting).
    constexpr Rgba operator*(Rgba o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    /// The same colour with another alpha.
    constexpr Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

/// Linear interpolation between two colours, t not clamped.
constexpr Rgba Lerp(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace Engine
