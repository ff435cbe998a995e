// The engine's layers as the code has them: each engine/<module>/ links exactly the engine modules
// and libraries its files include (no more, no fewer), the modules form no cycle, and no module
// reaches into the game, the runner or another module's internal/ headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Header of a library the engine builds on (file name prefix) and the CMake target that brings it.
struct Library {
    const char* headerPrefix;
    const char* target;
};
constexpr Library kLibraries[] = {
    {"nlohmann/", "nlohmann_json::nlohmann_json"},
    {"glm/", "glm::glm"},
    {"SDL_mixer.h", "PkgConfig::SDL2_MIXER"},  // before "SDL": the first match wins
    {"SDL", "PkgConfig::SDL2"},
    {"epoxy/", "PkgConfig::EPOXY"},
    {"stb_", "stb_headers"},
    {"png.h", "PNG::PNG"},
    {"Recast", "recast_navigation"},
    {"Detour", "recast_navigation"},
};

struct Include {
    std::string file;    ///< relative to the repository, e.g. "engine/render/GpuDevice.h"
    std::string header;  ///< as written, e.g. "engine/render/Mesh.h"
};

/// A module: its folder name and what its target links.
struct Module {
    std::string name;
    std::set<std::string> links;
};
void PrintTo(const Module& m, std::ostream* os) { *os << "engine/" << m.name; }

std::vector<Module> ReadModules() {
    std::vector<Module> modules;
    std::ifstream in(ORVEKIN_MODULE_LINKS);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        Module m{line.substr(0, eq), {}};
        std::stringstream links(line.substr(eq + 1));
        for (std::string link; std::getline(links, link, ';');)
            if (!link.empty()) m.links.insert(link);
        modules.push_back(std::move(m));
    }
    return modules;
}

const std::vector<Module>& Modules() {
    static const std::vector<Module> modules = ReadModules();
    return modules;
}

std::vector<Include> IncludesOf(const std::string& module) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
    const fs::path root(ORVEKIN_SOURCE_DIR);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "engine" / module)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inl")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the first file named in a message is stable
    std::vector<Include> includes;
    for (const fs::path& file : files) {
        std::ifstream in(file);
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, kInclude)) includes.push_back({fs::relative(file, root).generic_string(), m[1]});
    }
    return includes;
}

/// The folder name after "engine/" in a header path, or "" for headers outside the engine.
std::string EngineModuleOf(const std::string& header) {
    if (header.rfind("engine/", 0) != 0) return "";
    size_t end = header.find('/', 7);
    return end == std::string::npos ? "" : header.substr(7, end - 7);
}

/// The target a header needs linked, or "" when it is the module's own, the standard library's
/// or the system's.
std::string TargetOf(const std::string& module, const std::string& header) {
    std::string owner = EngineModuleOf(header);
    if (!owner.empty()) return owner == module ? "" : "engine_" + owner;
    for (const Library& lib : kLibraries)
        if (header.rfind(lib.headerPrefix, 0) == 0) return lib.target;
    return "";
}

std::string DepsLine(const std::string& module) {
    return "the DEPS of orvekin_module(" + module + " ...) in engine/" + module + "/CMakeLists.txt";
}

class ModuleDependenciesTest : public ::testing::TestWithParam<Module> {};

TEST_P(ModuleDependenciesTest, LinksExactlyWhatItsFilesInclude) {
    const Module& module = GetParam();
    const std::string target = "engine_" + module.name;
    std::map<std::string, Include> needed;  // target → the first include that needs it
    for (const Include& inc : IncludesOf(module.name)) {
        if (inc.header.rfind("game/", 0) == 0 || inc.header.rfind("app/", 0) == 0) {
            ADD_FAILURE() << inc.file << " includes \"" << inc.header
                          << "\": the engine knows nothing of the game or the runner; move that code out of engine/ or have "
                             "the game hand the engine what it needs (a registration, a callback)";
            continue;
        }
        std::string owner = EngineModuleOf(inc.header);
        if (!owner.empty() && owner != module.name && inc.header.find("/internal/") != std::string::npos)
            ADD_FAILURE() << inc.file << " includes \"" << inc.header << "\", a header private to engine/" << owner
                          << ": move what " << module.name << " needs into a public header of engine/" << owner;
        std::string dep = TargetOf(module.name, inc.header);
        if (!dep.empty()) needed.emplace(dep, inc);
    }
    for (const auto& [dep, inc] : needed)
        if (!module.links.count(dep))
            ADD_FAILURE() << inc.file << " includes \"" << inc.header << "\" but " << target << " does not link " << dep
                          << ": add " << dep << " to " << DepsLine(module.name);
    for (const std::string& link : module.links)
        if (!needed.count(link))
            ADD_FAILURE() << target << " links " << link << " but no file in engine/" << module.name
                          << "/ includes a header of it: remove " << link << " from " << DepsLine(module.name);
}

INSTANTIATE_TEST_SUITE_P(Engine, ModuleDependenciesTest, ::testing::ValuesIn(Modules()),
                         [](const ::testing::TestParamInfo<Module>& info) { return info.param.name; });

TEST(EngineLayersTest, EveryModuleFolderIsSeen) {
    // The list comes from the configured build; an empty one means the check checks nothing.
    ASSERT_GE(Modules().size(), 10u) << "read too few modules from " << ORVEKIN_MODULE_LINKS;
    EXPECT_TRUE(std::any_of(Modules().begin(), Modules().end(), [](const Module& m) { return m.name == "core"; }));
}

TEST(EngineLayersTest, ModulesFormNoCycle) {
    std::map<std::string, const Module*> byTarget;
    for (const Module& m : Modules()) byTarget["engine_" + m.name] = &m;
    std::map<std::string, int> state;  // 1: on the current path, 2: done
    std::vector<std::string> path;
    std::function<void(const std::string&)> visit = [&](const std::string& target) {
        state[target] = 1;
        path.push_back(target);
        for (const std::string& dep : byTarget.at(target)->links) {
            if (!byTarget.count(dep)) continue;
            if (state[dep] == 1) {
                std::string cycle;
                for (auto it = std::find(path.begin(), path.end(), dep); it != path.end(); ++it) cycle += *it + " -> ";
                ADD_FAILURE() << "engine modules link each other in a cycle: " << cycle << dep
                              << "; move the shared code into the lower module and drop the link that points up";
            } else if (state[dep] == 0) {
                visit(dep);
            }
        }
        path.pop_back();
        state[target] = 2;
    };
    for (const auto& [target, module] : byTarget)
        if (state[target] == 0) visit(target);
}

}  // namespace
