// JsonReader: the one way data files, script lines and --set values become JSON. It bounds what
// a hostile or broken text can make the rest of the engine do: nesting depth, entries per array
// or object, numbers a double can hold, and how much of a value an error message quotes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

/// Deepest nesting of arrays and objects a JSON text may have (real files use about a dozen;
/// copying, printing and reading a tree recurse once per level).
inline constexpr int kMaxJsonDepth = 512;
/// Most entries one array or object may hold.
inline constexpr size_t kMaxJsonEntries = 100000;
/// Longest data file read from the resource folder, in bytes.
inline constexpr size_t kMaxDataFileBytes = size_t{32} << 20;

/// Why a text could not be read as JSON.
struct JsonProblem {
    size_t line = 0;     ///< 1-based line of the text where reading stopped
    std::string field;   ///< path of the value being read ("objects[2].name"); empty at the top
    std::string reason;  ///< what is wrong, with at most a short excerpt of the text
    bool syntax = false; ///< the text is not JSON at all (rather than JSON beyond a limit)
    /// "<where>:<line>: field 'f': <reason>" (the field part only when there is one).
    std::string Describe(std::string_view where) const;
};

/// The whole file at `path`; throws a data error naming `name` when it can not be read or is
/// longer than `maxBytes` (an endless file is read only that far).
std::string ReadDataFile(const std::filesystem::path& path, std::string_view name, size_t maxBytes = kMaxDataFileBytes);

/// Parses `text` within the limits above; nothing, with `problem` filled in, when it can not.
std::optional<nlohmann::json> TryParseJson(std::string_view text, JsonProblem& problem);
/// Parses `text`; a problem is a data error "fileName:line: …" naming the field when it can.
nlohmann::json ParseJson(std::string_view text, std::string_view fileName);

/// At most `maxBytes` of `text` (cut at a character boundary, "…" added when cut), for messages.
std::string TextExcerpt(std::string_view text, size_t maxBytes = 48);
/// A short JSON rendering of `value` for messages: long texts and containers are cut with "…".
std::string JsonExcerpt(const nlohmann::json& value, size_t maxBytes = 48);

}  // namespace Engine
