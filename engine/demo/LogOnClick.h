// LogOnClick: a handler target for buttons and dropdowns in showcase scenes — writes the
// designer's message to the engine log as an info line. No game logic.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace Engine::Demo {

/// Logs `message` when a bound control fires.
class LogOnClick : public Component {
public:
    /// The line written to the log, exactly as set.
    std::string message;

    /// Button handler: logs the message.
    void Log();
    /// Dropdown handler: logs the message, a space and the picked index.
    void LogIndex(int index);
};

}  // namespace Engine::Demo
