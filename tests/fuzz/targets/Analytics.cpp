// Fuzz target: the analytics queue (analytics.jsonl) the game finds at start and appends to.
// Whatever the old file holds stays as it was, and the next event is one whole line of its own.
#include "engine/services/AnalyticsSink.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Fuzz::AsText(data, size);
    Engine::App app;
    auto& sink = app.GetService<Engine::AnalyticsSink>();
    sink.Configure(Fuzz::FreshSaveFolder());
    Fuzz::WriteBytes(sink.QueuePath(), input);
    Engine::AnalyticsEvent event;
    event.event = "level_start";
    event.level = 1;
    try {
        sink.Send(event);
    } catch (const std::exception& e) {
        Fuzz::Finding(std::string("sending an event threw: ") + e.what());
    }
    const std::string after = Fuzz::ReadBytes(sink.QueuePath());
    const std::string line = event.ToJsonLine() + "\n";
    if (after.compare(0, input.size(), input) != 0) Fuzz::Finding("appending an event changed what the queue held");
    const bool ownLine = after.size() >= line.size() && after.compare(after.size() - line.size(), line.size(), line) == 0 &&
                         (after.size() == line.size() || after[after.size() - line.size() - 1] == '\n');
    if (!ownLine) Fuzz::Finding("the event is not a whole line of its own at the end of the queue");
    return 0;
}
