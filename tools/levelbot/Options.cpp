// The level validator's command line.
#include <stdexcept>
#include <string>

#include "app/RunnerOptions.h"
#include "tools/levelbot/Validator.h"

namespace LevelBot {

namespace {

// Turns the argument list into a ValidatorOptions value, taking the flags from left to right over
// the defaults passed in. ParseValidatorOptions picks the field, and the small converters before
// it read the text that follows the flag. A number must use up its whole text, so "12x" is refused
// just as "x12" is. Refused text leaves as std::invalid_argument, which lets the caller tell a bad
// command line from a run that failed.
int ToInt(const std::string& flag, const std::string& text) {
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size()) throw std::invalid_argument(flag + " expects a whole number, got '" + text + "'");
    return value;
}

// std::stod stops at the first character it can not use and reports the distance in `used`: "2.5s"
// gives 3 against a size of 4 and throws. Writing the test as !(value > 0) turns away NaN along
// with zero and negatives, since every comparison with NaN is false.
double ToSeconds(const std::string& flag, const std::string& text) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !(value > 0)) throw std::invalid_argument(flag + " expects seconds above 0, got '" + text + "'");
    return value;
}

// "1,3,5-7": catalogue positions.
std::vector<int> ToLevels(const std::string& text) {
    std::vector<int> levels;
    size_t start = 0;
    // `start` may equal the size, so an empty text or a trailing comma still yields one empty
    // part, which ToInt refuses. "1," therefore throws instead of passing as level 1.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The search begins at index 1 so that a leading minus stays with its number: "-3" is one
        // value, which Validate later refuses as outside the catalogue. "5-7" has its dash at 1
        // and adds 5, 6 and 7.
        const size_t dash = part.find('-', 1);
        const int from = ToInt("--levels", part.substr(0, dash));
        const int to = dash == std::string::npos ? from : ToInt("--levels", part.substr(dash + 1));
        if (to < from) throw std::invalid_argument("--levels: the range '" + part + "' runs backwards");
        for (int i = from; i <= to; ++i) levels.push_back(i);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return levels;
}

// PATH:FIELD=VALUE, read as the runner reads its own --set.
Orvekin::Runner::FieldOverride ToOverride(const std::string& text) {
    try {
        // The list handed to Parse holds just this one --set, so front() is the override that was
        // asked for.
        return Orvekin::Runner::Parse({"--set", text}).sets.front();
    } catch (const Orvekin::Runner::UsageError& e) {
        // The runner's own error type is changed here so that main's handler for bad command lines
        // catches it.
        throw std::invalid_argument(e.what());
    }
}

}  // namespace

// `o` is the caller's defaults taken by value, so a field whose flag is absent keeps what it had.
// A repeated flag overwrites the earlier value, except --set, which adds to the list.
ValidatorOptions ParseValidatorOptions(const std::vector<std::string>& args, ValidatorOptions o) {
    bool replaysSet = false, goldensSet = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Moves `i` on to the argument it returns, so the loop does not read that value as a flag.
        // `flag` is bound to the element itself and still names the flag after the move.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(flag + " expects a value");
            return args[++i];
        };
        if (flag == "--resources") o.resources = value();
        else if (flag == "--catalogue") o.catalogue = value();
        else if (flag == "--levels") o.levels = ToLevels(value());
        else if (flag == "--jobs") o.jobs = ToInt(flag, value());
        else if (flag == "--no-singles") o.losingBot = false;
        else if (flag == "--replays") o.replays = value(), replaysSet = true;
        else if (flag == "--no-replays") o.replays.clear(), replaysSet = true;
        else if (flag == "--update") o.update = true;
        else if (flag == "--goldens") o.goldens = value(), goldensSet = true;
        else if (flag == "--no-goldens") o.goldens.clear(), goldensSet = true;
        else if (flag == "--report") o.report = value();
        else if (flag == "--work") o.work = value();
        else if (flag == "--stall-seconds") o.stallSeconds = ToSeconds(flag, value());
        else if (flag == "--max-seconds") o.maxSeconds = ToSeconds(flag, value());
        else if (flag == "--set") o.sets.push_back(ToOverride(value()));
        else if (flag == "--seed") o.seed = static_cast<unsigned long long>(ToInt(flag, value()));
        else throw std::invalid_argument("unknown flag '" + flag + "' (see --help)");
    }
    // The default replays and goldens belong to the shipped catalogue.
    if (!o.catalogue.empty() && !replaysSet) o.replays.clear();
    // Decided after the loop so that --goldens counts on either side of --catalogue. The path
    // alone could not tell a default from the same folder named by the user, hence goldensSet.
    if (!o.catalogue.empty() && !goldensSet) o.goldens.clear();
    if (o.jobs < 1) throw std::invalid_argument("--jobs expects 1 or more");
    return o;
}

// The numbers in this text are written by hand. The 2 jobs, 30 and 600 seconds and seed 1 repeat
// the initial values in ValidatorOptions, and levels 1, 15 and 23 repeat kGoldenLevels, so a
// change there has to be made here too.
const char* ValidatorUsage() {
    return "levelbot: plays every level of the catalogue with two bots and checks it\n"
           "  --resources DIR      the resource folder (default: the source tree's resources/)\n"
           "  --catalogue FILE     a LevelsSettings file to play instead of the resources' own\n"
           "  --levels LIST        catalogue positions, 1-based: 1,3,5-7 (default: all)\n"
           "  --jobs N             games played at once, each in its own process (default 2)\n"
           "  --no-singles         skip the second bot (throws at single humans)\n"
           "  --replays DIR        committed scripts and events hashes to replay (default with the\n"
           "                       shipped catalogue: tests/replays; none with --catalogue)\n"
           "  --no-replays         skip them\n"
           "  --update             rewrite the replays (and goldens) from this run instead of checking\n"
           "  --goldens DIR        screenshots of levels 1, 15 and 23 at 1080x1920 to compare\n"
           "                       (default with the shipped catalogue: tests/replays/goldens)\n"
           "  --no-goldens         skip them\n"
           "  --report FILE        the JSON report\n"
           "  --work DIR           keep every run's events, script and save folder here\n"
           "  --stall-seconds S    game seconds with nothing changing that count as a stall (30)\n"
           "  --max-seconds S      seconds after which a run ends unfinished (600)\n"
           "  --seed N             the games' random seed (1)\n"
           "  --set PATH:FIELD=V   a settings-asset override for every game, as orvekin's --set\n"
           "Exit code 0 when every level is won within its charges and nothing else failed, 1 when\n"
           "not, 2 for a bad command line.\n";
}

}  // namespace LevelBot
