// AnalyticsSender: turns game start and level start, completion and failure into analytics
// events; in debug mode it echoes each level event as a log line.
#pragma once

namespace Orvekin::System {

/// Static facade over the analytics sink.
class AnalyticsSender {
public:
    /// Once per launch, from the start-up object.
    static void GameStart();
    /// When the round starts.
    static void LevelStart();
    /// On a win, after the save signal and before the stored level number advances.
    static void LevelComplete();
    /// On a loss.
    static void LevelFailed();
};

}  // namespace Orvekin::System
