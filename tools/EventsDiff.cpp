// EventsDiff: machine lines are log events with one of a few known texts; the rest compare as text.
#include "tools/EventsDiff.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Orvekin::Tools {

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

/// Reads the next line that is not a machine line; false at the end of the file.
bool NextRunLine(std::ifstream& in, size_t& lineNumber, std::string& line, size_t& leftOut) {
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!IsMachineLine(line)) return true;
        ++leftOut;
    }
    return false;
}

}  // namespace

bool IsMachineLine(std::string_view line) {
    // Cheap test first: only log lines can be machine lines.
    if (line.find("\"kind\":\"log\"") == std::string_view::npos) return false;
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object() || j.value("kind", "") != "log" || !j.contains("text") || !j["text"].is_string()) return false;
    const std::string& text = j["text"].get_ref<const std::string&>();
    return StartsWith(text, "No audio device (") || (StartsWith(text, "Sound '") && text.find("' stays silent: ") != std::string::npos) ||
           StartsWith(text, "Build settings read from ");
}

EventsComparison CompareEventsFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::ifstream inA(a, std::ios::binary), inB(b, std::ios::binary);
    if (!inA) throw std::runtime_error("can not read the events file '" + a.string() + "'");
    if (!inB) throw std::runtime_error("can not read the events file '" + b.string() + "'");
    EventsComparison c;
    size_t lineA = 0, lineB = 0;
    std::string textA, textB;
    while (true) {
        const bool haveA = NextRunLine(inA, lineA, textA, c.leftOutA);
        const bool haveB = NextRunLine(inB, lineB, textB, c.leftOutB);
        if (!haveA && !haveB) {
            c.equal = true;
            return c;
        }
        if (haveA && haveB && textA == textB) {
            ++c.compared;
            continue;
        }
        c.lineA = haveA ? lineA : 0;
        c.lineB = haveB ? lineB : 0;
        c.textA = haveA ? textA : "";
        c.textB = haveB ? textB : "";
        return c;
    }
}

}  // namespace Orvekin::Tools
