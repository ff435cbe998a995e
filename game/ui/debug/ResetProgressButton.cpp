// The reset waits for the end of the frame of the tap: the rest of that frame may still win the
// round, and a win stores the next level, the tutorial flag and the attempts. Deleting after
// everything the frame does leaves nothing of the old progress behind; the reload the loader asks
// for then happens at the end of the same frame.
#include "game/ui/debug/ResetProgressButton.h"

#include "game/system/PlayerProgress.h"
#include "game/ui/RequireLevelLoader.h"
#include "game/ui/debug/DebugEvent.h"

namespace Orvekin::UI::Debug {

void ResetProgressButton::ResetProgress() {
    RequireLevelLoader(*this);  // a missing loader is reported at the tap, not at the frame's end
    if (pending) return;
    pending = true;
    EmitDebug("reset", 0);
    StartRoutine(ResetAtEndOfFrame());
}

Engine::Routine ResetProgressButton::ResetAtEndOfFrame() {
    co_await Engine::WaitEndOfFrame();
    pending = false;
    System::PlayerProgress::DeleteProgress();
    RequireLevelLoader(*this).ReloadScene();
}

}  // namespace Orvekin::UI::Debug
