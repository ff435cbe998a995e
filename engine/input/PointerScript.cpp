// PointerScript: line-by-line parsing with errors that name file, line and field.
#include "engine/input/PointerScript.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Format.h"

namespace Engine {

namespace {

using Json = nlohmann::json;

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
    if (!it->is_number_integer() || it->get<int64_t>() < 0)
        at.Fail("frame", Format("must be a whole number ≥ 0, not {0}", it->dump()));
    return it->get<uint64_t>();
}

PointerEventType ReadType(const Json& j, const LineContext& at) {
    auto it = j.find("type");
    if (it == j.end()) at.Fail("type", "is missing (use \"down\", \"move\" or \"up\")");
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        if (s == "down") return PointerEventType::Down;
        if (s == "move") return PointerEventType::Move;
        if (s == "up") return PointerEventType::Up;
    }
    at.Fail("type", Format("must be \"down\", \"move\" or \"up\", not {0}", it->dump()));
}

float ReadNumber(const Json& j, const char* field, const LineContext& at) {
    auto it = j.find(field);
    if (it == j.end()) at.Fail(field, "is missing (give \"x\" and \"y\" in screen pixels, or \"world\":[x,y,z])");
    if (!it->is_number()) at.Fail(field, Format("must be a number, not {0}", it->dump()));
    return it->get<float>();
}

Vec3 ReadWorld(const Json& w, const LineContext& at) {
    if (!w.is_array() || w.size() != 3 || !w[0].is_number() || !w[1].is_number() || !w[2].is_number())
        at.Fail("world", Format("must be an array of three numbers [x, y, z], not {0}", w.dump()));
    return {w[0].get<float>(), w[1].get<float>(), w[2].get<float>()};
}

PointerScriptStep ParseLine(std::string_view text, const LineContext& at) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) at.Fail("(line)", "is not valid JSON");
    if (!j.is_object()) at.Fail("(line)", "must be a JSON object");
    for (auto& [key, value] : j.items()) {
        (void)value;
        if (key != "frame" && key != "type" && key != "x" && key != "y" && key != "world")
            at.Fail(key, "is unknown (fields: frame, type, x, y, world)");
    }
    PointerScriptStep step;
    step.line = at.line;
    step.frame = ReadFrame(j, at);
    step.type = ReadType(j, at);
    if (auto w = j.find("world"); w != j.end()) {
        if (j.contains("x") || j.contains("y")) at.Fail("world", "can not be given together with \"x\"/\"y\"");
        step.isWorld = true;
        step.world = ReadWorld(*w, at);
    } else {
        step.screen = {ReadNumber(j, "x", at), ReadNumber(j, "y", at)};
    }
    return step;
}

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

PointerScript PointerScript::Parse(std::string_view text, std::string file) {
    PointerScript script;
    script.file = std::move(file);
    int lineNumber = 0;
    bool held = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (IsBlank(line)) continue;
        LineContext at{script.file, lineNumber};
        PointerScriptStep step = ParseLine(line, at);
        if (!script.steps.empty() && step.frame < script.steps.back().frame)
            at.Fail("frame", Format("is {0} after frame {1}: lines must be in frame order", step.frame, script.steps.back().frame));
        // Pairing mistakes would silently drop a press or a release: name them.
        if (step.type == PointerEventType::Down && held) at.Fail("type", "is \"down\" while the pointer is held (add an \"up\" first)");
        if (step.type == PointerEventType::Up && !held) at.Fail("type", "is \"up\" with no pointer held (add a \"down\" first)");
        if (step.type != PointerEventType::Move) held = step.type == PointerEventType::Down;
        script.steps.push_back(step);
    }
    return script;
}

PointerScript PointerScript::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error(ErrorKind::Argument, Format("Pointer script '{0}' can not be read: check the --script path", path.string()));
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

bool PointerScript::HasWorldSteps() const {
    for (const auto& s : steps)
        if (s.isWorld) return true;
    return false;
}

}  // namespace Engine
