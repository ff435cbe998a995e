// Validator: the catalogue's runs in child processes, the checks over their results, the report.
#include "tools/levelbot/Validator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/Format.h"
#include "tools/levelbot/Golden.h"

namespace LevelBot {

namespace fs = std::filesystem;
using Engine::Format;

namespace {

// Plans a list of tasks from the catalogue, runs each in a forked child, then judges the results
// in the parent. A child shares no memory with the parent after the fork, so results travel as
// result.json in the task's own folder, written by RunTask and read back in Validate. Validate
// gathers failures as text from the task results and the per-level checks, and that list alone
// decides the exit code. Updating the replays and goldens copies files out of the work folder, so
// it has to happen before that folder is removed.
nlohmann::json ReadJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("can not read '" + file.string() + "'");
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("'" + file.string() + "' is not valid JSON");
    return j;
}

// A bare file name has an empty parent path, for which there is no folder to make.
void WriteJsonFile(const fs::path& file, const nlohmann::json& j) {
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(2) << '\n';
}

// The catalogue as the validator plays it: its size, its tail, and the --set lines that put a
// catalogue file given on the command line in place of the resources' own.
struct Catalogue {
    int count = 0;
    int startCycle = 1;
    std::vector<Orvekin::Runner::FieldOverride> sets;
};

Catalogue ReadCatalogue(const ValidatorOptions& o) {
    const fs::path file = o.catalogue.empty() ? o.resources / "Settings" / "LevelsSettings.json" : o.catalogue;
    const nlohmann::json j = ReadJsonFile(file);
    // An empty list is refused here because the tail arithmetic in Validate needs at least one
    // entry to play.
    if (!j.contains("levels") || !j["levels"].is_array() || j["levels"].empty())
        throw std::runtime_error("'" + file.string() + "': levels must be a list of at least one entry");
    Catalogue c;
    c.count = static_cast<int>(j["levels"].size());
    c.startCycle = j.value("startCycleWithLevel", 1);
    // startCycle is a 1-based position. Keeping it within 1..count guarantees a tail of at least
    // one entry: with 30 levels, 30 gives a tail of one and 31 would give none.
    if (c.startCycle < 1 || c.startCycle > c.count)
        throw std::runtime_error(Format("'{0}': startCycleWithLevel {1} is outside 1..{2}", file.string(), c.startCycle, c.count));
    if (!o.catalogue.empty()) {
        // The list is passed on as JSON text in the same form a --set takes, so the resource
        // folder itself is not changed. The cycle start goes along with it, even when the file
        // leaves it out, so that the start checked here is the one the game is given.
        c.sets.push_back({"Settings/LevelsSettings", "levels", j["levels"].dump()});
        c.sets.push_back({"Settings/LevelsSettings", "startCycleWithLevel", std::to_string(c.startCycle)});
    }
    return c;
}

// One job for a child process.
struct Task {
    // Par and Singles are the two bots' runs of a level, Tail looks at which entry a number past
    // the end loads, Replay plays a committed script and Golden takes a screenshot.
    enum class Kind { Par, Singles, Tail, Replay, Golden } kind;
    // Zero-based, unlike the catalogue positions shown to the user: position 1 is level number 0.
    // Tail tasks use numbers from the catalogue's count upwards.
    int levelNumber = 0;
    fs::path dir;
    fs::path script;  // Replay: the committed script
    // Used by Replay and Golden only; the other kinds leave it at 0.
    uint64_t frames = 0;
};

RunSetup SpecFor(const ValidatorOptions& o, const Catalogue& c, const Task& t) {
    RunSetup setup;
    setup.resources = o.resources.string();
    setup.sets = c.sets;
    // The command line's overrides follow the catalogue's, so both reach the game in a fixed
    // order.
    setup.sets.insert(setup.sets.end(), o.sets.begin(), o.sets.end());
    setup.levelNumber = t.levelNumber;
    setup.style = t.kind == Task::Kind::Singles ? Style::Singles : Style::Densest;
    setup.seed = o.seed;
    setup.maxSeconds = o.maxSeconds;
    setup.stallSeconds = o.stallSeconds;
    // A tail check only needs to know which entry was loaded, so it asks for a single frame rather
    // than a whole game.
    setup.loadOnlyFrames = t.kind == Task::Kind::Tail ? 1 : 0;
    setup.workDir = t.dir;
    return setup;
}

// Runs in the child. An exception leaves before result.json is written, and the parent reads the
// absent file as a failed run.
void RunTask(const ValidatorOptions& o, const Catalogue& c, const Task& t) {
    const RunSetup setup = SpecFor(o, c, t);
    nlohmann::json out;
    if (t.kind == Task::Kind::Replay) {
        out = {{"events_hash", ReplayScript(setup, t.script, t.frames)}};
    } else if (t.kind == Task::Kind::Golden) {
        out = {{"exit_code", Screenshot(setup, t.dir / "screenshot.png", t.frames)}};
    } else {
        out = PlayLevel(setup).ToJson();
    }
    WriteJsonFile(t.dir / "result.json", out);
}

// Runs the tasks in up to `jobs` child processes at once: each game has its App to itself, and
// a crash loses one level's result rather than the report.
void RunAll(const ValidatorOptions& o, const Catalogue& c, const std::vector<Task>& tasks) {
    // The pointers refer into `tasks`, which must not grow or move while children are running.
    std::map<pid_t, const Task*> running;
    size_t next = 0;
    // Blocks until some child ends, whichever it is, and frees its slot. An abnormal end is only
    // printed here; the failure itself is recorded later, when Validate finds no result.
    auto reap = [&] {
        int status = 0;
        const pid_t pid = wait(&status);
        if (pid <= 0) return;
        const Task* t = running[pid];
        running.erase(pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "levelbot: the run of level number %d ended abnormally (status %d)\n", t->levelNumber, status);
    };
    // Fills the free slots, then waits for one child. With 2 jobs and 5 tasks, two start at once
    // and each later one starts when a running one ends; the loop goes on after the last start
    // until `running` is empty.
    while (next < tasks.size() || !running.empty()) {
        while (next < tasks.size() && static_cast<int>(running.size()) < std::max(o.jobs, 1)) {
            const Task& t = tasks[next++];
            // Output still buffered at the fork would be copied into the child and printed twice.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid < 0) throw std::runtime_error("fork failed");
            if (pid == 0) {
                int code = 0;
                try {
                    RunTask(o, c, t);
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "levelbot: level number %d: %s\n", t.levelNumber, e.what());
                    code = 1;
                }
                // _exit skips the flushing that a normal exit does, so the child's output is
                // flushed by hand. Skipping it also keeps the child from running the exit handlers
                // and static destructors it inherited from the parent.
                std::fflush(nullptr);
                _exit(code);
            }
            running[pid] = &t;
        }
        reap();
    }
}

// Pads to two digits, so 7 gives level-07.jsonl and 123 gives level-123.jsonl. The update step in
// Validate reads the position back out of this pattern, so the two must change together.
std::string ReplayName(int position) {
    char name[32];
    std::snprintf(name, sizeof name, "level-%02d.jsonl", position);
    return name;
}

// The levels whose look is kept as a golden picture, and the frame it is taken at (the first
// seconds: the start fade over, the crowd at its first steps, the tutorial's hand on level 1).
constexpr int kGoldenLevels[] = {1, 15, 23};
constexpr uint64_t kGoldenFrames = 120;

// Pads to width plus one space, so neighbouring columns never touch. Longer text is cut to fit:
// "template" at width 5 becomes "temp~" and a space. The width must be at least 1.
std::string Cell(std::string text, size_t width) {
    if (text.size() > width) text = text.substr(0, width - 1) + "~";
    return text + std::string(width - text.size() + 1, ' ');
}

}  // namespace

// Works in order: check the positions, plan the tasks, run them all, sort the results by kind,
// then print, compare and write. Bad positions throw std::invalid_argument, which main turns into
// exit code 2, before a work folder is made.
int Validate(const ValidatorOptions& o) {
    const Catalogue c = ReadCatalogue(o);
    std::vector<int> positions = o.levels;
    if (positions.empty())
        for (int i = 1; i <= c.count; ++i) positions.push_back(i);
    for (int p : positions)
        if (p < 1 || p > c.count) throw std::invalid_argument(Format("--levels: level {0} is outside the catalogue's 1..{1}", p, c.count));

    const bool ownWork = o.work.empty();
    fs::path work = o.work;
    if (ownWork) {
        std::string pattern = (fs::temp_directory_path() / "levelbot-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's
        // own buffer and `work` is set only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("can not make a temporary folder");
        work = pattern;
    }

    nlohmann::json replayIndex = nlohmann::json::object();
    const fs::path indexFile = o.replays / "replays.json";
    // An update run does not check old replays, as it is about to replace them.
    const bool checkReplays = !o.replays.empty() && !o.update;
    if (checkReplays && fs::exists(indexFile)) replayIndex = ReadJsonFile(indexFile);

    std::vector<Task> tasks;
    for (int p : positions) {
        // Each kind and position has its own folder, so parallel children do not write over each
        // other's result.json. The par folder's script.jsonl is also what an update copies into
        // the replays.
        tasks.push_back({Task::Kind::Par, p - 1, work / Format("par-{0}", p)});
        if (o.losingBot) tasks.push_back({Task::Kind::Singles, p - 1, work / Format("singles-{0}", p)});
        if (checkReplays && replayIndex.contains(std::to_string(p))) {
            const nlohmann::json& entry = replayIndex[std::to_string(p)];
            tasks.push_back({Task::Kind::Replay, p - 1, work / Format("replay-{0}", p), o.replays / entry.value("script", ""),
                             entry.value("frames", uint64_t{0})});
        }
    }
    // Past the end, play goes on in the tail: its first and its last entry.
    const int a = c.startCycle - 1, tail = c.count - a;
    std::vector<std::pair<int, int>> tailChecks = {{c.count, a}};
    // In a tail of one entry the first and the last are the same, so one check is enough.
    if (tail > 1) tailChecks.push_back({c.count + tail - 1, c.count - 1});
    for (auto [number, index] : tailChecks) tasks.push_back({Task::Kind::Tail, number, work / Format("tail-{0}", number)});

    // Goldens: skipped with a note where the level or its picture does not exist yet, or no
    // display can give a GL context.
    std::vector<std::string> skipped;
    if (!o.goldens.empty()) {
        const char* display = std::getenv("DISPLAY");
        for (int p : kGoldenLevels) {
            const fs::path golden = o.goldens / GoldenName(p);
            // The order of these tests decides what is reported. A level beyond the catalogue is
            // noted even when --levels names others, while one that exists but was not picked is
            // passed over in silence.
            if (p > c.count) {
                skipped.push_back(Format("golden of level {0}: the catalogue has {1} levels", p, c.count));
            } else if (std::find(positions.begin(), positions.end(), p) == positions.end()) {
                continue;
            } else if (!display || !*display) {
                // Also taken for a DISPLAY that is set but empty.
                skipped.push_back(Format("golden of level {0}: no display for a GL context (set DISPLAY, e.g. an Xvfb)", p));
            } else if (!o.update && !fs::exists(golden)) {
                skipped.push_back(Format("golden of level {0}: no {1} yet (levelbot --update writes it)", p, golden.string()));
            } else {
                tasks.push_back({Task::Kind::Golden, p - 1, work / Format("golden-{0}", p), {}, kGoldenFrames});
            }
        }
    }

    RunAll(o, c, tasks);

    // A missing file gives a null value, which the loop below turns into a failure for that task.
    auto resultOf = [](const Task& t) -> nlohmann::json {
        const fs::path file = t.dir / "result.json";
        return fs::exists(file) ? ReadJsonFile(file) : nlohmann::json();
    };
    std::map<int, RunResult> par, singles;
    std::map<int, std::string> replayHash;
    bool keepWork = false;  // a golden's screenshot and difference stay for a look
    std::vector<std::string> failures;
    for (const Task& t : tasks) {
        const nlohmann::json j = resultOf(t);
        // Turns the zero-based number back into a position. For a tail task the result lies past
        // the catalogue's end.
        const int position = t.levelNumber + 1;
        if (j.is_null()) {
            failures.push_back(Format("level {0}: a run gave no result (see the lines above)", position));
            continue;
        }
        switch (t.kind) {
            case Task::Kind::Par: par[position] = RunResult::FromJson(j); break;
            case Task::Kind::Singles: singles[position] = RunResult::FromJson(j); break;
            case Task::Kind::Replay: replayHash[position] = j.value("events_hash", ""); break;
            case Task::Kind::Golden: {
                const fs::path shot = t.dir / "screenshot.png", golden = o.goldens / GoldenName(position);
                // The default of -1 makes a result without an exit code count as failed.
                if (j.value("exit_code", -1) != 0) {
                    failures.push_back(Format("golden of level {0}: the screenshot run failed (exit code {1}; see the lines above)", position,
                                              j.value("exit_code", -1)));
                } else if (o.update) {
                    fs::create_directories(o.goldens);
                    fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
                    std::printf("golden of level %d written to %s\n", position, golden.string().c_str());
                } else if (const std::string differs = CompareWithGolden(shot, golden, t.dir / "diff.png"); !differs.empty()) {
                    failures.push_back(Format("golden of level {0} ({1}): {2}; the screenshot is {3}", position, golden.string(), differs,
                                              shot.string()));
                    // The failure message names a screenshot in the work folder, so a temporary
                    // folder must outlive this run.
                    keepWork = true;
                }
                break;
            }
            case Task::Kind::Tail: {
                const RunResult r = RunResult::FromJson(j);
                for (auto [number, index] : tailChecks)
                    if (number == t.levelNumber && r.index != index)
                        failures.push_back(Format("catalogue: level number {0} (past the end) played entry {1}, not the tail's entry {2}",
                                                  number, r.index + 1, index + 1));
                break;
            }
        }
    }

    // Warnings every level's run logged (a build without its SDK keys, say) are the build's, not
    // a level's: shown once, above the levels' own.
    std::vector<std::string> common;
    // With a single run every warning would count as common and none would be shown as that
    // level's own.
    if (par.size() > 1) {
        // Starts from the first run's warnings and drops those that another run lacks. If level 1
        // logged A and B and level 2 logged B and C, only B is left.
        common = par.begin()->second.warnings;
        for (const auto& [p, r] : par)
            std::erase_if(common, [&](const std::string& w) { return std::find(r.warnings.begin(), r.warnings.end(), w) == r.warnings.end(); });
    }
    auto ownWarnings = [&](const RunResult& r) {
        std::vector<std::string> own;
        for (const std::string& w : r.warnings)
            if (std::find(common.begin(), common.end(), w) == common.end()) own.push_back(w);
        return own;
    };

    // The table.
    std::printf("%s\n", (Cell("level", 5) + Cell("template", 34) + Cell("charges", 7) + Cell("par", 3) + Cell("result", 10) +
                         Cell("seconds", 7) + Cell("singles", 10) + Cell("warnings", 8))
                            .c_str());
    nlohmann::json report = {{"levels", nlohmann::json::array()}};
    for (int p : positions) {
        // A level whose par run gave no result already has its failure from the loop over the
        // tasks.
        if (!par.count(p)) continue;
        const RunResult& r = par[p];
        // The second bot's outcome is only shown and reported; losing with it is not a failure.
        const RunResult* l = singles.count(p) ? &singles[p] : nullptr;
        std::printf("%s\n", (Cell(std::to_string(p), 5) + Cell(r.level, 34) + Cell(std::to_string(r.charges), 7) + Cell(std::to_string(r.used), 3) +
                             Cell(OutcomeName(r.outcome), 10) + Cell(Format("{0}", std::round(r.seconds * 10) / 10), 7) +
                             Cell(l ? OutcomeName(l->outcome) : "-", 10) + Cell(std::to_string(ownWarnings(r).size()), 8))
                                .c_str());
        // The text in brackets is the stall when there is one, else the error, else nothing.
        if (r.outcome != Outcome::Won)
            failures.push_back(Format("level {0} ({1}) is not won within its {2} charges: {3}{4}", p, r.level, r.charges, OutcomeName(r.outcome),
                                      r.stall.empty() ? r.error.empty() ? "" : " (" + r.error + ")" : " (" + r.stall + ")"));
        for (const std::string& problem : r.problems) failures.push_back(Format("level {0} ({1}): {2}", p, r.level, problem));
        nlohmann::json entry = {{"level", p}, {"par", r.ToJson()}};
        if (l) entry["singles"] = l->ToJson();

        if (checkReplays) {
            const std::string key = std::to_string(p);
            // The cases go from the widest cause to the narrowest, and only the first is reported.
            // A replay recorded on another template would give other events anyway, so the hash is
            // compared only when the template still matches.
            if (!replayIndex.contains(key)) {
                failures.push_back(Format("level {0}: no replay in {1} (run levelbot --update to record one)", p, o.replays.string()));
            } else if (replayIndex[key].value("template", "") != r.level) {
                failures.push_back(Format("level {0}: its replay was recorded on {1}, the catalogue now plays {2} (run levelbot --update)", p,
                                          replayIndex[key].value("template", ""), r.level));
            } else if (replayHash[p] != replayIndex[key].value("events_hash", "")) {
                failures.push_back(Format("level {0}: replaying {1} gave other events (hash {2}, recorded {3}); if the change is meant, "
                                          "run levelbot --update",
                                          p, replayIndex[key].value("script", ""), replayHash[p].empty() ? "none: the run failed" : replayHash[p],
                                          replayIndex[key].value("events_hash", "")));
            }
            entry["replay"] = replayHash[p];
        }
        report["levels"].push_back(entry);
    }
    for (const std::string& w : common) std::printf("every level warning: %s\n", w.c_str());
    for (int p : positions) {
        if (!par.count(p)) continue;
        for (const std::string& w : ownWarnings(par[p])) std::printf("level %d warning: %s\n", p, w.c_str());
    }

    if (o.update && !o.replays.empty()) {
        fs::create_directories(o.replays);
        // Some levels: their entries change. The whole catalogue: the index starts afresh, and the
        // scripts of positions past its end go.
        const bool all = o.levels.empty();
        // For chosen levels the old index is read first so that the entries of the others survive.
        nlohmann::json index = !all && fs::exists(indexFile) ? ReadJsonFile(indexFile) : nlohmann::json::object();
        if (all)
            for (const auto& file : fs::directory_iterator(o.replays)) {
                const std::string name = file.path().filename().string();
                int position = 0;
                // In a catalogue of 30, level-31.jsonl goes and level-30.jsonl stays. replays.json
                // does not match the pattern, so sscanf does not return 1 for it.
                if (std::sscanf(name.c_str(), "level-%d.jsonl", &position) == 1 && position > c.count) fs::remove(file.path());
            }
        for (int p : positions) {
            // Only a run that ended in Error is left out. One that was not won is still recorded,
            // though it stays a failure in the report.
            if (!par.count(p) || par[p].outcome == Outcome::Error) continue;
            const std::string name = ReplayName(p);
            fs::copy_file(work / Format("par-{0}", p) / "script.jsonl", o.replays / name, fs::copy_options::overwrite_existing);
            // These keys are the ones the replay check and the replay tasks read back, so a
            // renamed key must change in all three places.
            index[std::to_string(p)] = {{"template", par[p].level}, {"script", name}, {"frames", par[p].frames}, {"events_hash", par[p].eventsHash}};
        }
        WriteJsonFile(indexFile, index);
        std::printf("replays of %zu levels written to %s\n", positions.size(), o.replays.string().c_str());
    }

    report["common_warnings"] = common;
    report["skipped"] = skipped;
    for (const std::string& s : skipped) std::printf("SKIP %s\n", s.c_str());
    report["failures"] = failures;
    // Written after the update step and with the failures filled in, so the file holds the same
    // list that is printed below.
    if (!o.report.empty()) WriteJsonFile(o.report, report);
    for (const std::string& f : failures) std::printf("FAIL %s\n", f.c_str());
    std::printf("%zu levels, %zu failures\n", par.size(), failures.size());
    // A folder given with --work is the user's and stays; only one made here is removed.
    if (ownWork && !keepWork) fs::remove_all(work);
    // Warnings and skipped goldens do not count against the run.
    return failures.empty() ? 0 : 1;
}

}  // namespace LevelBot
