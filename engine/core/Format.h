// Format("Level {0} of {1}", a, b): numbered placeholders replaced by the arguments' text.
// Numbers print the way a player reads them (no trailing zeros); enums need ToString overloads.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

namespace detail {
std::string FormatFloat(double v);
std::string FormatWith(std::string_view pattern, const std::vector<std::string>& args);

template <class T>
std::string ToText(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return v ? "True" : "False";
    } else if constexpr (std::is_floating_point_v<T>) {
        return FormatFloat(static_cast<double>(v));
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(v);
    } else if constexpr (std::is_convertible_v<T, std::string_view>) {
        return std::string(std::string_view(v));
    } else {
        std::ostringstream s;
        s << v;
        return s.str();
    }
}
}  // namespace detail

/// Replaces {0}, {1}, … in `pattern` with the arguments as text; "{{" and "}}" are literal braces.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
    return detail::FormatWith(pattern, {detail::ToText(args)...});
}

}  // namespace Engine
