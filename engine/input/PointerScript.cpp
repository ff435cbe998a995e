// PointerScript: line-by-line parsing with errors that name file, line and field.
#include "engine/input/PointerScript.h"

#include <cmath>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/assets/DataRanges.h"
#include "engine/assets/JsonReader.h"
#include "engine/assets/TextLines.h"
#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

// Carries the position of the line being parsed through the readers below. It refers to the file
// name without copying it, so it must not outlive the string it was made from.
struct LineContext {
    const std::string& file;
    int line;
    [[noreturn]] void Fail(std::string_view field, std::string_view problem) const {
        throw Error(ErrorKind::Data, Format("{0}:{1}: field '{2}' {3}", file, line, field, problem));
    }
};

uint64_t ReadFrame(const Json& j, const LineContext& at) {
    auto it = j.find("frame");
    if (it == j.end()) at.Fail("frame", "is missing (give the frame number, 1 for the first frame)");
    // This refuses -1, 2.0 and "5" alike, so the conversion below can not wrap or round; 0 passes.
    if (!it->is_number_unsigned())  // the JSON reader keeps every whole number ≥ 0 unsigned
        at.Fail("frame", Format("must be a whole number ≥ 0, not {0}", JsonExcerpt(*it)));
    return it->get<uint64_t>();
}

// A value that is not a string and a word that is not known end in the same message, which quotes
// what was found.
PointerEventType ReadType(const Json& j, const LineContext& at) {
    auto it = j.find("type");
    if (it == j.end()) at.Fail("type", "is missing (use \"down\", \"move\" or \"up\")");
    if (it->is_string())
        if (auto type = PointerEventTypeFromName(it->get_ref<const std::string&>())) return *type;
    at.Fail("type", Format("must be \"down\", \"move\" or \"up\", not {0}", JsonExcerpt(*it)));
}

// Screen pixels and world points both stay within what the projection handles in floats.
constexpr double kMaxScreenPixel = 1e6;

// The range is tested in double before narrowing to float, and both limits are allowed.
float InRange(const Json& v, double limit, std::string_view field, const LineContext& at) {
    const double d = v.get<double>();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused as well.
    if (!(std::fabs(d) <= limit))
        at.Fail(field, Format("is {0}; it must lie from {1} to {2}", JsonExcerpt(v), static_cast<long long>(-limit), static_cast<long long>(limit)));
    return static_cast<float>(d);
}

// The missing-field message offers both forms, because a line with neither "x" nor "world" also
// ends up here.
float ReadNumber(const Json& j, const char* field, const LineContext& at) {
    auto it = j.find(field);
    if (it == j.end()) at.Fail(field, "is missing (give \"x\" and \"y\" in screen pixels, or \"world\":[x,y,z])");
    if (!it->is_number()) at.Fail(field, Format("must be a number, not {0}", JsonExcerpt(*it)));
    return InRange(*it, kMaxScreenPixel, field, at);
}

Vec3 ReadWorld(const Json& w, const LineContext& at) {
    // The array and size tests come first, so the indexing after them stays within bounds.
    if (!w.is_array() || w.size() != 3 || !w[0].is_number() || !w[1].is_number() || !w[2].is_number())
        at.Fail("world", Format("must be an array of three numbers [x, y, z], not {0}", JsonExcerpt(w)));
    return {InRange(w[0], kMaxWorldCoordinate, "world", at), InRange(w[1], kMaxWorldCoordinate, "world", at),
            InRange(w[2], kMaxWorldCoordinate, "world", at)};
}

PointerScriptStep ParseLine(std::string_view text, const LineContext& at) {
    JsonProblem problem;
    std::optional<Json> parsed = TryParseJson(text, problem);
    // Broken syntax has no field to name, so it gets its own message. Text that fails for another
    // reason is reported below with its field, or "(line)" when there is none.
    if (!parsed && problem.syntax) throw Error(ErrorKind::Data, Format("{0}:{1}: not valid JSON", at.file, at.line));
    if (!parsed) at.Fail(problem.field.empty() ? "(line)" : problem.field, "is not usable: " + problem.reason);
    const Json& j = *parsed;
    if (!j.is_object()) at.Fail("(line)", "must be a JSON object");
    // Unknown keys are refused before any field is read, so a misspelt "wrold" is named itself
    // instead of showing up as a missing "x".
    for (auto& [key, value] : j.items()) {
        (void)value;
        if (key != "frame" && key != "type" && key != "x" && key != "y" && key != "world")
            at.Fail(TextExcerpt(key), "is unknown (fields: frame, type, x, y, world)");
    }
    PointerScriptStep step;
    step.line = at.line;
    step.frame = ReadFrame(j, at);
    step.type = ReadType(j, at);
    // The presence of "world" picks the form, and mixing it with screen coordinates is an error,
    // so a step has exactly one kind of position.
    if (auto w = j.find("world"); w != j.end()) {
        if (j.contains("x") || j.contains("y")) at.Fail("world", "can not be given together with \"x\"/\"y\"");
        step.isWorld = true;
        step.world = ReadWorld(*w, at);
    } else {
        // Braces evaluate left to right, so when both are missing, "x" is the one reported.
        step.screen = {ReadNumber(j, "x", at), ReadNumber(j, "y", at)};
    }
    return step;
}

// Counts a carriage return as blank, so empty lines of a file with Windows line ends are skipped
// too.
bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// Takes a script one line at a time, so a file is checked as it is read and never held whole.
class ScriptBuilder {
public:
    explicit ScriptBuilder(std::string file) { script_.file = std::move(file); }

    /// Refuses a line (the next one) once it grows past the limit, before more of it is read.
    void CheckLength(size_t bytes) const {
        // A line of exactly the limit passes. The message adds 1 because the line being measured
        // has not been counted yet.
        if (bytes > kMaxPointerScriptLineBytes)
            throw Error(ErrorKind::Data, Format("{0}:{1}: the line is longer than {2} bytes; a pointer script holds one short "
                                                "JSON object per line",
                                                script_.file, line_ + 1, kMaxPointerScriptLineBytes));
    }

    // Takes the next line in file order; the checks compare it with the steps before it, and a
    // step is stored only after passing them all.
    void AddLine(std::string_view line) {
        CheckLength(line.size());
        // Blank lines are counted before they are skipped, so reported numbers match the file.
        ++line_;
        if (IsBlank(line)) return;
        LineContext at{script_.file, line_};
        // Tested before parsing: the step that fills the script to the limit is accepted, and the
        // next non-blank line is refused.
        if (script_.steps.size() >= kMaxPointerScriptSteps)
            at.Fail("(line)", Format("is one step too many: a pointer script holds at most {0} steps", kMaxPointerScriptSteps));
        PointerScriptStep step = ParseLine(line, at);
        // Equal frames are fine, so a press and a release may share frame 5. Comparing with the
        // last step is enough, as those before it are already in order.
        if (!script_.steps.empty() && step.frame < script_.steps.back().frame)
            at.Fail("frame", Format("is {0} after frame {1}: lines must be in frame order", step.frame, script_.steps.back().frame));
        // Pairing mistakes would silently drop a press or a release: name them.
        if (step.type == PointerEventType::Down && held_) at.Fail("type", "is \"down\" while the pointer is held (add an \"up\" first)");
        if (step.type == PointerEventType::Up && !held_) at.Fail("type", "is \"up\" with no pointer held (add a \"down\" first)");
        // A move leaves the state alone: after down, move, up it reads true, true, false.
        if (step.type != PointerEventType::Move) held_ = step.type == PointerEventType::Down;
        script_.steps.push_back(step);
    }

    // Moves the script out, so the builder is spent after this call.
    PointerScript Finish() { return std::move(script_); }

private:
    PointerScript script_;
    int line_ = 0;
    // Whether the steps so far leave the pointer pressed; it starts released, as Pointer does.
    bool held_ = false;
};

}  // namespace

// The first bad line throws out of FeedLines, so a caller gets a whole script or none.
PointerScript PointerScript::Parse(std::string_view text, std::string file) {
    ScriptBuilder builder(std::move(file));
    FeedLines(text, builder);
    return builder.Finish();
}

PointerScript PointerScript::Load(const std::filesystem::path& path) {
    // Built once up front so that the three failure paths below give the same message.
    const Error unreadable(ErrorKind::Argument, Format("Pointer script '{0}' can not be read: check the --script path", path.string()));
    // A folder opens as a stream and reads as empty: it would play as a script without steps.
    std::error_code ec;
    // The error_code overload does not throw; a path that does not exist gives false here and is
    // caught by the stream test below.
    if (std::filesystem::is_directory(path, ec)) throw unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw unreadable;
    ScriptBuilder builder(path.string());
    FeedLines(in, builder);
    // A read error part way ends the input much like the end of the file does; without this test
    // the steps read so far would pass for the whole script.
    if (in.bad()) throw unreadable;
    return builder.Finish();
}

// Stops at the first world step; a script without steps gives false.
bool PointerScript::HasWorldSteps() const {
    for (const auto& s : steps)
        if (s.isWorld) return true;
    return false;
}

}  // namespace Engine
