// Running the `orvekin` binary from runner tests: its exit code and standard error, and what it
// wrote (text, lines, the events file).
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace RunnerTest {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string stderrText;
};

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

/// Runs `binary` with `args` from the working folder `workDir`.
inline RunResult RunOrvekin(const std::string& args, const fs::path& workDir, const fs::path& binary = ORVEKIN_BINARY) {
    fs::path err = workDir / "stderr.txt";
    std::string cmd = "cd " + Quote(workDir.string()) + " && " + Quote(binary.string()) + " " + args + " 2>" + Quote(err.string()) +
                      " >/dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    r.stderrText = s.str();
    return r;
}

/// Plays the script `script` of tests/scripts headless on the fixture level `level` (the
/// catalogue's one entry, with `charges`), from a fresh save folder under `dir`, with `flags`
/// besides; the events go to dir/e.jsonl.
inline RunResult PlayFixtureScript(const fs::path& dir, const std::string& level, int charges, const std::string& script,
                                   const std::string& flags) {
    const fs::path path = fs::path(ORVEKIN_SOURCE_DIR) / "tests" / "scripts" / script;
    std::string catalogue = R"('Settings/LevelsSettings:levels=[{"prefab":"levels/fixtures/)";
    catalogue += level;
    catalogue += R"(","charges":)";
    catalogue += std::to_string(charges);
    catalogue += "}]'";
    return RunOrvekin("--headless " + flags + " --set " + catalogue + " --script " + Quote(path.string()) + " --events " +
                          Quote((dir / "e.jsonl").string()) + " --save-dir " + Quote((dir / "save").string()),
                      dir);
}

inline std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

/// The events file, one JSON object a line.
inline std::vector<nlohmann::json> EventsOf(const fs::path& file) {
    std::vector<nlohmann::json> out;
    for (const std::string& line : Lines(Slurp(file))) out.push_back(nlohmann::json::parse(line));
    return out;
}

/// The events of `kind` whose `field` is `value` (every event of `kind` without a field).
inline std::vector<nlohmann::json> Where(const std::vector<nlohmann::json>& events, const char* kind, const char* field = nullptr,
                                         const nlohmann::json& value = nullptr) {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e["kind"] == kind && (!field || (e.contains(field) && e[field] == value))) out.push_back(e);
    return out;
}

}  // namespace RunnerTest
