// PreferenceStore: typed values under text keys, kept in <save-dir>/prefs.json. Every change is
// written at once, durably, with the previous good file kept as prefs.json.bak; a save the device
// refuses is logged and retried by the next one. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/App.h"
#include "engine/core/Signal.h"
#include "engine/services/DurableFile.h"

namespace Engine {

/// A map from 64-bit integer keys to 32-bit integers, the one container type the store keeps
/// (keys are wide so a count kept per 1-based level number has a key for every 32-bit level).
using IntMap = std::map<int64_t, int32_t>;

/// One stored value; the alternatives match the file's "type" names in order.
using PreferenceValue = std::variant<bool, int32_t, float, std::string, IntMap>;

/// Every stored value by key, in key order (the order of the file).
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

/// The file's name of a value's type: "bool", "int", "float", "string" or "int_map".
const char* PreferenceTypeName(const PreferenceValue& value);

/// The "values" object of prefs.json: {"<key>": {"type": …, "value": …}} in key order.
nlohmann::json PreferenceValuesToJson(const PreferenceValues& values);
/// Reads an object laid out as prefs.json's "values"; a bad entry throws Error(Data)
/// "field '<fieldPrefix>.<key>.value' expected …" naming it.
PreferenceValues PreferenceValuesFromJson(const nlohmann::json& values, std::string_view fieldPrefix);

/// How the store writes its file.
struct PreferenceStoreOptions {
    /// Skip the fsyncs (only for measuring what durability costs; never in the game).
    bool skipSync = false;
    /// Called at each step of a save; tests throw from it to leave the files as a crash would.
    std::function<void(DurableWriteStep)> onSaveStep;
    /// Asked before each system call of a save; a non-zero errno fails that call (tests only).
    std::function<int(DurableCall)> saveFault;
    /// A save the device refuses throws its Engine::Error and leaves memory as it was, instead of
    /// logging one error and keeping the change in memory for the next save to write.
    bool throwOnFailedSave = false;
};

/// The engine's key-value preference store (App::GetService<PreferenceStore>()).
class PreferenceStore : public Service {
public:
    explicit PreferenceStore(App& app) : app_(app) {}

    /// Points the store at `saveDir` (created when missing) and loads prefs.json from it,
    /// recovering from a corrupt file as docs/services.md describes. May be called again.
    void Configure(const std::filesystem::path& saveDir, PreferenceStoreOptions options = {});
    /// True once Configure ran.
    bool IsConfigured() const { return !file_.empty(); }

    /// Stores a value under `key`, replacing what was there (of any type), and saves. A save the
    /// device refuses (a full disk, a read-only folder) logs one error naming the file; memory
    /// keeps the value and the next save writes it (unless `throwOnFailedSave`).
    void Set(std::string_view key, bool value) { Put(key, value); }
    void Set(std::string_view key, int32_t value) { Put(key, value); }
    void Set(std::string_view key, float value) { Put(key, value); }
    void Set(std::string_view key, std::string value) { Put(key, std::move(value)); }
    void Set(std::string_view key, const char* value) { Put(key, std::string(value)); }
    void Set(std::string_view key, IntMap value) { Put(key, std::move(value)); }

    /// The value under `key`, or `fallback` when none is stored; a value stored with another
    /// type throws an argument error naming the key and both types.
    bool Get(std::string_view key, bool fallback) const { return Read(key, fallback); }
    int32_t Get(std::string_view key, int32_t fallback) const { return Read(key, fallback); }
    float Get(std::string_view key, float fallback) const { return Read(key, fallback); }
    std::string Get(std::string_view key, const std::string& fallback) const { return Read(key, fallback); }
    std::string Get(std::string_view key, const char* fallback) const { return Read(key, std::string(fallback)); }
    IntMap Get(std::string_view key, const IntMap& fallback) const { return Read(key, fallback); }

    /// True when a value of any type is stored under `key`.
    bool HasKey(std::string_view key) const;
    /// Number of stored keys.
    size_t Count() const { return values_.size(); }
    /// Every stored value, in key order.
    const PreferenceValues& Values() const { return values_; }
    /// Stores each of `defaults` whose key holds nothing yet, all in one save (nothing is written
    /// when none is missing); OnSave is raised for each key written. Returns those keys.
    std::vector<std::string> SetMissing(const PreferenceValues& defaults);
    /// Removes one key and saves; nothing when it is absent.
    void DeleteKey(std::string_view key);
    /// Removes every key and saves the empty store.
    void DeleteAll();
    /// True when the save file exists and holds at least one key.
    bool DefaultFileExists() const;
    /// True while memory holds changes that the file lacks: the latest save failed (or the
    /// recovered backup could not be written back); the next save writes them all.
    bool HasUnsavedChanges() const { return unsaved_; }

    /// <save-dir>/prefs.json.
    const std::filesystem::path& FilePath() const { return file_; }
    /// <save-dir>/prefs.json.bak.
    std::filesystem::path BackupPath() const;

    /// Raised after each successful save with the key written (empty after DeleteAll).
    Signal<std::string_view> OnSave;

private:
    void Put(std::string_view key, PreferenceValue value);
    template <class T>
    T Read(std::string_view key, const T& fallback) const;
    [[noreturn]] void ThrowTypeMismatch(std::string_view key, const PreferenceValue& stored,
                                        const char* asked) const;
    void RequireConfigured(std::string_view action) const;
    /// Takes `values` and writes them to the file. False when the save failed: the error is logged
    /// (memory keeps `values`) or, with `throwOnFailedSave`, thrown (memory stays as it was).
    bool Commit(PreferenceValues values);
    static void CheckStorable(std::string_view key, const PreferenceValue& value);
    void WriteFile(const PreferenceValues& values) const;
    void Load();
    /// Moves an unreadable prefs.json to the first free prefs.json.corrupt-N; returns that path.
    std::filesystem::path MoveDamagedAside();

    App& app_;
    std::filesystem::path file_;
    PreferenceStoreOptions options_;
    PreferenceValues values_;
    bool fileHasKeys_ = false;
    bool unsaved_ = false;         ///< memory holds changes the file lacks
    bool damagedInPlace_ = false;  ///< an unreadable prefs.json could not be moved aside yet
};

}  // namespace Engine
