// Start-up steps, once per launch: a duplicate from a reloaded scene removes itself at creation.
#include "game/utilities/GameStartPoint.h"

#include "engine/core/App.h"
#include "engine/core/Time.h"
#include "engine/services/DebugConsole.h"
#include "engine/services/Device.h"
#include "engine/services/Haptics.h"
#include "game/settings/GeneralSettings.h"
#include "game/system/AnalyticsSender.h"
#include "game/system/PlayerProgress.h"
#include "game/utilities/SurvivingInstance.h"

namespace Orvekin::Utilities {

using namespace Engine;

void GameStartPoint::OnCreate() {
    // Registration in the shared instance_ decides who runs the set-up: a duplicate gets false and
    // skips Initialize, so the settings are not applied again on a scene reload.
    if (RegisterSurvivingInstance(*this, instance_)) Initialize();
}

void GameStartPoint::Initialize() {
    App& app = *App::Current();
    Settings::GeneralSettings* general = Settings::GeneralSettings::Instance();
    Time::SetTargetFrameRate(general->TargetFrameRate());
    System::PlayerProgress::CheckForProgressFile();
    // Set both ways, so haptics are turned off explicitly on any device that is not an iPhone.
    app.GetService<Haptics>().SetEnabled(app.GetService<Device>().IsIPhone());
    if (general->DebugMode()) app.GetService<DebugConsole>().Open();
}

// There is no instance check here: a single game start per launch relies on the duplicate having
// removed itself before its start.
void GameStartPoint::OnStart() { System::AnalyticsSender::GameStart(); }

}  // namespace Orvekin::Utilities
