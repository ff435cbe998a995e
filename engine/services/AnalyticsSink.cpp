// AnalyticsSink: JSON lines with only the fields that are set, appended to the queue file.
#include "engine/services/AnalyticsSink.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/services/DurableFile.h"

namespace Engine {

namespace {
constexpr std::string_view kEvents[] = {"game_start", "level_start", "level_complete", "level_fail"};
}

bool IsKnownAnalyticsEvent(std::string_view name) {
    for (auto e : kEvents)
        if (e == name) return true;
    return false;
}

std::string AnalyticsEvent::ToJsonLine() const {
    nlohmann::ordered_json line;
    line["event"] = event;
    if (level) line["level"] = *level;
    if (attempt) line["attempt"] = *attempt;
    if (missionType) line["mission_type"] = *missionType;
    if (missionName) line["mission_name"] = *missionName;
    return line.dump();
}

namespace {
/// True when the queue holds bytes after its last newline (a line cut short by a crash, a full
/// disk or a hand edit): the next event must then start a line of its own, or it would be lost
/// inside the damaged one.
bool EndsInsideALine(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    in.get(last);
    return last != '\n';
}
}  // namespace

void AnalyticsSink::Configure(const std::filesystem::path& saveDir) {
    EnsureFolder(saveDir);
    queue_ = saveDir / "analytics.jsonl";
}

void AnalyticsSink::Send(const AnalyticsEvent& event) {
    if (!IsKnownAnalyticsEvent(event.event))
        throw Error(ErrorKind::Argument,
                    Format("Unknown analytics event \"{0}\": use game_start, level_start, level_complete or level_fail",
                           event.event));
    if (queue_.empty())
        throw Error(ErrorKind::MissingObject,
                    "AnalyticsSink::Send called before Configure(saveDir): configure the sink first");
    const bool cutLine = EndsInsideALine(queue_);
    std::ofstream out(queue_, std::ios::app | std::ios::binary);
    if (cutLine) out << '\n';
    out << event.ToJsonLine() << '\n';
    out.flush();
    // A queue that cannot grow (read-only or full folder) loses this line, never the game: the
    // event is still reported to OnSend.
    if (!out)
        app_.Logs().Write(LogLevel::Error, Format("Analytics event \"{0}\" not queued: cannot append to \"{1}\"; check "
                                                  "that the save folder is writable",
                                                  event.event, queue_.string()));
    OnSend.Raise(event);
}

}  // namespace Engine
