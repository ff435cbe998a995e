// Command-line parsing of the runner: every flag of the usage text, each value checked.
#include "app/RunnerOptions.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace Orvekin::Runner {

namespace {

// Turns the argument strings into one Options value, or throws a UsageError at the first thing it
// can not accept. Parse looks each flag up in a table of handlers; the small parsers check a
// value's form and range, and the handlers store it. Rules that span several flags wait until all
// arguments are read, so the order of flags does not matter to them. Parse does not touch the
// disk. CheckOutputFiles does, and it runs on the finished Options because it compares the output
// paths with the replay path.
[[noreturn]] void Bad(const std::string& flag, const std::string& why) { throw UsageError(flag + " " + why); }

// from_chars must consume the whole text, so '12x', '+5' and an empty value fail, and so does a
// number too large for long long (ec is set). A minus sign does parse: '-1' with min 0 passes the
// first check and fails the range check, which gives the clearer message.
long long WholeNumber(const std::string& flag, const std::string& v, long long min) {
    long long n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size()) Bad(flag, "expects a whole number, got '" + v + "'");
    if (n < min) Bad(flag, "expects a number of at least " + std::to_string(min) + ", got " + v);
    return n;
}

double Seconds(const std::string& flag, const std::string& v) {
    size_t used = 0;
    double d = 0;
    try {
        // stod stops at the first character it can not use and reports how far it came: '0.1s'
        // gives used = 3 against a size of 4 and is refused below. It throws on text without a
        // number and on overflow; the catch sets used to 0, which no longer matches a non-empty
        // text.
        d = std::stod(v, &used);
    } catch (...) {
        used = 0;
    }
    if (used != v.size() || v.empty()) Bad(flag, "expects a number of seconds, got '" + v + "'");
    // stod also accepts 'nan' and 'inf'. Writing !(d > 0) instead of d <= 0 refuses NaN too, since
    // every comparison with NaN is false.
    if (!(d > 0) || !std::isfinite(d) || d > 1.0) Bad(flag, "expects a step above 0 and at most 1 second, got " + v);
    return d;
}

// Splits the text at each separator and reads every part as a finite number. '1080x1920' with 'x'
// gives 1080 and 1920; '1080x' leaves an empty last part and is refused, and '1x2x3' parses but
// fails the count check after the loop. Callers may index the result up to count - 1 without
// asking its size.
std::vector<float> Numbers(const std::string& flag, const std::string& v, char sep, size_t count, const char* form) {
    std::vector<float> out;
    size_t start = 0;
    while (true) {
        size_t end = v.find(sep, start);
        std::string part = v.substr(start, end == std::string::npos ? std::string::npos : end - start);
        float f = 0;
        auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), f);
        if (part.empty() || ec != std::errc() || p != part.data() + part.size() || !std::isfinite(f))
            Bad(flag, std::string("expects ") + form + ", got '" + v + "'");
        out.push_back(f);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (out.size() != count) Bad(flag, std::string("expects ") + form + ", got '" + v + "'");
    return out;
}

FieldOverride ParseSet(const std::string& v) {
    // Both searches take the first match, so the value itself may hold ':' or '='. In
    // Settings/GeneralSettings:debugMode=true the colon is at 24 and the '=' at 34, which gives a
    // field of 34 - 24 - 1 = 9 characters. An empty path or field is refused, while an empty value
    // passes.
    size_t colon = v.find(':'), eq = v.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon || colon == 0 || eq == colon + 1)
        Bad("--set", "expects PATH:FIELD=VALUE such as Settings/GeneralSettings:debugMode=true, got '" + v + "'");
    return {v.substr(0, colon), v.substr(colon + 1, eq - colon - 1), v.substr(eq + 1)};
}

// A replay brings what decides its run; a flag that would change it is refused, not ignored.
void CheckReplayFlags(const Options& o, const std::set<std::string>& given) {
    if (!o.headless) Bad("--replay", "plays without a window: add --headless");
    // Goes by what was typed, not by the value: --seed 1 is refused even though 1 is the default.
    // Flags that do not alter the recorded start, such as --frames, --resources or --events, stay
    // allowed.
    for (const char* flag : {"--seed", "--platform", "--screen", "--safe-area", "--scene", "--dt", "--script"})
        if (given.count(flag)) Bad(flag, "can not be given with --replay: the replay brings the one it was recorded with");
    // --set is never entered in the set of given flags because it may repeat, so it is checked
    // through the list it fills.
    if (!o.sets.empty()) Bad("--set", "can not be given with --replay: the replay applies the overrides it was recorded with");
}

}  // namespace

Options Parse(const std::vector<std::string>& args) {
    Options o;
    using Handler = std::function<void(const std::string& flag, const std::string& value)>;
    // The handlers write into o by reference. They run during the loop below, in argument order,
    // so a handler must not rely on another flag's value being there already.
    const std::map<std::string, Handler> withValue = {
        {"--frames", [&](auto& f, auto& v) { o.frames = WholeNumber(f, v, 0); }},
        {"--dt", [&](auto& f, auto& v) { o.dt = Seconds(f, v); }},
        {"--seed", [&](auto& f, auto& v) { o.seed = static_cast<unsigned long long>(WholeNumber(f, v, 0)); }},
        {"--scene", [&](auto& f, auto& v) {
             // The name stands for scenes/NAME.json, so path separators and dots are refused:
             // neither a path nor a name with its extension passes.
             if (v.empty() || v.find_first_of("/\\.") != std::string::npos) Bad(f, "expects a scene name such as Game, got '" + v + "'");
             o.scene = v;
         }},
        {"--resources", [&](auto&, auto& v) { o.resources = v; }},
        {"--save-dir", [&](auto&, auto& v) { o.saveDir = v; }},
        {"--platform", [&](auto& f, auto& v) {
             if (v != "iphone" && v != "android" && v != "desktop") Bad(f, "expects iphone, android or desktop, got '" + v + "'");
             o.platform = v;
         }},
        {"--screen", [&](auto& f, auto& v) {
             auto n = Numbers(f, v, 'x', 2, "WIDTHxHEIGHT in pixels such as 1080x1920");
             // Numbers returns floats, so 1080.5 gets this far; comparing with floor refuses it.
             // The size cap that follows also keeps the casts to int exact, as a float holds every
             // whole number up to 16384.
             if (n[0] < 1 || n[1] < 1 || n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]))
                 Bad(f, "expects WIDTHxHEIGHT in whole pixels, got '" + v + "'");
             // Past this GL can not make the frame buffer, and the pixel count overflows sizes.
             if (n[0] > kMaxScreenSide || n[1] > kMaxScreenSide)
                 Bad(f, "expects at most " + std::to_string(kMaxScreenSide) + " pixels a side, got '" + v + "'");
             o.screenWidth = static_cast<int>(n[0]);
             o.screenHeight = static_cast<int>(n[1]);
         }},
        {"--safe-area", [&](auto& f, auto& v) {
             auto n = Numbers(f, v, ',', 4, "X,Y,W,H in pixels");
             // Only signs are checked here, and fractions are allowed. Whether the area fits the
             // screen is decided after the loop, since --screen may still follow.
             if (n[0] < 0 || n[1] < 0 || n[2] <= 0 || n[3] <= 0) Bad(f, "expects X,Y >= 0 and W,H > 0, got '" + v + "'");
             o.safeArea = PixelRect{n[0], n[1], n[2], n[3]};
         }},
        {"--script", [&](auto&, auto& v) { o.script = v; }},
        {"--events", [&](auto&, auto& v) { o.events = v; }},
        {"--observe", [&](auto& f, auto& v) { o.observe = static_cast<int>(WholeNumber(f, v, 1)); }},
        {"--stats", [&](auto&, auto& v) { o.stats = v; }},
        {"--screenshot", [&](auto&, auto& v) { o.screenshot = v; }},
        {"--set", [&](auto&, auto& v) { o.sets.push_back(ParseSet(v)); }},
        {"--record", [&](auto&, auto& v) { o.record = v; }},
        {"--replay", [&](auto&, auto& v) { o.replay = v; }},
    };
    std::set<std::string> given;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        // Accepts --flag=value by splitting at the first '=' only.
        // --set=Settings/GeneralSettings:debugMode=true becomes --set with the value
        // Settings/GeneralSettings:debugMode=true, whose own '=' is left for ParseSet.
        if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos && arg != "--set") {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        if (arg == "--headless") { o.headless = true; continue; }
        if (arg == "--quiet") { o.quiet = true; continue; }
        // Help does not end the parsing: a bad flag after it still throws, and then the error is
        // printed instead of the usage text.
        if (arg == "--help" || arg == "-h") { o.help = true; continue; }
        auto it = withValue.find(arg);
        if (it == withValue.end()) {
            if (arg.rfind("-", 0) == 0) throw UsageError(arg + " is not a flag of orvekin (see --help)");
            throw UsageError("unexpected argument '" + arg + "' (flags start with --, see --help)");
        }
        // The later value would silently win: say so instead (--set is a list).
        if (arg != "--set" && !given.insert(arg).second) Bad(arg, "is given twice: give it once (only --set may repeat)");
        if (!inlineValue) {
            // The next argument is taken whatever it starts with, so --frames -5 reaches the range
            // check of WholeNumber instead of being looked up as a flag. Advancing i keeps the
            // value from being read as an argument of its own.
            if (i + 1 >= args.size()) Bad(arg, "needs a value");
            value = args[++i];
        }
        // An empty path means "not given" everywhere in Options, so --events= would otherwise be
        // dropped without a word. A new flag that takes a path belongs in this list too.
        for (const std::string& needsText : {std::string("--resources"), std::string("--save-dir"), std::string("--script"),
                                             std::string("--events"), std::string("--stats"), std::string("--screenshot"),
                                             std::string("--record"), std::string("--replay")})
            if (arg == needsText && value.empty()) Bad(arg, "needs a path");
        it->second(arg, value);
    }
    if (!o.replay.empty()) CheckReplayFlags(o, given);
    // A window without --screen only knows its size once open; every other run knows it now.
    const bool knownSize = o.screenWidth > 0 || o.headless;
    // Zero means that --screen was not given; its handler sets both sides to at least 1, so the
    // two fallbacks apply together.
    const int width = o.screenWidth > 0 ? o.screenWidth : kHeadlessScreenWidth;
    const int height = o.screenHeight > 0 ? o.screenHeight : kHeadlessScreenHeight;
    // The area may touch the edges: on the default screen 0,0,1080,1920 passes, and 0,1,1080,1920
    // fails because 1 + 1920 > 1920.
    if (o.safeArea && knownSize &&
        (o.safeArea->x + o.safeArea->width > static_cast<float>(width) || o.safeArea->y + o.safeArea->height > static_cast<float>(height)))
        Bad("--safe-area", o.screenWidth > 0 ? "must lie inside the --screen size"
                                             : "must lie inside the default 1080x1920 screen (or give --screen)");
    return o;
}

void CheckOutputFiles(const Options& options) {
    namespace fs = std::filesystem;
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--events", &options.events}, {"--stats", &options.stats}, {"--screenshot", &options.screenshot},
        {"--record", &options.record}};
    for (const auto& [flag, path] : outputs) {
        if (path->empty()) continue;
        // With an error_code the file system calls return false instead of throwing, so a folder
        // that can not be examined is reported as a UsageError like a missing one.
        std::error_code ec;
        fs::path folder = fs::path(*path).parent_path();
        // A bare name such as run.jsonl has an empty parent path, which is_directory would not
        // find; '.' makes both checks look at the working folder.
        if (folder.empty()) folder = ".";
        if (fs::is_directory(*path, ec)) Bad(flag, "expects a file, but '" + *path + "' is a folder");
        if (!fs::is_directory(folder, ec))
            Bad(flag, "can not write '" + *path + "': the folder '" + folder.string() + "' does not exist (create it first)");
        // access asks the system rather than reading permission bits, so a read-only file system
        // is refused here as well.
        if (access(folder.c_str(), W_OK) != 0)
            Bad(flag, "can not write '" + *path + "': the folder '" + folder.string() + "' does not take new files");
        // Writing it would wipe the replay before it is read.
        if (!options.replay.empty()) {
            std::error_code e1, e2;
            // weakly_canonical resolves links and '..' even when the end of the path does not
            // exist yet, so out/../run.jsonl and run.jsonl compare equal. If either path can not
            // be resolved, the comparison is skipped.
            const fs::path out = fs::weakly_canonical(*path, e1), in = fs::weakly_canonical(options.replay, e2);
            if (!e1 && !e2 && out == in) Bad(flag, "names the --replay file itself: give another file");
        }
    }
}

// The text repeats values that live elsewhere as constants or defaults (16384, 1080x1920, 1/60,
// seed 1). Changing kMaxScreenSide, the headless screen or an Options default means changing it
// here too.
const char* UsageText() {
    return R"(orvekin: plays the game (a 540x960 window), or runs it headless for tests and tools.

  orvekin                          play the default scene in a window
  orvekin --headless --frames N    no window, null audio, fixed step, then exit 0

  --frames N          stop after N frames
  --dt SECONDS        fixed step of headless frames (default 1/60)
  --seed N            random seed (default 1)
  --scene NAME        start scene (scenes/NAME.json in the resource folder)
  --resources DIR     the resource folder (default: beside the binary, else the source tree)
  --save-dir DIR      where prefs.json, analytics.jsonl and device_id live
  --platform NAME     iphone | android | desktop
  --screen WxH        screen size in pixels, at most 16384 a side (headless default 1080x1920)
  --safe-area X,Y,W,H simulated safe area in pixels, origin bottom-left, inside the screen
  --script FILE       scripted pointer, JSON lines {"frame":F,"type":"down|move|up","x":X,"y":Y}
  --events FILE       JSON lines of what happened, each with frame and kind
  --observe N         a world snapshot event every N frames
  --stats FILE        frame time, draw calls, triangles and peak memory as JSON
  --screenshot FILE   PNG of the last frame (needs a window or Xvfb)
  --set PATH:FIELD=V  override a settings-asset field, e.g. Settings/GeneralSettings:debugMode=true
                      (may repeat; every other flag is given at most once)
  --quiet             no warning and error lines on standard error (a failure still prints one)
  --record FILE       write a replay of this run: seed, screen, platform, stored progress, every
                      frame's real delta, every pointer event, pauses and resumes (JSON lines)
  --replay FILE       play a replay headless from a fresh save folder seeded with its stored
                      progress (needs --headless; --save-dir, if given, must be empty)

Warnings and errors of the run are printed on standard error, one line each.
Exit codes: 0 done, 2 bad arguments, 3 resource or data error.
)";
}

}  // namespace Orvekin::Runner
