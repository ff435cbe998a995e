// JSON reading within limits: nlohmann's own tree builder, watched as values arrive, so a text
// too deep or too wide stops at the value that breaks the limit, and every problem keeps its line
// and the path of the value being read.
#include "engine/assets/JsonReader.h"

#include <fstream>
#include <vector>

#include "engine/core/Error.h"

namespace Engine {

namespace {

using Json = nlohmann::json;
using DomBuilder = nlohmann::detail::json_sax_dom_parser<Json>;

// "[i]" appended piece by piece: "[" + std::to_string(i) trips GCC 12's -O3 -Wrestrict false positive.
void AppendIndex(std::string& path, size_t index) {
    path += '[';
    path += std::to_string(index);
    path += ']';
}

size_t LineAt(std::string_view text, size_t byte) {
    size_t line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// The byte where a text first nests deeper than kMaxJsonDepth or puts more than
// kMaxJsonEntries entries in one array or object. Only run once the builder saw it happen, so
// the text up to there is known to be valid JSON.
size_t LimitBreakAt(std::string_view text) {
    std::vector<size_t> separators;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (separators.size() >= static_cast<size_t>(kMaxJsonDepth)) return i;
            separators.push_back(0);
        } else if (c == ']' || c == '}') {
            if (!separators.empty()) separators.pop_back();
        } else if (c == ',' && !separators.empty()) {
            if (++separators.back() >= kMaxJsonEntries) return i;
        }
    }
    return text.size();
}

// Nlohmann's DOM builder with limits. Each open array or object keeps its entry count and the
// key being read, which gives both the entry limit and the field path of a message.
class LimitedBuilder : public DomBuilder {
public:
    LimitedBuilder(Json& root, std::string_view text, JsonProblem& problem)
        : DomBuilder(root, /*allow_exceptions=*/false), text_(text), problem_(problem) {}

    bool failed = false;

    bool null() { return Enter() && DomBuilder::null(); }
    bool boolean(bool v) { return Enter() && DomBuilder::boolean(v); }
    bool number_integer(number_integer_t v) { return Enter() && DomBuilder::number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Enter() && DomBuilder::number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return Enter() && DomBuilder::number_float(v, s); }
    bool string(string_t& v) { return Enter() && DomBuilder::string(v); }
    bool binary(binary_t& v) { return Enter() && DomBuilder::binary(v); }
    bool start_object(std::size_t n) { return Enter() && Open(true) && DomBuilder::start_object(n); }
    bool start_array(std::size_t n) { return Enter() && Open(false) && DomBuilder::start_array(n); }
    bool key(string_t& k) {
        levels_.back().key = k;
        return DomBuilder::key(k);
    }
    bool end_object() {
        levels_.pop_back();
        return DomBuilder::end_object();
    }
    bool end_array() {
        levels_.pop_back();
        return DomBuilder::end_array();
    }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        constexpr int kNumberOverflow = 406;
        if (e.id == kNumberOverflow) {
            Fail(FieldPath(levels_.size(), true), "the number " + TextExcerpt(token, 32) + " is out of range (numbers must fit a double)",
                 false);
        } else {
            // "[json.exception.parse_error.101] parse error at line 2, column 9: syntax error …": keep what follows
            // the place, which we give ourselves.
            std::string_view what = e.what();
            if (size_t column = what.find(", column "); column != std::string_view::npos)
                if (size_t colon = what.find(": ", column); colon != std::string_view::npos) what.remove_prefix(colon + 2);
            Fail(FieldPath(levels_.size(), true), "not valid JSON (" + TextExcerpt(what, 120) + ")", true);
        }
        problem_.line = LineAt(text_, position == 0 ? 0 : position - 1);
        return false;
    }

private:
    struct Level {
        bool object;
        size_t entries = 0;
        std::string key;
    };

    // A value begins inside the innermost open container.
    bool Enter() {
        if (!levels_.empty() && ++levels_.back().entries > kMaxJsonEntries)
            return Stop(FieldPath(levels_.size() - 1), "holds more than " + std::to_string(kMaxJsonEntries) + " entries");
        return true;
    }
    bool Open(bool object) {
        if (levels_.size() >= static_cast<size_t>(kMaxJsonDepth))
            return Stop(FieldPath(levels_.size()), "nests arrays and objects deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        levels_.push_back({object});
        return true;
    }
    bool Stop(std::string field, std::string reason) {
        Fail(std::move(field), std::move(reason), false);
        problem_.line = LineAt(text_, LimitBreakAt(text_));
        return false;
    }
    void Fail(std::string field, std::string reason, bool syntax) {
        failed = true;
        problem_.field = std::move(field);
        problem_.reason = std::move(reason);
        problem_.syntax = syntax;
    }
    // The path of the value being read in the first `depth` open containers; `pending`: the
    // innermost value has not begun (the reader stopped inside it).
    std::string FieldPath(size_t depth, bool pending = false) const {
        constexpr size_t kLongest = 80;  // a path 500 levels deep is named by its start
        std::string path;
        for (size_t i = 0; i < depth && i < levels_.size(); ++i) {
            if (path.size() > kLongest) {
                path += "…";
                break;
            }
            const Level& l = levels_[i];
            if (l.object) {
                if (!path.empty()) path += '.';
                path += TextExcerpt(l.key, 32);
            } else if (pending && i + 1 == levels_.size()) {
                AppendIndex(path, l.entries);
            } else if (l.entries > 0) {
                AppendIndex(path, l.entries - 1);
            }
        }
        return path;
    }

    std::string_view text_;
    JsonProblem& problem_;
    std::vector<Level> levels_;
};

void WriteExcerpt(const Json& v, std::string& out, size_t limit) {
    if (v.is_string()) {
        out += Json(TextExcerpt(v.get_ref<const std::string&>(), 32)).dump();
        return;
    }
    if (!v.is_structured()) {
        out += v.dump();
        return;
    }
    out += v.is_object() ? '{' : '[';
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ", ";
        if (out.size() >= limit) {
            out += "…";
            break;
        }
        first = false;
        if (v.is_object()) out += Json(TextExcerpt(it.key(), 24)).dump() + ": ";
        WriteExcerpt(*it, out, limit);
    }
    out += v.is_object() ? '}' : ']';
}

}  // namespace

std::string JsonProblem::Describe(std::string_view where) const {
    std::string s = std::string(where) + ":" + std::to_string(line) + ": ";
    if (!field.empty()) s += "field '" + field + "': ";
    return s + reason;
}

std::string ReadDataFile(const std::filesystem::path& path, std::string_view name, size_t maxBytes) {
    std::error_code ec;
    // A folder opens as a stream on Linux, and reading it throws a bare stream failure.
    if (std::filesystem::is_directory(path, ec))
        throw Error(ErrorKind::Data, "File '" + std::string(name) + "' is a folder: name a file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(ErrorKind::Data, "File '" + std::string(name) + "' can not be read: check that it exists and may be read");
    std::string text;
    if (const auto size = std::filesystem::file_size(path, ec); !ec && size <= maxBytes) text.reserve(size);
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        const size_t got = static_cast<size_t>(in.gcount());
        if (text.size() + got > maxBytes)
            throw Error(ErrorKind::Data, "File '" + std::string(name) + "' is longer than " + std::to_string(maxBytes >> 20) +
                                             " MB, the most a file of its kind may hold");
        text.append(chunk, got);
    }
    return text;
}

std::optional<nlohmann::json> TryParseJson(std::string_view text, JsonProblem& problem) {
    Json root;
    LimitedBuilder builder(root, text, problem);
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok || builder.failed) return std::nullopt;
    return root;
}

nlohmann::json ParseJson(std::string_view text, std::string_view fileName) {
    JsonProblem problem;
    std::optional<Json> parsed = TryParseJson(text, problem);
    if (!parsed) throw Error(ErrorKind::Data, problem.Describe(fileName));
    return std::move(*parsed);
}

std::string TextExcerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    return std::string(text.substr(0, cut)) + "…";
}

std::string JsonExcerpt(const nlohmann::json& value, size_t maxBytes) {
    std::string out;
    WriteExcerpt(value, out, maxBytes);
    return out;
}

}  // namespace Engine
