// Replay: the line writers and the checking reader of the replay format.
#include "app/Replay.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonReader.h"
#include "engine/assets/TextLines.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Orvekin::Runner {

using Engine::Error;
using Engine::ErrorKind;
using Engine::Format;
using Engine::JsonExcerpt;
using Json = nlohmann::json;

namespace {

// Writes replays as one JSON object per line and reads them back strictly. Parse and Load both
// feed their lines to a ReplayBuilder, which checks and stores them one by one, and Finish hands
// over the result. The header comes first, then frames numbered from 1 with pauses between them,
// then an optional end line. The number of deltas stored so far is the shared frame counter: it
// numbers frames, screen changes and pauses, and the end line is checked against it. Faults in the
// content are thrown as Data errors that name the file and line.
constexpr const char* kFormat = "orvekin-replay";
// Pointer positions stay within what the pointer script format takes.
constexpr double kMaxPointerPixel = 1e6;

/// The shortest decimal that reads back as the same float: 0.016666668, not 0.01666666753590107.
double ShortFloat(float f) {
    // The shortest form of a float fits easily in 32 characters. It is not null-terminated, so the
    // end pointer marks its length.
    char text[32];
    auto end = std::to_chars(text, text + sizeof text, f).ptr;
    double d = 0;
    std::from_chars(text, end, d);
    // Decimal to double to float rounds twice, so the result is compared with f before it is used.
    // On a mismatch, and for NaN, which equals nothing, the plain widening of f is returned.
    return static_cast<float>(d) == f ? d : static_cast<double>(f);
}

// Keeps the order x, y, width, height in which ReadScreen takes the numbers back.
std::vector<double> Rect(const PixelRect& r) { return {ShortFloat(r.x), ShortFloat(r.y), ShortFloat(r.width), ShortFloat(r.height)}; }

// The place a problem is reported at, such as "run.jsonl:3: field 'dt' is missing". It refers to
// the builder's file name and must not outlive it. Both functions throw, so code after a failed
// check is not reached.
struct LineContext {
    const std::string& file;
    int line;
    [[noreturn]] void Fail(std::string_view field, std::string_view problem) const {
        throw Error(ErrorKind::Data, Format("{0}:{1}: field '{2}' {3}", file, line, field, problem));
    }
    [[noreturn]] void FailLine(std::string_view problem) const {
        throw Error(ErrorKind::Data, Format("{0}:{1}: {2}", file, line, problem));
    }
};

// Returns a reference into j, valid only while j lives; `what` serves just the message.
const Json& Need(const Json& j, const char* field, const char* what, const LineContext& at) {
    auto it = j.find(field);
    if (it == j.end()) at.Fail(field, Format("is missing ({0})", what));
    return *it;
}

// Turns a misspelt optional field, such as "pointers" for "pointer", into an error instead of a
// frame that silently lacks its input.
void OnlyFields(const Json& j, std::initializer_list<const char*> fields, const LineContext& at) {
    for (auto& [key, value] : j.items()) {
        (void)value;
        bool known = false;
        for (const char* f : fields) known = known || key == f;
        if (known) continue;
        std::string list;
        for (const char* f : fields) list += std::string(list.empty() ? "" : ", ") + f;
        at.Fail(Engine::TextExcerpt(key, 160), Format("is unknown (fields: {0})", list));
    }
}

// Refuses -1 and 3.0 as well as texts, since none of them is stored as unsigned. The type test
// runs first, so get is called only on a number.
uint64_t WholeNumber(const Json& v, const char* field, uint64_t max, const LineContext& at) {
    // The JSON reader keeps every whole number ≥ 0 unsigned.
    if (!v.is_number_unsigned() || v.get<uint64_t>() > max)
        at.Fail(field, Format("must be a whole number from 0 to {0}, not {1}", max, JsonExcerpt(v)));
    return v.get<uint64_t>();
}

// Both bounds are inclusive and are tested on the double, before narrowing to float. The negated
// form of the test would also refuse NaN.
float Number(const Json& v, std::string_view field, double min, double max, const char* unit, const LineContext& at) {
    if (!v.is_number() || !(v.get<double>() >= min && v.get<double>() <= max))
        at.Fail(field, Format("must be a number of {0} from {1} to {2}, not {3}", unit, min, max, JsonExcerpt(v)));
    return static_cast<float>(v.get<double>());
}

// Returns a reference to the text inside v; the header copies it into its own fields.
const std::string& Text(const Json& v, const char* field, const LineContext& at) {
    if (!v.is_string()) at.Fail(field, Format("must be a text, not {0}", JsonExcerpt(v)));
    return v.get_ref<const std::string&>();
}

// Serves the header and any frame that changes the screen; both "screen" and "safe_area" must be
// present each time.
void ReadScreen(const Json& j, int& width, int& height, PixelRect& safeArea, const LineContext& at) {
    const Json& s = Need(j, "screen", "[width, height] in pixels", at);
    if (!s.is_array() || s.size() != 2) at.Fail("screen", Format("must be [width, height] in pixels, not {0}", JsonExcerpt(s)));
    width = static_cast<int>(WholeNumber(s[0], "screen", kMaxScreenSide, at));
    height = static_cast<int>(WholeNumber(s[1], "screen", kMaxScreenSide, at));
    // WholeNumber lets 0 through, so an empty screen is refused here.
    if (width == 0 || height == 0) at.Fail("screen", "must be at least 1 pixel wide and tall");
    const Json& a = Need(j, "safe_area", "[x, y, width, height] in pixels, origin bottom-left", at);
    if (!a.is_array() || a.size() != 4)
        at.Fail("safe_area", Format("must be [x, y, width, height] in pixels, not {0}", JsonExcerpt(a)));
    safeArea = {Number(a[0], "safe_area", 0, width, "pixels", at), Number(a[1], "safe_area", 0, height, "pixels", at),
                Number(a[2], "safe_area", 0, width, "pixels", at), Number(a[3], "safe_area", 0, height, "pixels", at)};
    // Each number fits the screen by itself, but the sums may not: on a screen 1000 wide, x 600
    // and width 500 both pass above, yet 1100 lies outside.
    if (safeArea.width <= 0 || safeArea.height <= 0 || safeArea.x + safeArea.width > static_cast<float>(width) ||
        safeArea.y + safeArea.height > static_cast<float>(height))
        at.Fail("safe_area", Format("must have a width and height above 0 and lie inside the screen {0}x{1}, not {2}", width,
                                    height, JsonExcerpt(a)));
}

// Checks the fields in a fixed order, so the first fault found is the one reported. No header
// field is optional: empty prefs and sets must still be written as {} and [].
ReplayHeader ReadHeader(const Json& j, const LineContext& at) {
    // Format and version first: a file of another kind or version is named as such, not by a field.
    auto format = j.find("format");
    // The end test comes first, so a missing field is not dereferenced. A format that is not a
    // text simply compares unequal.
    if (format == j.end() || *format != kFormat)
        at.Fail("format", Format("is {0}: a replay starts with a header line whose format is \"{1}\"",
                                 format == j.end() ? std::string("missing") : JsonExcerpt(*format), kFormat));
    const Json& version = Need(j, "version", "the replay format's version", at);
    if (!version.is_number_integer() || version.get<int64_t>() != kReplayVersion)
        at.Fail("version", Format("is {0}: this build plays version {1} replays (record it again with this build)",
                                  JsonExcerpt(version), kReplayVersion));
    OnlyFields(j, {"format", "version", "seed", "platform", "scene", "screen", "safe_area", "prefs", "sets"}, at);

    ReplayHeader h;
    h.seed = WholeNumber(Need(j, "seed", "the run's random seed", at), "seed", UINT64_MAX, at);
    h.platform = Text(Need(j, "platform", "iphone, android or desktop", at), "platform", at);
    if (h.platform != "iphone" && h.platform != "android" && h.platform != "desktop")
        at.Fail("platform", Format("must be \"iphone\", \"android\" or \"desktop\", not {0}", JsonExcerpt(j["platform"])));
    h.scene = Text(Need(j, "scene", "the start scene's name", at), "scene", at);
    // Slashes and dots are refused, so the name can not act as a path or carry an extension:
    // "Game" passes, "../Game" and "Game.json" do not.
    if (h.scene.empty() || h.scene.find_first_of("/\\.") != std::string::npos)
        at.Fail("scene", Format("must be a scene name such as \"Game\", not {0}", JsonExcerpt(j["scene"])));
    ReadScreen(j, h.screenWidth, h.screenHeight, h.safeArea, at);
    try {
        h.prefs = Engine::PreferenceValuesFromJson(Need(j, "prefs", "the stored preferences, {} for none", at), "prefs");
    } catch (const Error& e) {
        // Data errors are thrown again with the replay's file and line in front; other kinds pass
        // through unchanged.
        if (e.Kind() != ErrorKind::Data) throw;
        at.FailLine(e.what());
    }
    const Json& sets = Need(j, "sets", "the --set overrides, [] for none", at);
    if (!sets.is_array()) at.Fail("sets", Format("must be an array of {{\"asset\", \"field\", \"value\"}}, not {0}", JsonExcerpt(sets)));
    for (const Json& s : sets) {
        // Three members plus the three contains tests mean exactly these keys. The contains tests
        // must precede the indexing, because operator[] on a const object needs the key to exist.
        // An empty value is allowed, an empty asset or field is not.
        if (!s.is_object() || s.size() != 3 || !s.contains("asset") || !s.contains("field") || !s.contains("value") ||
            !s["asset"].is_string() || !s["field"].is_string() || !s["value"].is_string() || s["asset"].get_ref<const std::string&>().empty() ||
            s["field"].get_ref<const std::string&>().empty())
            at.Fail("sets", Format("entries must be {{\"asset\": text, \"field\": text, \"value\": text}}, not {0}", JsonExcerpt(s)));
        h.sets.push_back({s["asset"].get<std::string>(), s["field"].get<std::string>(), s["value"].get<std::string>()});
    }
    return h;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// Takes a replay one line at a time, so a file is checked as it is read and never held whole.
class ReplayBuilder {
public:
    // The pointer script gets the file name too, to go with the line number each of its steps
    // carries.
    explicit ReplayBuilder(std::string file) {
        replay_.file = std::move(file);
        replay_.pointer.file = replay_.file;
    }

    /// Refuses a line (the next one) once it grows past its limit, before more of it is read.
    void CheckLength(size_t bytes) const {
        // The header limit applies until a header has been accepted, so also to blank lines before
        // it.
        const bool header = !haveHeader_;
        const size_t limit = header ? kMaxReplayHeaderBytes : kMaxReplayLineBytes;
        // line_ counts the lines already taken, so the one being measured is line_ + 1. AddLine
        // therefore calls this before it raises the counter.
        if (bytes > limit)
            throw Error(ErrorKind::Data, Format("{0}:{1}: the line is longer than {2} bytes; a replay's {3} is one short JSON object",
                                                replay_.file, line_ + 1, limit, header ? "header" : "line"));
    }

    // The first line that is not blank must be the header; after it, the key present picks the
    // kind of line. A line with both "frame" and "pause" goes to AddFrame, whose field check then
    // refuses "pause".
    void AddLine(std::string_view text) {
        CheckLength(text.size());
        // Blank lines count as well, which keeps reported numbers equal to those in a text editor.
        ++line_;
        if (IsBlank(text)) return;
        LineContext at{replay_.file, line_};
        // Tested after the blank check, so empty lines may still follow the end line.
        if (ended_) at.FailLine("comes after the end line: nothing may follow it");
        Engine::JsonProblem problem;
        std::optional<Json> parsed = Engine::TryParseJson(text, problem);
        if (!parsed && problem.syntax) at.FailLine("not valid JSON");
        if (!parsed) at.Fail(problem.field.empty() ? "(line)" : problem.field, "is not usable: " + problem.reason);
        // The references that Need and Text return point into this value, which lives until the
        // line is done.
        const Json& j = *parsed;
        if (!j.is_object()) at.FailLine("must be a JSON object");
        if (!haveHeader_) {
            replay_.header = ReadHeader(j, at);
            haveHeader_ = true;
        } else if (j.contains("frame")) {
            AddFrame(j, at);
        } else if (j.contains("pause")) {
            AddPause(j, at);
        } else if (j.contains("end")) {
            OnlyFields(j, {"end"}, at);
            // Only frames count, not pauses or blank lines: after frames 1 to 120 the line must be
            // {"end": 120}.
            if (WholeNumber(j["end"], "end", kMaxReplayFrames, at) != replay_.deltas.size())
                at.Fail("end", Format("is {0}, but the replay holds {1} frames", JsonExcerpt(j["end"]), replay_.deltas.size()));
            // Set nowhere else in the builder, so a recording that was cut short still loads,
            // without being marked complete.
            replay_.complete = ended_ = true;
        } else {
            at.FailLine("is neither a frame {\"frame\": …}, a pause {\"pause\": …} nor the end {\"end\": …}");
        }
    }

    // Moves the replay out, so it is called once, after the last line. A file of nothing but blank
    // lines counts as empty.
    Replay Finish() {
        if (!haveHeader_)
            throw Error(ErrorKind::Data, Format("{0}:1: the file is empty: a replay starts with its header line", replay_.file));
        return std::move(replay_);
    }

private:
    void AddFrame(const Json& j, const LineContext& at) {
        OnlyFields(j, {"frame", "dt", "pointer", "screen", "safe_area"}, at);
        // The number this frame must have: 42 when 41 deltas are stored. A gap, a repeat or a
        // swapped pair of frames is refused.
        const uint64_t next = replay_.deltas.size() + 1;
        if (next > kMaxReplayFrames) at.Fail("frame", Format("is one frame too many: a replay holds at most {0} frames", kMaxReplayFrames));
        if (WholeNumber(j["frame"], "frame", UINT64_MAX, at) != next)
            at.Fail("frame", Format("is {0}: frames follow one another from 1, and this one is {1}", JsonExcerpt(j["frame"]), next));
        const float dt = Number(Need(j, "dt", "the frame's real delta in seconds", at), "dt", 0, kMaxReplayDelta, "seconds", at);
        if (j.contains("pointer")) AddPointer(j["pointer"], next, at);
        // Either field alone leads into ReadScreen, which needs both, so half a screen change is
        // an error.
        if (j.contains("screen") || j.contains("safe_area")) {
            ReplayScreen s{next, 0, 0, {}};
            ReadScreen(j, s.width, s.height, s.safeArea, at);
            replay_.screens.push_back(s);
        }
        // From here the frame counts: the next frame line must carry next + 1, and a pause line
        // takes that number.
        replay_.deltas.push_back(dt);
    }

    // Stores the frame's events in the order given, each stamped with the frame's number.
    void AddPointer(const Json& events, uint64_t frame, const LineContext& at) {
        if (!events.is_array() || events.size() > kMaxReplayPointerEventsPerFrame)
            at.Fail("pointer", Format("must be an array of at most {0} events {{\"type\", \"x\", \"y\"}}, not {1}",
                                      kMaxReplayPointerEventsPerFrame, JsonExcerpt(events)));
        // The limit covers the whole replay and is tested before any event of this frame is
        // stored.
        if (replay_.pointer.steps.size() + events.size() > Engine::kMaxPointerScriptSteps)
            at.Fail("pointer", Format("is too many events: a replay holds at most {0}", Engine::kMaxPointerScriptSteps));
        for (const Json& e : events) {
            if (!e.is_object()) at.Fail("pointer", Format("events must be {{\"type\", \"x\", \"y\"}}, not {0}", JsonExcerpt(e)));
            OnlyFields(e, {"type", "x", "y"}, at);
            const Json& type = Need(e, "type", "\"down\", \"move\" or \"up\"", at);
            // A type that is not a text becomes nullopt, as does an unknown name, so one check
            // refuses both.
            auto t = type.is_string() ? Engine::PointerEventTypeFromName(type.get_ref<const std::string&>()) : std::nullopt;
            if (!t) at.Fail("pointer.type", Format("must be \"down\", \"move\" or \"up\", not {0}", JsonExcerpt(type)));
            Engine::PointerScriptStep step;
            step.frame = frame;
            step.type = *t;
            step.line = at.line;
            // Positions may be negative or beyond the screen, up to a million pixels either way.
            // Braces evaluate left to right, so a fault in x is reported before one in y.
            step.screen = {Number(Need(e, "x", "screen pixels, origin bottom-left", at), "pointer.x", -kMaxPointerPixel, kMaxPointerPixel,
                                  "pixels", at),
                           Number(Need(e, "y", "screen pixels, origin bottom-left", at), "pointer.y", -kMaxPointerPixel, kMaxPointerPixel,
                                  "pixels", at)};
            replay_.pointer.steps.push_back(step);
        }
    }

    // Pauses and resumes must alternate, beginning with a pause because paused_ starts false.
    void AddPause(const Json& j, const LineContext& at) {
        OnlyFields(j, {"pause"}, at);
        const Json& p = j["pause"];
        if (!p.is_boolean()) at.Fail("pause", Format("must be true (paused) or false (resumed), not {0}", JsonExcerpt(p)));
        const bool paused = p.get<bool>();
        if (paused == paused_)
            at.Fail("pause", paused ? "is true while the run is paused already (a resume comes between two pauses)"
                                    : "is false while the run is not paused (a pause comes before a resume)");
        if (replay_.pauses.size() >= kMaxReplayPauses)
            at.Fail("pause", Format("is one too many: a replay holds at most {0} pauses and resumes", kMaxReplayPauses));
        paused_ = paused;
        // Stamped with the frame that follows: after 10 frames a pause gets 11. A resume right
        // after it gets 11 too, and the order in the list keeps them apart.
        replay_.pauses.push_back({replay_.deltas.size() + 1, paused});
    }

    Replay replay_;
    // The number of the last line taken, 0 before the first.
    int line_ = 0;
    bool haveHeader_ = false;
    bool ended_ = false;
    bool paused_ = false;
};

}  // namespace

// Reads from memory; `file` is not opened and only names the text in messages.
Replay Replay::Parse(std::string_view text, std::string file) {
    ReplayBuilder builder(std::move(file));
    Engine::FeedLines(text, builder);
    return builder.Finish();
}

Replay Replay::Load(const std::filesystem::path& path) {
    const Error unreadable(ErrorKind::Argument, Format("Replay '{0}' can not be read: check the --replay path", path.string()));
    // A folder opens as a stream and reads as empty.
    std::error_code ec;
    // With an error code this call does not throw; if the check itself fails it returns false, and
    // opening the file decides.
    if (std::filesystem::is_directory(path, ec)) throw unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw unreadable;
    ReplayBuilder builder(path.string());
    Engine::FeedLines(in, builder);
    // A read error stops the lines just as the end of the file does, so it is checked before a
    // shortened replay could be returned.
    if (in.bad()) throw unreadable;
    return builder.Finish();
}

std::string ReplayHeaderLine(const ReplayHeader& h) {
    // Created as an array, so without overrides it is written as []; a default value would be
    // null, which ReadHeader refuses.
    Json sets = Json::array();
    for (const FieldOverride& s : h.sets) sets.push_back(Json{{"asset", s.asset}, {"field", s.field}, {"value", s.value}});
    nlohmann::ordered_json line = {{"format", kFormat},
                                   {"version", kReplayVersion},
                                   {"seed", h.seed},
                                   {"platform", h.platform},
                                   {"scene", h.scene},
                                   {"screen", {h.screenWidth, h.screenHeight}},
                                   {"safe_area", Rect(h.safeArea)},
                                   {"prefs", Engine::PreferenceValuesToJson(h.prefs)},
                                   {"sets", std::move(sets)}};
    // The indent of -1 keeps the object on one line, and bytes that are not valid UTF-8 are
    // replaced instead of making dump throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Leaves out what did not happen: without events or a screen change the line is just
// {"frame":7,"dt":0.016666668}. A screen change writes both of its fields, as the reader demands.
std::string ReplayFrameLine(uint64_t frame, float delta, const std::vector<Engine::PointerEvent>& pointer, const ReplayScreen* screen) {
    nlohmann::ordered_json line = {{"frame", frame}, {"dt", ShortFloat(delta)}};
    if (!pointer.empty()) {
        nlohmann::ordered_json events = nlohmann::ordered_json::array();
        for (const Engine::PointerEvent& e : pointer)
            events.push_back(nlohmann::ordered_json{
                {"type", Engine::PointerEventTypeName(e.type)}, {"x", ShortFloat(e.position.x)}, {"y", ShortFloat(e.position.y)}});
        line["pointer"] = std::move(events);
    }
    if (screen) {
        line["screen"] = {screen->width, screen->height};
        line["safe_area"] = Rect(screen->safeArea);
    }
    return line.dump();
}

// Carries no frame number: its place among the frame lines tells the reader which frame it
// precedes.
std::string ReplayPauseLine(bool paused) { return Json{{"pause", paused}}.dump(); }

// `frames` must equal the number of frame lines written, or AddLine refuses the replay.
std::string ReplayEndLine(uint64_t frames) { return Json{{"end", frames}}.dump(); }

}  // namespace Orvekin::Runner
