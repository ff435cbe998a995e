// soak: plays the game headless for a long stretch of game time (an hour by default) over every
// level of the catalogue in turn, then prints the per-level live counts, the checks and the
// resident memory; exit 0 when everything held, 1 when a check failed, 2 for a bad flag.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/soak/Player.h"
#include "tools/soak/SoakRun.h"

namespace {

// Times are in game seconds, turned into frame counts in main.
struct Flags {
    double seconds = 3600;
    double rssAfter = 300;     // the memory baseline is taken this far into the run
    long maxGrowthKb = 1024;   // allowed growth from the baseline to the end (< 0: not checked)
    unsigned long long seed = 1;
    std::string resources, report;
};

// Ends the process with code 2. Being noreturn, it lets callers carry on below it without a return
// of their own.
[[noreturn]] void Usage(const std::string& message) {
    std::cerr << "soak: " << message << "\n"
              << "usage: soak [--seconds S] [--seed N] [--resources DIR] [--report FILE] [--rss-after S] [--max-rss-growth-kb N (-1: off)]\n";
    std::exit(2);
}

// Flags come in pairs, each followed by its value, so a last flag standing alone is refused before
// its name is looked at. A flag given twice keeps the later value.
Flags Parse(int argc, char** argv) {
    Flags f;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) Usage(flag + " needs a value");
        const std::string value = argv[++i];
        try {
            // Receives how many characters the number parser took. The path flags set it to the
            // full length so that they pass the check below.
            size_t used = 0;
            if (flag == "--seconds") f.seconds = std::stod(value, &used);
            else if (flag == "--rss-after") f.rssAfter = std::stod(value, &used);
            else if (flag == "--max-rss-growth-kb") f.maxGrowthKb = std::stol(value, &used);
            else if (flag == "--seed") f.seed = std::stoull(value, &used);
            else if (flag == "--resources") f.resources = value, used = value.size();
            else if (flag == "--report") f.report = value, used = value.size();
            else Usage("unknown flag " + flag);
            // Refuses trailing text: 12abc parses as 12 with used at 2, not 5. The parsers' own
            // invalid_argument and out_of_range are logic_errors too, so one handler covers them
            // all.
            if (used != value.size()) throw std::invalid_argument(value);
        } catch (const std::logic_error&) {
            Usage(flag + " takes a number, not '" + value + "'");
        }
    }
    // Written as negated comparisons so that NaN, which stod accepts, is refused as well.
    if (!(f.seconds > 0) || !(f.rssAfter >= 0)) Usage("--seconds must be above 0 and --rss-after at least 0");
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const Flags flags = Parse(argc, argv);
    // A writable array, because mkdtemp replaces the X's in place with the name it created.
    char folder[] = "/tmp/orvekin-soak-XXXXXX";
    if (!mkdtemp(folder)) Usage("can not make a save folder under /tmp");

    Soak::Options options;
    options.resources = flags.resources;
    options.saveDir = folder;
    options.seed = flags.seed;
    // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not
    // lose one. An hour at 1/60 s gives 216000.
    options.frames = static_cast<uint64_t>(flags.seconds / options.dt + 0.5);
    // At least 1, since afterFrame is first called with 1 and a baseline at frame 0 would never be
    // taken.
    const uint64_t baselineFrame = std::max<uint64_t>(1, static_cast<uint64_t>(flags.rssAfter / options.dt + 0.5));
    // Every 300 game seconds, which is 18000 frames at the default dt.
    const uint64_t progressEvery = static_cast<uint64_t>(300 / options.dt);
    long baselineKb = 0, endKb = 0;
    const auto start = std::chrono::steady_clock::now();
    auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    options.afterFrame = [&](uint64_t frames) {
        if (frames == baselineFrame) baselineKb = Soak::ResidentKb();
        if (frames == options.frames) endKb = Soak::ResidentKb();  // the game still stands
        if (frames % progressEvery == 0)
            std::fprintf(stderr, "soak: %.0f s of game time, %.0f s wall, RSS %ld KB, heap in use %zu KB\n", static_cast<double>(frames) * options.dt,
                         wall(), Soak::ResidentKb(), mallinfo2().uordblks / 1024);
    };

    Soak::BotPlayer player;
    Soak::Report report;
    try {
        report = Soak::Run(options, player);
    } catch (const std::exception& e) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "soak: the game stopped: %s\n", e.what());
        return 1;
    }
    const double seconds = wall();
    std::filesystem::remove_all(folder);

    std::printf("%-34s %5s  %s\n", "level", "loads", "counts at every load (objects handles tweens routines nav_units obstacles obstacle_boxes save_subscribers)");
    // Works on copies, so the launch can be labelled and listed first without changing the report.
    std::vector<Soak::LevelCounts> rows = {report.launch};
    rows.front().level = "launch: " + rows.front().level;
    rows.insert(rows.end(), report.levels.begin(), report.levels.end());
    for (const Soak::LevelCounts& level : rows) {
        std::string counts;
        for (const std::string& field : Soak::CountFields()) counts += level.first[field].dump() + " ";
        // The temporary strings behind c_str() last until the printf call is over.
        std::printf("%-34s %5d  %s%s\n", level.level.c_str(), level.loads, counts.c_str(),
                    level.differing ? (std::to_string(level.differing) + " loads differed, first: " + level.firstDifference.dump()).c_str() : "");
    }
    std::printf("frames %llu, reloads %d (wins %d, losses %d, stalls %d), throws %d\n", static_cast<unsigned long long>(report.frames),
                report.reloads, report.wins, report.losses, report.stalls, report.throws);
    std::printf("non-finite numbers %d, errors %d, save subscribers %d..%d\n", report.nonFinite, report.errors,
                report.saveSubscribersMin, report.saveSubscribersMax);
    for (const std::string& s : report.nonFiniteSamples) std::printf("  non-finite: %s\n", s.c_str());
    for (const std::string& s : report.errorSamples) std::printf("  error: %s\n", s.c_str());
    // A run shorter than the baseline time never takes a baseline. With --seconds 60 and the
    // default 300, 3600 frames fall short of 18000, so the limit is not applied and the growth
    // printed is measured from 0.
    const bool memoryChecked = flags.maxGrowthKb >= 0 && report.frames >= baselineFrame;
    const long growthKb = endKb - baselineKb;
    std::printf("wall %.1f s; RSS %ld KB at %.0f s, %ld KB at the end (growth %ld KB%s)\n", seconds, baselineKb, flags.rssAfter, endKb,
                growthKb, memoryChecked ? (", limit " + std::to_string(flags.maxGrowthKb) + " KB").c_str() : ", not checked");

    // The clean field in this JSON is Report::Clean() alone; the memory result shows in the last
    // printed line and the exit code.
    nlohmann::json out = report.ToJson();
    out["wall_seconds"] = seconds;
    out["rss_kb"] = {{"baseline", baselineKb}, {"baseline_seconds", flags.rssAfter}, {"end", endKb}, {"growth", growthKb}};
    if (!flags.report.empty()) std::ofstream(flags.report) << out.dump(2) << '\n';

    // Growth equal to the limit still passes, and so does a shrinking process. From 120000 KB to
    // 120900 KB is 900, within the default 1024.
    const bool memoryOk = !memoryChecked || growthKb <= flags.maxGrowthKb;
    std::printf("%s\n", report.Clean() && memoryOk ? "soak: clean" : "soak: FAILED");
    return report.Clean() && memoryOk ? 0 : 1;
}
