// The fuzz targets' shared set-up and checks.
#include "tests/fuzz/FuzzHarness.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>

#include "app/ModuleSetup.h"
#include "engine/assets/ResourceFolder.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/Format.h"
#include "engine/core/Handle.h"
#include "engine/events/EventLog.h"
#include "engine/services/AnalyticsSink.h"
#include "engine/services/Device.h"
#include "engine/services/PreferenceStore.h"
#include "engine/tween/Tweens.h"
#include "game/system/PlayerProgress.h"

namespace Fuzz {

namespace fs = std::filesystem;

// Gives the fuzz targets one folder per process for their files, an App set up over it, and a
// judge for failed loads. Resources copies the source tree's resources once and lives as long as
// the process, while the save folder is emptied and made again for each GameApp. LoadOrReject
// counts what is live, runs the load and, on an Engine::Error, has CheckRejection read the message
// before counting again. A broken rule goes to Finding, which does not return, so code after a
// check can rely on it.
void Finding(std::string_view what) {
    std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

namespace {
constexpr std::string_view kFolderPrefix = "orvekin-fuzz-";

// One folder per process for everything a target writes, so parallel fuzzers never meet.
const fs::path& ProcessFolder() {
    // Resources asks for this path while it is being built, so the path is finished earlier and
    // destroyed later, and the Resources destructor can still use it.
    static const fs::path dir = fs::temp_directory_path() / (std::string(kFolderPrefix) + std::to_string(::getpid()));
    return dir;
}

// libFuzzer ends a run (and a finding ends a process) without running static destructors, so
// each process removes the folders of earlier ones that are gone.
void RemoveFoldersOfEndedProcesses() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kFolderPrefix, 0) != 0) continue;
        // "orvekin-fuzz-4711" leaves "4711"; an empty rest, or one with a character that is not a
        // digit, means the entry is left alone.
        const std::string pid = name.substr(kFolderPrefix.size());
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        // Signal 0 sends nothing and only asks whether the process exists. Another user's live
        // process fails with EPERM, not ESRCH, so its folder stays.
        if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}
}  // namespace

Resources& Resources::Get() {
    static Resources resources;
    return resources;
}

Resources::Resources() : root_(ProcessFolder() / "resources") {
    RemoveFoldersOfEndedProcesses();
    // An ended process with the same number may have left files here, and fs::copy without an
    // overwrite option fails on files that exist.
    fs::remove_all(root_);
    fs::create_directories(root_.parent_path());
    fs::copy(fs::path(ORVEKIN_SOURCE_DIR) / "resources", root_, fs::copy_options::recursive);
    std::ifstream in(root_ / "scenes" / "build.json");
    auto build = nlohmann::json::parse(in);
    // Added at the end, so the scenes already listed keep their build indexes.
    build["scenes"].push_back("FuzzEmpty");
    build["scenes"].push_back("Fuzz");
    Put("scenes/build.json", build.dump());
    Put("scenes/FuzzEmpty.json", R"({"objects": []})");
    Put("scenes/Fuzz.json", R"({"objects": []})");
}

Resources::~Resources() {
    std::error_code ec;
    fs::remove_all(ProcessFolder(), ec);
}

void Resources::Put(const std::string& relative, std::string_view bytes) const {
    fs::create_directories((root_ / relative).parent_path());
    WriteBytes(root_ / relative, bytes);
}

fs::path FreshSaveFolder() {
    Resources::Get();  // made first, so its destructor (which removes the process folder) runs last
    const fs::path dir = ProcessFolder() / "save";
    std::error_code ec;
    // Without owner rights the folder could not be emptied. On the first input there is no folder
    // yet, and ec takes that error without a throw.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

fs::path PutInSaveFolder(const std::string& name, std::string_view bytes) {
    const fs::path path = FreshSaveFolder() / name;
    WriteBytes(path, bytes);
    return path;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Finding("the harness could not write " + path.string());
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing file and an empty one both insert nothing, so the caller gets "" for either.
    text << in.rdbuf();
    return std::move(text).str();
}

GameApp::GameApp() : saveDir_(FreshSaveFolder()), app_(std::make_unique<Engine::App>()) {
    Engine::App& app = *app_;
    app.Logs().Attach(&log_);
    // A fixed seed lets the same input draw the same random numbers when it is replayed.
    app.Rng().Seed(1);
    // Must come before InstallModules, which already reads resources such as the layer names.
    app.GetService<Engine::ResourceFolder>().SetRoot(Resources::Get().Root());
    app.GetService<Engine::EventLog>().KeepInMemory(false);
    app.GetService<Engine::PreferenceStore>().Configure(saveDir_, {.skipSync = true});
    app.GetService<Engine::Device>().Configure(saveDir_, "android");
    app.GetService<Engine::AnalyticsSink>().Configure(saveDir_);
    Orvekin::Runner::InstallModules(app);
    app.SetSceneSource(std::make_unique<Engine::SceneFiles>(app));
}

GameApp::~GameApp() {
    app_.reset();  // shuts down while the log sink still lives
}

std::string LiveCounts::Describe() const {
    return Engine::Format("objects {0}, handles {1}, tweens {2}, routines {3}, signal subscribers {4}", objects, handles,
                          tweens, routines, signalSubscribers);
}

LiveCounts Count(Engine::App& app) {
    LiveCounts c;
    c.objects = app.ObjectCount();
    c.handles = Engine::HandleTable::LiveCount();
    c.tweens = app.GetService<Engine::Tweens>().ActiveCount();
    c.routines = app.Routines().Count();
    // The two PlayerProgress signals are static and outlive an App, so a subscriber left on them
    // would reach into the next input.
    c.signalSubscribers = Orvekin::System::PlayerProgress::OnSave.Count() +
                          Orvekin::System::PlayerProgress::OnProgressDeleted.Count() + app.OnSceneLoaded.Count() +
                          app.OnHookError.Count() + app.GetService<Engine::PreferenceStore>().OnSave.Count() +
                          app.GetService<Engine::AnalyticsSink>().OnSend.Count();
    return c;
}

void CheckRejection(const Engine::Error& e, std::string_view file, Place place) {
    const std::string message = e.what();
    if (e.Kind() != Engine::ErrorKind::Data)
        Finding(Engine::Format("a rejection of {0} is not a data error (kind {1}): {2}", file, static_cast<int>(e.Kind()), message));
    const size_t at = message.find(file);
    if (at == std::string::npos) Finding(Engine::Format("a rejection does not name the file {0}: {1}", file, message));
    if (place == Place::WholeFile) return;
    // The place: "file:LINE: …", or the object, component, field or entry it is about.
    const std::string_view rest = std::string_view(message).substr(at + file.size());
    // For file "text" and message "text:12: bad", rest is ":12: bad", and the digit after the
    // colon makes it a line.
    const bool line = rest.size() > 1 && rest[0] == ':' && rest[1] >= '0' && rest[1] <= '9';
    bool named = line;
    // The whole message is searched, since the word may stand before the file name.
    for (const char* word : {"field", "object", "component", "entry", "line", "layer", "state", "transition", "parameter"})
        named = named || message.find(word) != std::string::npos;
    if (!named) Finding(Engine::Format("a rejection of {0} names no place in it: {1}", file, message));
}

bool LoadOrReject(Engine::App& app, std::string_view file, const std::function<void()>& load, Place place) {
    const LiveCounts before = Count(app);
    try {
        load();
        return true;
    } catch (const Engine::Error& e) {
        CheckRejection(e, file, place);
        const LiveCounts after = Count(app);
        // Compared only after a rejection; an accepted load may build what it likes.
        if (!(after == before))
            Finding(Engine::Format("a failed load of {0} left things built: before {1}; after {2}; error: {3}", file,
                                   before.Describe(), after.Describe(), e.what()));
        return false;
    } catch (const std::exception& e) {
        Finding(Engine::Format("loading {0} threw something other than Engine::Error: {1}", file, e.what()));
    }
}

void Play(Engine::App& app, int frames) {
    // The step is fixed and not taken from a clock, so a replay sees the same frame times.
    for (int i = 0; i < frames; ++i) app.Step(1.0f / 60.0f, 1.0f / 60.0f);
}

}  // namespace Fuzz
