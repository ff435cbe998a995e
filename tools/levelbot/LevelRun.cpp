// LevelRun: a bot's game in the runner's session, the level's own checks, and the reading of
// the events file it wrote.
#include "tools/levelbot/LevelRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/Display.h"
#include "app/Session.h"
#include "engine/core/Format.h"
#include "engine/events/EventLog.h"
#include "engine/input/PointerScript.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/nav/NavWorld.h"
#include "engine/render/Outline.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/HumanBonus.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/LevelLoader.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/Zombie.h"
#include "game/settings/LevelsSettings.h"

namespace LevelBot {

namespace fs = std::filesystem;
using Engine::Format;

namespace {

// Widening to double before rounding keeps the digits short in JSON: 0.1f is slightly more than
// 0.1, but comes out as 0.1 and not with its float tail.
double Millimetres(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// The rounded position can lie up to half a millimetre from the one the bot chose, which is why
// PlayLevel feeds the game the parsed text and not the Step itself.
std::string StepLine(const Step& step) {
    nlohmann::json line = {{"frame", step.frame}, {"type", step.type},
                           {"world", {Millimetres(step.world.x), Millimetres(step.world.y), Millimetres(step.world.z)}}};
    return line.dump();
}

// The most units the level can hold at once: every human turned and, last, each multiplier
// carrier turning with every other zombie alive (its own zombie multiplied too).
long long WorstCaseUnits(int humans, int zombies, std::vector<int> multipliers) {
    // Ascending order gives the largest result, because the last factor also multiplies every unit
    // added before it. With 2 zombies, 5 humans and multipliers 2 and 3, live starts at 5, then (5
    // + 1) * 2 = 12 and (12 + 1) * 3 = 39; the other order ends at 38.
    std::sort(multipliers.begin(), multipliers.end());
    long long live = zombies + humans - static_cast<long long>(multipliers.size());
    // The + 1 is the carrier itself, left out of the starting count. A multiplier of 0 or less
    // counts as 1, and the cap stops the total from growing further with each carrier.
    for (int m : multipliers) live = std::min((live + 1) * std::max(m, 1), 1LL << 40);
    return std::max<long long>(live, humans + zombies);
}

// What the validator checks on the placed level itself (the rest comes from the log).
void InspectLevel(Engine::App& app, RunResult& r) {
    using namespace Orvekin::Gameplay;
    std::vector<std::string> found;
    if (const Level* level = Level::Instance(); level && level->TimeBurst() && level->TimeBurstDelay() <= 0)
        found.push_back(Format("time burst with a delay of {0} s: set timeBurstDelay of Orvekin.Gameplay.Level above 0",
                               level->TimeBurstDelay()));
    int humans = 0, zombies = 0;
    std::vector<int> multipliers;
    // One pass gathers both the warnings and the numbers for the maxAgents check below, so the
    // unit counts are those of the level as placed, before any frame is played.
    app.ForEachObject([&](const Engine::Object& o) {
        if (o.GetComponent<Zombie>()) ++zombies;
        const Human* human = o.GetComponent<Human>();
        if (!human) return;
        ++humans;
        // The two outline checks exclude each other: a human without a highlight gets only the
        // first warning, since its missing outline would be a consequence and not a second thing
        // to mend.
        if (!human->Highlight())
            found.push_back(Format("human '{0}' has no HumanHighlight: the aim can not outline it", o.Path()));
        else if (!o.GetComponent<Engine::Outline>("Highlight"))
            found.push_back(Format("human '{0}' has no outline named Highlight: its HumanHighlight has nothing to switch on", o.Path()));
        const HumanBehaviour* behaviour = o.GetComponent<HumanBehaviour>();
        if (o.GetComponent<Turret>() && behaviour && behaviour->CanRun())
            found.push_back(Format("gunner '{0}' can run: set canRun of its HumanBehaviour to false", o.Path()));
        // Only bonuses of the Multiplier kind enter the worst case; a human with another bonus is
        // counted as one ordinary unit.
        if (const HumanBonus* bonus = o.GetComponent<HumanBonus>();
            bonus && bonus->HasBonus() && bonus->BonusType() == Orvekin::Enums::BonusType::Multiplier)
            multipliers.push_back(bonus->Multiplier());
    });
    // Sorting keeps the warnings in the same order from run to run, so two results can be
    // compared.
    std::sort(found.begin(), found.end());  // objects come in no fixed order
    const int maxAgents = app.GetService<Engine::NavWorld>().Settings().maxAgents;
    if (const long long worst = WorstCaseUnits(humans, zombies, multipliers); worst > maxAgents)
        found.push_back(Format("up to {0} units at once ({1} humans, {2} multiplier carriers) is beyond the scene's maxAgents {3}", worst,
                               humans, multipliers.size(), maxAgents));
    r.warnings.insert(r.warnings.end(), found.begin(), found.end());

    // Without a catalogue or a level loader the entry's fields keep their defaults and neither
    // problem is reported.
    if (const auto* catalogue = Orvekin::Settings::LevelsSettings::Instance(); catalogue && LevelLoader::Instance()) {
        const auto& config = catalogue->GetCurrentLevelConfig();
        r.charges = config.Charges();
        r.description = config.Description();
        r.fogStart = config.FogStart();
        r.fogEnd = config.FogEnd();
        if (r.charges < 1) r.problems.push_back(Format("charges is {0}: a level needs at least 1", r.charges));
        // Negating the comparison also rejects equal distances and a NaN, which `fogStart >=
        // fogEnd` would let through.
        if (!(r.fogStart < r.fogEnd)) r.problems.push_back(Format("fogStart {0} is not below fogEnd {1}", r.fogStart, r.fogEnd));
    }
}

// Reads the run's events file: which entry played, the throws and misses, the end, the log.
void ReadEvents(const fs::path& file, double dt, RunResult& r) {
    // The session must have ended before this runs, or the last events might not be in the file
    // yet.
    std::ifstream in(file);
    std::vector<std::string> logged;
    int misses = 0;
    for (std::string line; std::getline(in, line);) {
        // Parsing with exceptions turned off makes a malformed line a discarded value, which is
        // skipped so that the remaining lines still count.
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded()) continue;
        const std::string kind = e.value("kind", "");
        if (kind == "level_load") {
            r.index = e.value("index", -1);
            r.level = e.value("template", "");
        } else if (kind == "log" && e.value("level", "") != "info") {
            const std::string text = e.value("level", "") + ": " + e.value("text", "");
            // A message that repeats every frame is kept once, at the place where it first
            // appeared; the level is part of the text, so the same words as a warning and as an
            // error stay apart.
            if (std::find(logged.begin(), logged.end(), text) == logged.end()) logged.push_back(text);
        } else if (kind == "aim" && e.value("event", "") == "drop") {
            ++r.throws;
        } else if (kind == "flask" && e.value("event", "") == "burst" && e.value("miss", false)) {
            ++misses;
        } else if (kind == "round" && (e.value("state", "") == "Completed" || e.value("state", "") == "Failed")) {
            // The time comes from the frame number, so it is game time and not wall time: frame
            // 600 at a dt of 1/60 gives 10 s. It stays 0 when no round end was logged.
            r.seconds = e.value("frame", 0) * dt;
        }
    }
    // A burst marked as a miss does not count as a spent charge: 4 drops with 1 miss give 3 used.
    r.used = r.throws - misses;
    r.warnings.insert(r.warnings.begin(), logged.begin(), logged.end());
}

}  // namespace

// These names are written by ToJson and matched by FromJson, so changing one makes results saved
// earlier read back as Error.
const char* OutcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won: return "won";
        case Outcome::Lost: return "lost";
        case Outcome::Stalled: return "stalled";
        case Outcome::Unfinished: return "unfinished";
        case Outcome::Error: return "error";
    }
    return "error";
}

// FromJson reads each of these keys with `at`, so a key renamed or dropped here must change there
// too. Tap targets are rounded to three decimals and so do not survive the round trip exactly.
nlohmann::json RunResult::ToJson() const {
    nlohmann::json tapList = nlohmann::json::array();
    for (const Tap& t : taps)
        tapList.push_back({{"frame", t.frame}, {"kind", t.kind}, {"target", {Millimetres(t.target.x), Millimetres(t.target.y), Millimetres(t.target.z)}},
                           {"expected", t.expected}, {"button", t.button}});
    return {{"taps", tapList}, {"level_number", levelNumber}, {"index", index},     {"level", level},       {"description", description},
            {"charges", charges},          {"fog_start", fogStart}, {"fog_end", fogEnd}, {"outcome", OutcomeName(outcome)},
            {"used", used},                {"throws", throws},   {"frames", frames},     {"seconds", seconds},
            {"stall", stall},              {"peak_units", peakUnits}, {"warnings", warnings}, {"problems", problems},
            {"error", error},              {"events_hash", eventsHash}};
}

RunResult RunResult::FromJson(const nlohmann::json& j) {
    RunResult r;
    r.levelNumber = j.at("level_number");
    r.index = j.at("index");
    r.level = j.at("level");
    r.description = j.at("description");
    r.charges = j.at("charges");
    r.fogStart = j.at("fog_start");
    r.fogEnd = j.at("fog_end");
    const std::string outcome = j.at("outcome");
    // Reads the name by trying each outcome's own name; a new Outcome must be added to this list,
    // as an unknown name leaves the default, Error.
    for (Outcome o : {Outcome::Won, Outcome::Lost, Outcome::Stalled, Outcome::Unfinished, Outcome::Error})
        if (outcome == OutcomeName(o)) r.outcome = o;
    r.used = j.at("used");
    r.throws = j.at("throws");
    r.frames = j.at("frames");
    r.seconds = j.at("seconds");
    r.stall = j.at("stall");
    r.peakUnits = j.at("peak_units");
    r.warnings = j.at("warnings").get<std::vector<std::string>>();
    r.problems = j.at("problems").get<std::vector<std::string>>();
    r.error = j.at("error");
    r.eventsHash = j.at("events_hash");
    for (const auto& t : j.at("taps"))
        r.taps.push_back({t.at("frame"), t.at("kind"), {t["target"][0], t["target"][1], t["target"][2]}, t.at("expected"), t.at("button")});
    return r;
}

std::string HashFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    uint64_t hash = 14695981039346656037ull;
    char buffer[1 << 14];
    // The last block is usually short, which makes `read` fail although bytes arrived, so gcount
    // decides. A 20000-byte file gives 16384 bytes, then a failed read with 3616, then 0 and the
    // loop ends.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            // Without the unsigned cast a byte above 127 could be sign-extended and flip the upper
            // bits of the hash as well.
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

void SeedSaveFolder(const fs::path& dir, int levelNumber) {
    // Everything in `dir` is deleted, so that progress from an earlier run can not leak into this
    // one; pass only a folder kept for this purpose.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const nlohmann::json prefs = {{"version", 1}, {"values", {{"Progression_Level", {{"type", "int"}, {"value", levelNumber}}}}}};
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // session reads it.
    std::ofstream(dir / "prefs.json") << prefs.dump(2) << '\n';
}

// Playing and replaying both build their options here, so the same setup gives the same seed, dt
// and overrides; the two event hashes could not be compared otherwise.
Orvekin::Runner::Options RunnerOptionsFor(const RunSetup& setup, uint64_t frames) {
    Orvekin::Runner::Options options;
    options.headless = true;
    options.frames = static_cast<long long>(frames);
    options.dt = setup.dt;
    options.seed = setup.seed;
    options.resources = setup.resources;
    options.saveDir = (setup.workDir / "save").string();
    options.events = (setup.workDir / "events.jsonl").string();
    options.sets = setup.sets;
    options.quiet = true;
    return options;
}

RunResult PlayLevel(const RunSetup& setup) {
    fs::create_directories(setup.workDir);
    SeedSaveFolder(setup.workDir / "save", setup.levelNumber);
    const bool loadOnly = setup.loadOnlyFrames > 0;
    // Rounding up covers the whole time limit: 10.1 s at a dt of 0.25 gives 41 frames.
    const uint64_t cap = loadOnly ? setup.loadOnlyFrames : static_cast<uint64_t>(std::ceil(setup.maxSeconds / setup.dt));
    RunResult r;
    r.levelNumber = setup.levelNumber;
    r.outcome = Outcome::Unfinished;  // until the round ends or the bot gives up
    std::ofstream script(setup.workDir / "script.jsonl");
    std::string scriptText;
    Bot bot(setup.style);

    Orvekin::Runner::SessionHooks hooks;
    hooks.started = [&](Engine::App& app) {
        // Starts the pointer on an empty script with the world-to-screen mapping; afterFrame
        // appends the bot's taps to it as they are decided.
        app.GetService<Engine::ScriptedPointer>().Play(Engine::PointerScript{}, Orvekin::Runner::Display::WorldToScreen());
        InspectLevel(app, r);
    };
    // Runs after each frame; returning false ends the game. The round's end is tested before the
    // bot is asked, so no tap is recorded for a finished round.
    hooks.afterFrame = [&](Engine::App& app) {
        r.frames = app.Clock().frame;
        // A load-only run stops here each frame: it has no taps, its peak stays 0 and its outcome
        // stays Unfinished unless the session fails.
        if (loadOnly) return true;
        const World world = ParseWorld(app.GetService<Engine::EventLog>().World());
        r.peakUnits = std::max(r.peakUnits, static_cast<int>(world.units.size()));
        if (world.round == "Completed" || world.round == "Failed") {
            r.outcome = world.round == "Completed" ? Outcome::Won : Outcome::Lost;
            return false;
        }
        if (std::optional<Decision> decision = bot.Decide(world, r.frames, app.Clock().time)) {
            const bool press = decision->kind == Decision::Kind::Button;
            r.taps.push_back({r.frames, press ? "button" : "throw", decision->target, decision->expected, decision->button});
            const size_t before = scriptText.size();
            // One line per step, added both to the file and to the text kept in memory, so the two
            // hold the same script. The flush leaves the taps so far on disk if the run breaks
            // off.
            for (const Step& step : decision->steps) scriptText += StepLine(step) + '\n';
            script << scriptText.substr(before) << std::flush;
            // The steps as a replay reads them back from the file, to the same float.
            const Engine::PointerScript parsed = Engine::PointerScript::Parse(scriptText, "bot");
            // The whole script is parsed again, but only its tail is new: with 6 steps parsed and
            // 2 in this decision, steps 4 and 5 are appended.
            for (size_t i = parsed.steps.size() - decision->steps.size(); i < parsed.steps.size(); ++i)
                app.GetService<Engine::ScriptedPointer>().Append(parsed.steps[i]);
        }
        // Must follow Decide, which updates the times that QuietSeconds subtracts. A button press
        // restarts the quiet time, so a bot that just pressed is not taken for stalled.
        if (world.round == "InProgress" && bot.QuietSeconds() >= setup.stallSeconds) {
            r.outcome = Outcome::Stalled;
            r.stall = Format("{0} humans, {1} zombies and {2} charges: nothing changed for {3} s", world.Humans(), world.Zombies(),
                             world.charges, setup.stallSeconds);
            return false;
        }
        return true;
    };
    int code = 0;
    {
        Orvekin::Runner::Session session(RunnerOptionsFor(setup, cap), hooks);
        code = session.Run();
    }  // the App is gone and the events file closed
    script.close();
    // A failed run overrides whatever outcome the hook had set, even a win. The events are still
    // read below, so the logged errors reach the warnings.
    if (code != 0) {
        r.outcome = Outcome::Error;
        r.error = Format("the run ended with exit code {0} (a data error: see the events' log lines)", code);
    }
    ReadEvents(setup.workDir / "events.jsonl", setup.dt, r);
    r.eventsHash = HashFile(setup.workDir / "events.jsonl");
    return r;
}

// To compare with PlayLevel's hash, pass the same setup and the frame count it returned. With the
// same workDir the events file is written to the same path, while a script kept there survives,
// since only save/ is cleared.
std::string ReplayScript(const RunSetup& setup, const fs::path& script, uint64_t frames) {
    fs::create_directories(setup.workDir);
    SeedSaveFolder(setup.workDir / "save", setup.levelNumber);
    Orvekin::Runner::Options options = RunnerOptionsFor(setup, frames);
    options.script = script.string();
    int code = 0;
    {
        Orvekin::Runner::Session session(options);
        code = session.Run();
    }
    // Hashed only after the inner scope has destroyed the session, as in PlayLevel.
    return code == 0 ? HashFile(setup.workDir / "events.jsonl") : std::string();
}

int Screenshot(const RunSetup& setup, const fs::path& png, uint64_t frames) {
    fs::create_directories(setup.workDir);
    SeedSaveFolder(setup.workDir / "save", setup.levelNumber);
    Orvekin::Runner::Options options = RunnerOptionsFor(setup, frames);
    options.screenWidth = 1080;
    options.screenHeight = 1920;
    options.screenshot = png.string();
    // Needs no inner scope, unlike the runs above: nothing reads the events file afterwards.
    Orvekin::Runner::Session session(options);
    return session.Run();
}

}  // namespace LevelBot
