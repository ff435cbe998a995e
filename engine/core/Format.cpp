// Placeholder substitution for Format and the shortest round-trip text of floats.
#include "engine/core/Format.h"

#include <charconv>
#include <cstdio>

namespace Engine::detail {

// Produces the text behind Format: numbers are shortened here, then one left-to-right pass puts
// the argument texts into the pattern. Inserted text is not scanned again, so braces inside an
// argument stay as they are.
std::string FormatFloat(double v) {
    char buf[64];
    // Narrowing to float first makes 0.1f print as 0.1; as a double its shortest text would be
    // 0.10000000149011612.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
    if (ec != std::errc()) return std::to_string(v);
    return std::string(buf, end);
}

std::string FormatWith(std::string_view pattern, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') { out += '{'; ++i; continue; }
        if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') { out += '}'; ++i; continue; }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view num = pattern.substr(i + 1, close - i - 1);
                size_t index = 0;
                auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), index);
                // The whole text between the braces must be an index below args.size(). With two
                // arguments {1} is replaced, while {2}, {x} and {} are copied as written.
                if (ec == std::errc() && p == num.data() + num.size() && index < args.size()) {
                    out += args[index];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

}  // namespace Engine::detail
