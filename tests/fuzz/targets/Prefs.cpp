// Fuzz target: prefs.json as the game finds it at start. A file the store accepts is saved and
// read again and must give the same values. A file it refuses is moved aside whole as
// prefs.json.corrupt-1 (nothing of it lost), one warning names the file and the field, and the
// store starts empty (there is no backup here).
#include "engine/core/Format.h"
#include "engine/services/PreferenceStore.h"
#include "tests/fuzz/FuzzHarness.h"

namespace {
int Warnings(Engine::CaptureLogSink& log) { return log.Count(Engine::LogLevel::Warning); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Fuzz::AsText(data, size);
    const std::filesystem::path file = Fuzz::PutInSaveFolder("prefs.json", input);
    const std::filesystem::path saveDir = file.parent_path();

    Engine::PreferenceValues accepted;
    {
        Fuzz::BareApp bare;
        Engine::CaptureLogSink& log = bare.log;
        auto& store = bare.app.GetService<Engine::PreferenceStore>();
        store.Configure(saveDir, {.skipSync = true});
        if (Warnings(log) > 0) {
            const std::string& warning = log.lines.back().text;
            if (Warnings(log) != 1) Fuzz::Finding("a refused preferences file gave more than one warning");
            if (warning.find(file.string()) == std::string::npos || warning.find("field ") == std::string::npos)
                Fuzz::Finding("the warning does not name the file and the field: " + warning);
            if (Fuzz::ReadBytes(saveDir / "prefs.json.corrupt-1") != input)
                Fuzz::Finding("the refused file was not kept whole as prefs.json.corrupt-1");
            if (store.Count() != 0) Fuzz::Finding("a refused file with no backup left values in the store");
            return 0;
        }
        accepted = store.Values();
        // Save what was read: set one stored value to itself, or add and remove a key.
        if (accepted.empty()) {
            store.Set("fuzz.probe", true);
            store.DeleteKey("fuzz.probe");
        } else {
            const auto& [key, value] = *accepted.begin();
            std::visit([&, &key = key](const auto& v) { store.Set(key, v); }, value);
        }
    }
    Fuzz::BareApp again;
    auto& store = again.app.GetService<Engine::PreferenceStore>();
    store.Configure(saveDir, {.skipSync = true});
    if (Warnings(again.log) > 0) Fuzz::Finding("a saved preferences file is refused when read again: " + again.log.lines.back().text);
    if (store.Values() != accepted) Fuzz::Finding("saving and reading the preferences again changed their values");
    return 0;
}
