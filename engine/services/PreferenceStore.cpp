// PreferenceStore: the prefs.json layout (version 2 with a checksum of the values; version 1 still
// read), loading with corrupt-file recovery, and saving every change through a durable write that
// keeps the previous file as the backup; a refused save is logged and retried by the next one.
#include "engine/services/PreferenceStore.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/services/Crc32.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// ParseOrThrowBadField accepts the literal versions 1 and 2, so raising this number needs a
// matching change there, or the store would refuse its own files.
constexpr int kFileVersion = 2;  ///< 2 added "crc32"; version 1 files (without it) still load
// The order must follow the alternatives of PreferenceValue, because PreferenceTypeName indexes
// this table with value.index(). ParseValue matches the same words, so a renamed entry would make
// files already saved unreadable.
constexpr const char* kTypeNames[] = {"bool", "int", "float", "string", "int_map"};

/// The shortest decimal that reads back as the same float, so the file shows 0.1, not 0.1000000015.
double ReadableFloat(float f) {
    char text[32];
    // The float overload is what keeps the text short: 0.1f gives "0.1", while the same value
    // widened to double first would give 0.10000000149011612. The text stays far below 32
    // characters, which leaves room for the terminator.
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    *end = '\0';
    double d = std::strtod(text, nullptr);
    // strtod follows the C locale's decimal point, so "0.1" may read as 0 where a comma is
    // expected; the comparison catches that and falls back to the plain widened value.
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

Json ValueToJson(const PreferenceValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) {
                return ReadableFloat(v);
            } else if constexpr (std::is_same_v<T, IntMap>) {
                Json map = Json::object();
                // JSON object keys are text, so the integer key 42 is stored as "42";
                // ParseDecimalInt64 turns it back on loading.
                for (auto [k, n] : v) map[std::to_string(k)] = n;
                return map;
            } else {
                return v;
            }
        },
        value);
}

/// The checksum of a "values" object: CRC-32 of its compact text (keys sorted, no spaces) as 8
/// lower-case hex digits. Taken over the parsed values, so it does not depend on the layout.
std::string ValuesChecksum(const Json& values) {
    char hex[9];
    // The zero padding matters because loading compares the checksum as text: 0x1a2b must always
    // be written as "00001a2b".
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(Crc32(values.dump())));
    return hex;
}

std::string Serialize(const PreferenceValues& values) {
    Json entries = PreferenceValuesToJson(values);
    // Taken before the entries are moved into the root object below; afterwards there would be
    // nothing left to sum.
    std::string crc = ValuesChecksum(entries);
    return Json{{"version", kFileVersion}, {"crc32", std::move(crc)}, {"values", std::move(entries)}}.dump(2) + "\n";
}

/// A parse failure: the field path inside the file and what is wrong with it.
struct BadField {
    // Paths are dotted from the root, such as "values.coins.value". The type does not derive from
    // std::exception, so ReadPreferencesFile and PreferenceValuesFromJson each catch it by name.
    std::string field, problem;
};

// Takes whole numbers only, so 1.0 is refused. The parser keeps non-negative integers as unsigned
// and negative ones as signed, hence the two range checks; 4294967295 gives nothing instead of
// wrapping to -1.
std::optional<int32_t> AsInt32(const Json& j) {
    if (!j.is_number_integer()) return std::nullopt;
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
        return static_cast<int32_t>(u);
    }
    auto i = j.get<int64_t>();
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(i);
}

std::optional<int64_t> ParseDecimalInt64(std::string_view text) {
    int64_t n = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, n);
    // from_chars stops at the first character it can't use, so "12ab" parses 12 but leaves ptr
    // short of the end and is refused. An out-of-range number sets ec, and a leading space or plus
    // sign is no number either.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return n;
}

// Converts strictly by the declared type name, with no guess from the JSON value: type "int" with
// the value "5" in quotes is an error. `field` is the path of the entry and only serves the error
// text.
PreferenceValue ParseValue(const std::string& type, const Json& v, const std::string& field) {
    auto bad = [&](const char* problem) { return BadField{field + ".value", problem}; };
    if (type == "bool") {
        if (!v.is_boolean()) throw bad("expected true or false");
        return v.get<bool>();
    }
    if (type == "int") {
        auto n = AsInt32(v);
        if (!n) throw bad("expected a 32-bit integer");
        return *n;
    }
    if (type == "float") {
        // Whole numbers pass too, so a value written as 3 loads as 3.0f.
        if (!v.is_number()) throw bad("expected a number");
        // 1e39 would read as infinity, which no save could write back.
        const auto f = static_cast<float>(v.get<double>());
        if (!std::isfinite(f)) throw bad("expected a number a float holds (at most 3.4e38 either way)");
        return f;
    }
    if (type == "string") {
        if (!v.is_string()) throw bad("expected a text");
        return v.get<std::string>();
    }
    if (type == "int_map") {
        if (!v.is_object()) throw bad("expected an object from decimal integer keys to integers");
        IntMap map;
        for (const auto& [k, n] : v.items()) {
            auto key = ParseDecimalInt64(k);
            auto count = AsInt32(n);
            if (!key) throw BadField{field + ".value." + k, "key is not a decimal 64-bit integer"};
            if (!count) throw BadField{field + ".value." + k, "expected a 32-bit integer"};
            // Different texts can name one number: "07" and "7" both give 7. The object is walked
            // in sorted key order, so the count under "7" is the one kept.
            map[*key] = *count;
        }
        return map;
    }
    throw BadField{field + ".type", "expected \"bool\", \"int\", \"float\", \"string\" or \"int_map\""};
}

// All or nothing: the first bad entry throws and the entries parsed before it are dropped.
// `prefix` only starts the error paths, which lets saved files and PreferenceValuesFromJson
// callers share the parser.
PreferenceValues ParseEntries(const Json& entries, std::string_view prefix) {
    PreferenceValues values;
    for (const auto& [key, entry] : entries.items()) {
        const std::string field = std::string(prefix) + "." + key;
        if (!entry.is_object()) throw BadField{field, "expected {\"type\": …, \"value\": …}"};
        for (const auto& [name, _] : entry.items())
            if (name != "type" && name != "value") throw BadField{field + "." + name, "unknown field"};
        // contains has to come first, because operator[] on a const JSON object requires the key
        // to exist.
        if (!entry.contains("type") || !entry["type"].is_string()) throw BadField{field + ".type", "missing"};
        if (!entry.contains("value")) throw BadField{field + ".value", "missing"};
        values.emplace(key, ParseValue(entry["type"].get<std::string>(), entry["value"], field));
    }
    return values;
}

PreferenceValues ParseOrThrowBadField(std::string_view text) {
    // With exceptions off, malformed text comes back as a discarded value, which the next check
    // turns into a BadField.
    Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) throw BadField{"(file)", "not valid JSON"};
    if (!root.is_object()) throw BadField{"(file)", "expected a JSON object"};
    for (const auto& [name, _] : root.items())
        if (name != "version" && name != "values" && name != "crc32") throw BadField{name, "unknown field"};
    const std::optional<int32_t> version = root.contains("version") ? AsInt32(root["version"]) : std::nullopt;
    // An absent or non-integer version is an empty optional, which differs from both numbers and
    // so is refused here; the dereference below relies on that.
    if (version != 1 && version != 2) throw BadField{"version", "expected 1 or 2"};
    if (!root.contains("values") || !root["values"].is_object())
        throw BadField{"values", "expected an object of entries"};
    if (*version == 1) {
        if (root.contains("crc32")) throw BadField{"crc32", "unknown field in a version 1 file"};
    } else {
        if (!root.contains("crc32") || !root["crc32"].is_string())
            throw BadField{"crc32", "missing: expected the values' checksum as 8 hex digits"};
        // Computed again from the parsed values, so new indentation in the file is harmless, while
        // a value changed from 5 to 6 without a new "crc32" is refused. The comparison is on text,
        // so upper-case digits fail as well.
        const std::string expected = ValuesChecksum(root["values"]);
        if (root["crc32"].get<std::string>() != expected)
            throw BadField{"crc32", Format("does not match the values (they give \"{0}\")", expected)};
    }

    return ParseEntries(root["values"], "values");
}

/// What reading one preferences file gave.
struct ReadResult {
    enum class Status { Missing, Loaded, Unreadable } status = Status::Missing;
    PreferenceValues values;
    std::string problem;  ///< why an unreadable file was refused
};

// Turns parse and read failures into a status, so Load can choose between the file and its backup
// without handling exceptions. The values are filled only for Loaded, as the parser returns
// nothing before the whole file has passed.
ReadResult ReadPreferencesFile(const std::filesystem::path& path) {
    ReadResult r;
    try {
        auto text = ReadWholeFile(path);
        if (!text) return r;
        r.values = ParseOrThrowBadField(*text);
        r.status = ReadResult::Status::Loaded;
    } catch (const BadField& bad) {
        r.status = ReadResult::Status::Unreadable;
        r.problem = Format("field {0}: {1}", bad.field, bad.problem);
    } catch (const std::exception& e) {
        r.status = ReadResult::Status::Unreadable;
        r.problem = e.what();
    }
    return r;
}

// Appends to the file name itself, giving "prefs.json.bak" beside the original; the / operator
// would name a child of it instead.
std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

/// The first "<file>.corrupt-N" (N from 1) that does not exist yet.
std::filesystem::path FirstFreeCorruptPath(const std::filesystem::path& file) {
    for (int n = 1;; ++n) {
        auto candidate = WithSuffix(file, Format(".corrupt-{0}", n));
        std::error_code ec;
        // If the check itself fails, exists gives false, so the loop ends with this candidate
        // instead of running on.
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}

}  // namespace

const char* PreferenceTypeName(const PreferenceValue& value) { return kTypeNames[value.index()]; }

// Builds {"<key>": {"type": …, "value": …}}, the shape ParseEntries reads back. Serialize takes
// its checksum over this same object.
nlohmann::json PreferenceValuesToJson(const PreferenceValues& values) {
    Json entries = Json::object();
    for (const auto& [key, value] : values)
        entries[key] = Json{{"type", PreferenceTypeName(value)}, {"value", ValueToJson(value)}};
    return entries;
}

// The reverse of PreferenceValuesToJson, without version or checksum. Parse failures leave as a
// Data error, so BadField stays inside this file.
PreferenceValues PreferenceValuesFromJson(const nlohmann::json& values, std::string_view fieldPrefix) {
    try {
        if (!values.is_object()) throw BadField{std::string(fieldPrefix), "expected an object of entries"};
        return ParseEntries(values, fieldPrefix);
    } catch (const BadField& bad) {
        // A key may be long: quote its start only, cut at a character boundary.
        std::string_view field = bad.field;
        if (field.size() > 160) {
            // The byte at the cut is the first one dropped. If a two-byte character fills bytes
            // 159 and 160, byte 160 is a continuation byte, so the cut moves back to 159 and the
            // character goes whole.
            size_t cut = 160;
            while (cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80) --cut;
            field = field.substr(0, cut);
        }
        throw Error(ErrorKind::Data, Format("field '{0}{1}' {2}", field, field.size() < bad.field.size() ? "…" : "", bad.problem));
    }
}

void PreferenceStore::Configure(const std::filesystem::path& saveDir, PreferenceStoreOptions options) {
    EnsureFolder(saveDir);
    file_ = saveDir / "prefs.json";
    // Must be set before Load, which may already write recovered values with these options.
    options_ = std::move(options);
    Load();
}

std::filesystem::path PreferenceStore::BackupPath() const { return WithSuffix(file_, ".bak"); }

// Renames within the save folder, so the damaged content is kept for inspection. The flag is
// cleared only after the rename succeeded; on an error it stands and a later save tries again.
std::filesystem::path PreferenceStore::MoveDamagedAside() {
    auto corrupt = FirstFreeCorruptPath(file_);
    std::error_code ec;
    std::filesystem::rename(file_, corrupt, ec);
    if (ec)
        throw Error(ErrorKind::Argument, Format("Cannot move the unreadable \"{0}\" to \"{1}\": {2}", file_.string(),
                                                corrupt.string(), ec.message()));
    damagedInPlace_ = false;
    return corrupt;
}

// Tries prefs.json first, then the backup, then an empty store, and logs one warning when
// something went wrong. All state is reset first, so configuring again carries nothing over from
// the previous folder.
void PreferenceStore::Load() {
    values_.clear();
    fileHasKeys_ = false;
    unsaved_ = false;
    damagedInPlace_ = false;
    const std::filesystem::path dir = file_.parent_path();
    std::string notWritable;  // why the folder refuses writes; empty while it takes them
    // The answer only feeds the log text: the writes below are still attempted, and their errors
    // fill the reason in when this check found none.
    if (::access(dir.c_str(), W_OK) != 0) notWritable = std::strerror(errno);
    auto unsavedTail = [&] {
        return Format("the save folder \"{0}\" is not writable ({1}), so changes are kept in memory and each save "
                      "reports its failure until one succeeds",
                      dir.string(), notWritable);
    };

    ReadResult main = ReadPreferencesFile(file_);
    if (main.status == ReadResult::Status::Loaded) {
        values_ = std::move(main.values);
        // A readable file with no values still wins over the backup. Otherwise the keys removed by
        // DeleteAll, which the backup still holds, would return at the next launch.
        fileHasKeys_ = !values_.empty();
        if (!notWritable.empty())
            app_.Logs().Write(LogLevel::Warning, Format("Preferences loaded from \"{0}\", but {1}", file_.string(), unsavedTail()));
        return;
    }

    const std::filesystem::path backup = BackupPath();
    std::string movedTo;
    if (main.status == ReadResult::Status::Unreadable) {
        try {
            // This must come before any write: a durable write keeps the current prefs.json as the
            // backup, so a damaged file left in place would replace the good backup.
            movedTo = MoveDamagedAside().string();
        } catch (const Error& e) {
            damagedInPlace_ = true;  // the first save that can moves it aside
            if (notWritable.empty()) notWritable = e.what();
        }
    }

    ReadResult saved = ReadPreferencesFile(backup);
    // A backup without values offers nothing to recover, so together with a missing main file it
    // counts as a first launch.
    const bool useBackup = saved.status == ReadResult::Status::Loaded && !saved.values.empty();
    if (main.status == ReadResult::Status::Missing && !useBackup) {  // a first launch
        if (!notWritable.empty())
            app_.Logs().Write(LogLevel::Warning, Format("No preferences saved yet in \"{0}\"; {1}", file_.string(), unsavedTail()));
        return;
    }

    if (useBackup) {
        values_ = std::move(saved.values);
        unsaved_ = true;  // until the recovered values are back in prefs.json
        if (!damagedInPlace_) {
            // Put the recovered values back in place, so the save file exists again and holds them.
            try {
                // prefs.json is absent at this point, either missing or moved aside, so KeepBackup
                // finds no target and leaves the existing backup as it is.
                WriteFile(values_);
                fileHasKeys_ = true;
                unsaved_ = false;
            } catch (const Error& e) {
                if (notWritable.empty()) notWritable = e.what();
            }
        }
    }
    std::string outcome = useBackup ? Format("loaded the backup \"{0}\"", backup.string())
                                    : Format("started with an empty store (backup \"{0}\" {1})", backup.string(),
                                             saved.status == ReadResult::Status::Missing
                                                 ? std::string("does not exist")
                                                 : "is unreadable too: " + saved.problem);
    std::string problem;
    if (main.status == ReadResult::Status::Missing) {
        problem = Format("Preferences file \"{0}\" is missing; {1}", file_.string(), outcome);
    } else if (!movedTo.empty()) {
        problem = Format("Preferences file \"{0}\" is unreadable ({1}); moved it to \"{2}\" and {3}", file_.string(),
                         main.problem, movedTo, outcome);
    } else {
        problem = Format("Preferences file \"{0}\" is unreadable ({1}); left it in place and {2}", file_.string(),
                         main.problem, outcome);
    }
    if (!notWritable.empty()) problem += "; " + unsavedTail();
    app_.Logs().Write(LogLevel::Warning, problem);
}

void PreferenceStore::RequireConfigured(std::string_view action) const {
    if (!IsConfigured())
        throw Error(ErrorKind::MissingObject,
                    Format("PreferenceStore cannot {0} before Configure(saveDir) was called: configure it first", action));
}

// Writes the complete store and lets errors through. It changes no member, so Load and Commit each
// update the flags themselves.
void PreferenceStore::WriteFile(const PreferenceValues& values) const {
    DurableWriteOptions write;
    write.skipSync = options_.skipSync;
    write.backup = BackupPath();
    write.onStep = options_.onSaveStep;
    write.fault = options_.saveFault;
    WriteFileDurably(file_, Serialize(values), write);
}

// Takes the complete next state, not a single change. Returns true only when it reached the disk;
// on false the values are still adopted in memory, so callers use the result just to decide
// whether to raise OnSave.
bool PreferenceStore::Commit(PreferenceValues values) {
    try {
        // The damaged file has to go first, or the write would keep it as the backup in place of a
        // good one. A failed move is handled like a failed save.
        if (damagedInPlace_) {
            std::filesystem::path moved = MoveDamagedAside();
            app_.Logs().Write(LogLevel::Warning, Format("Moved the unreadable preferences file \"{0}\" to \"{1}\" before saving",
                                                        file_.string(), moved.string()));
        }
        WriteFile(values);
    } catch (const Error& e) {
        // Rethrown before values_ is assigned, so the store keeps its old content and the caller's
        // change is dropped.
        if (options_.throwOnFailedSave) throw;
        // The game goes on with the new value; the whole store is rewritten at every save, so
        // the next one that succeeds writes this change too.
        values_ = std::move(values);
        // fileHasKeys_ is left alone here, as it describes the file and not the values in memory.
        unsaved_ = true;
        app_.Logs().Write(LogLevel::Error, Format("Preferences not saved to \"{0}\" ({1}); the change is kept in memory "
                                                  "and the next save tries again",
                                                  file_.string(), e.what()));
        return false;
    }
    values_ = std::move(values);
    fileHasKeys_ = !values_.empty();
    unsaved_ = false;
    return true;
}

// JSON has no NaN or infinity and the library writes them as null, which ParseValue refuses as a
// float. One such value would therefore make the whole file unreadable at the next load, so it is
// stopped before saving.
void PreferenceStore::CheckStorable(std::string_view key, const PreferenceValue& value) {
    if (const float* f = std::get_if<float>(&value); f && !std::isfinite(*f))
        throw Error(ErrorKind::Argument,
                    Format("Preference \"{0}\" cannot hold {1}: only finite floats can be saved", key, *f));
}

void PreferenceStore::Put(std::string_view key, PreferenceValue value) {
    RequireConfigured(Format("save \"{0}\"", key));
    CheckStorable(key, value);
    // The change is made on a copy, so values_ stays intact if Commit throws. Storing a value
    // equal to the old one still writes the file and raises OnSave.
    PreferenceValues next = values_;
    next.insert_or_assign(std::string(key), std::move(value));
    if (Commit(std::move(next))) OnSave.Raise(key);
}

// Adds all absent keys in one save. An existing key is kept even if its type differs from the
// default's, and a default that can't be stored throws before anything has changed.
std::vector<std::string> PreferenceStore::SetMissing(const PreferenceValues& defaults) {
    RequireConfigured("save defaults");
    std::vector<std::string> added;
    PreferenceValues next = values_;
    for (const auto& [key, value] : defaults) {
        if (HasKey(key)) continue;
        CheckStorable(key, value);
        next.emplace(key, value);
        added.push_back(key);
    }
    if (added.empty()) return added;
    if (Commit(std::move(next)))
        for (const std::string& key : added) OnSave.Raise(key);
    // Also returned when the save was refused, since the defaults then live in memory; only the
    // OnSave signals are held back.
    return added;
}

// The type of the fallback decides what is asked for, and nothing is converted: reading a stored
// int with a float fallback throws. An absent key gives the fallback and is not added to the
// store.
template <class T>
T PreferenceStore::Read(std::string_view key, const T& fallback) const {
    RequireConfigured(Format("read \"{0}\"", key));
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    ThrowTypeMismatch(key, it->second, PreferenceTypeName(PreferenceValue(fallback)));
}

// The template's body is in this file, so each readable type needs its instantiation here or
// callers elsewhere fail to link. A new type also needs an entry in kTypeNames and a branch in
// ParseValue.
template bool PreferenceStore::Read(std::string_view, const bool&) const;
template int32_t PreferenceStore::Read(std::string_view, const int32_t&) const;
template float PreferenceStore::Read(std::string_view, const float&) const;
template std::string PreferenceStore::Read(std::string_view, const std::string&) const;
template IntMap PreferenceStore::Read(std::string_view, const IntMap&) const;

void PreferenceStore::ThrowTypeMismatch(std::string_view key, const PreferenceValue& stored, const char* asked) const {
    throw Error(ErrorKind::Argument, Format("Preference \"{0}\" is stored as {1} but was read as {2} (file \"{3}\")",
                                            key, PreferenceTypeName(stored), asked, file_.string()));
}

// Looks only at the values in memory, so it works before Configure and also sees changes whose
// save failed.
bool PreferenceStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    RequireConfigured(Format("delete \"{0}\"", key));
    if (!HasKey(key)) return;
    PreferenceValues next = values_;
    // Erased through an iterator because find accepts a string_view, while erase by key would need
    // a std::string. HasKey has just shown that the key is there.
    next.erase(next.find(key));
    if (Commit(std::move(next))) OnSave.Raise(key);
}

void PreferenceStore::DeleteAll() {
    RequireConfigured("delete every key");
    // Saves even when the store is already empty, unlike DeleteKey with an absent key. Listeners
    // get one signal with an empty key, not one for each key removed.
    if (Commit({})) OnSave.Raise({});
}

// Answers from the flag set by the last load or successful save, without looking at the disk; a
// file that exists but holds no values counts as false.
bool PreferenceStore::DefaultFileExists() const { return IsConfigured() && fileHasKeys_; }

}  // namespace Engine
