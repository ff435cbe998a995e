// Fuzz target: a --replay file. Reading the file and parsing its text agree; an accepted replay
// has a finite, positive delta for every frame, pointer steps in frame order, pauses within its
// frames, and a header that is written and read again to the same values.
#include <cmath>

#include "app/Replay.h"
#include "tests/fuzz/FuzzHarness.h"

namespace {
using Orvekin::Runner::Replay;

// Parses each input twice, from a file and from its text, and demands the same verdict and
// matching contents. Only a replay accepted both ways goes on to the range and order checks, and
// last its header is written out, parsed again and compared by SameHeader.
bool SameHeader(const Orvekin::Runner::ReplayHeader& a, const Orvekin::Runner::ReplayHeader& b) {
    auto sameRect = [](const auto& r, const auto& s) {
        return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height;
    };
    // Must come first, as the loop indexes b.sets by the size of a.sets.
    if (a.sets.size() != b.sets.size()) return false;
    for (size_t i = 0; i < a.sets.size(); ++i)
        if (a.sets[i].asset != b.sets[i].asset || a.sets[i].field != b.sets[i].field || a.sets[i].value != b.sets[i].value)
            return false;
    return a.seed == b.seed && a.platform == b.platform && a.scene == b.scene && a.screenWidth == b.screenWidth &&
           a.screenHeight == b.screenHeight && sameRect(a.safeArea, b.safeArea) && a.prefs == b.prefs;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Fuzz::AsText(data, size);
    const std::filesystem::path path = Fuzz::PutInSaveFolder("play.replay", input);
    Engine::App app;
    Replay replay;
    if (!Fuzz::LoadOrReject(app, path.string(), [&] { replay = Replay::Load(path); })) {
        // The name given to Parse is also the one LoadOrReject looks for in the error message, so
        // the two must match.
        if (Fuzz::LoadOrReject(app, "text", [&] { Replay::Parse(input, "text"); }))
            Fuzz::Finding("a replay refused from its file is accepted from its text");
        return 0;
    }
    Replay parsed;
    if (!Fuzz::LoadOrReject(app, "text", [&] { parsed = Replay::Parse(input, "text"); }))
        Fuzz::Finding("a replay accepted from its file is refused from its text");
    // Deltas are compared value by value, pointer steps and pauses by their number.
    if (parsed.deltas != replay.deltas || parsed.pointer.steps.size() != replay.pointer.steps.size() ||
        parsed.pauses.size() != replay.pauses.size() || parsed.complete != replay.complete)
        Fuzz::Finding("file and text give different replays");

    for (float dt : replay.deltas)
        if (!std::isfinite(dt) || dt < 0 || dt > Orvekin::Runner::kMaxReplayDelta)
            Fuzz::Finding("an accepted frame has a delta out of range");
    uint64_t frame = 0;
    for (const Engine::PointerScriptStep& s : replay.pointer.steps) {
        // Steps may share a frame, and one may stand just past the last: with 3 deltas, frames 0,
        // 2, 2, 3 pass, while 2 then 1, or a 4, is a finding.
        if (s.frame < frame || s.frame > replay.deltas.size()) Fuzz::Finding("a pointer step is out of frame order");
        if (!std::isfinite(s.screen.x) || !std::isfinite(s.screen.y)) Fuzz::Finding("a pointer step is not a finite point");
        frame = s.frame;
    }
    for (const Orvekin::Runner::ReplayPause& p : replay.pauses)
        if (p.beforeFrame < 1 || p.beforeFrame > replay.deltas.size() + 1) Fuzz::Finding("a pause lies outside the frames");

    // The header as --record writes it reads back the same.
    const std::string again = Orvekin::Runner::ReplayHeaderLine(replay.header) + "\n" + Orvekin::Runner::ReplayEndLine(0) + "\n";
    Replay reread;
    // No frame lines stand between the header and the end line, so a refusal here comes from those
    // two lines alone.
    if (!Fuzz::LoadOrReject(app, "again", [&] { reread = Replay::Parse(again, "again"); }))
        Fuzz::Finding("a header written again is refused");
    if (!SameHeader(reread.header, replay.header)) Fuzz::Finding("a header written and read again changed");
    return 0;
}
