// TextLines: feeds a line-by-line reader (JSON-lines files: pointer scripts, replays) from text
// or from a stream, without holding a whole file: a line is handed over when its break comes, and
// the reader can refuse one that grows past its limit before more of it is read.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace Engine {

/// Hands each line of `text` (without its '\n') to `reader.AddLine(std::string_view)`; the text
/// after the last break is a line too, empty or not.
template <class Reader>
void FeedLines(std::string_view text, Reader& reader) {
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        reader.AddLine(text.substr(pos, end - pos));
        pos = end + 1;
    }
}

/// The same from a stream read in 16 KB chunks; `reader.CheckLength(size_t)` hears the length of
/// an unfinished line after each chunk and throws to stop an endless one.
template <class Reader>
void FeedLines(std::istream& in, Reader& reader) {
    std::string line;
    char chunk[1 << 14];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        std::string_view rest(chunk, static_cast<size_t>(in.gcount()));
        for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
            line.append(rest.substr(0, end));
            reader.AddLine(line);
            line.clear();
        }
        reader.CheckLength(line.size() + rest.size());
        line.append(rest);
    }
    reader.AddLine(line);
}

}  // namespace Engine
