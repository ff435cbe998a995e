// Type names the designers' files use, and the fields the game adds to world snapshots and scene loads.
#include "game/GameTypes.h"

#include "engine/core/Time.h"
#include "engine/events/EventLog.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HandlerRegistry.h"
#include "game/enums/BonusType.h"
#include "game/enums/RoundState.h"
#include "game/enums/SaveKey.h"
#include "game/enums/ScreenType.h"
#include "game/enums/SoundType.h"
#include "game/gameplay/AimObject.h"
#include "game/gameplay/AimRecords.h"
#include "game/gameplay/Boss.h"
#include "game/gameplay/Flask.h"
#include "game/gameplay/GameState.h"
#include "game/gameplay/GunnerAnimator.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/HumanAnimator.h"
#include "game/gameplay/HumanBehaviour.h"
#include "game/gameplay/HumanBonus.h"
#include "game/gameplay/HumanHighlight.h"
#include "game/gameplay/InteractiveObstacle.h"
#include "game/gameplay/Level.h"
#include "game/gameplay/LevelLoader.h"
#include "game/gameplay/ObstacleRecords.h"
#include "game/gameplay/ObstaclesButton.h"
#include "game/gameplay/PlayerAim.h"
#include "game/gameplay/Projectile.h"
#include "game/gameplay/TimeManager.h"
#include "game/gameplay/Turret.h"
#include "game/gameplay/TurretRecords.h"
#include "game/gameplay/Tutorial.h"
#include "game/gameplay/UnitAnimator.h"
#include "game/gameplay/UnitRecords.h"
#include "game/gameplay/UnitsRoster.h"
#include "game/gameplay/Zombie.h"
#include "game/gameplay/ZombieAnimator.h"
#include "game/misc/LevelVisual.h"
#include "game/settings/BonusSettings.h"
#include "game/settings/GameSettings.h"
#include "game/settings/GeneralSettings.h"
#include "game/settings/LevelsSettings.h"
#include "game/settings/SoundSettings.h"
#include "game/system/LevelAttemptCounter.h"
#include "game/system/LiveCountRecords.h"
#include "game/system/PlayerProgress.h"
#include "game/system/SDKInitializations.h"
#include "game/system/SoundSystem.h"
#include "game/ui/CameraLookLabel.h"
#include "game/ui/ChargesCounter.h"
#include "game/ui/FloatingObject.h"
#include "game/ui/IconFly.h"
#include "game/ui/LevelNumberViewer.h"
#include "game/ui/PopUpText.h"
#include "game/ui/PopUpTexts.h"
#include "game/ui/RestartButton.h"
#include "game/ui/SceneReloadButton.h"
#include "game/ui/Screen.h"
#include "game/ui/ScreenRecords.h"
#include "game/ui/ScreensSwitcher.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TimeButton.h"
#include "game/ui/TransformFollowedLabel.h"
#include "game/ui/UIProvider.h"
#include "game/ui/ZombieLifespanLabel.h"
#include "game/ui/debug/LevelSwitchButton.h"
#include "game/ui/debug/LevelsDropdown.h"
#include "game/ui/debug/ResetProgressButton.h"
#include "game/utilities/CameraAspect.h"
#include "game/utilities/DebugElement.h"
#include "game/utilities/DestroyDelay.h"
#include "game/utilities/DisplayObserver.h"
#include "game/utilities/FixedWidthCamera.h"
#include "game/utilities/GameStartPoint.h"
#include "game/utilities/QualityChanger.h"
#include "game/utilities/SafeAreaFitter.h"

namespace Orvekin {

using namespace Engine;

namespace {

// Declared ahead of its body because RegisterComponents calls it at its end. Both belong to the
// same unnamed namespace; a body moved out of it would define another function and leave this one
// undefined.
void RegisterScreenTypes();

// Ties each enumerator to the text that stands for it, under the enum's full dotted name. The
// texts are plain literals that the compiler does not compare with the enumerators: a new
// enumerator builds without an entry here, and a renamed one keeps its old text until the literal
// is changed too.
void RegisterEnums() {
    using namespace Enums;
    RegisterEnum<RoundState>("Orvekin.Enums.RoundState", {{"OnHold", RoundState::OnHold}, {"InProgress", RoundState::InProgress},
                                                          {"Failed", RoundState::Failed}, {"Completed", RoundState::Completed}});
    // Shares the names Completed and Failed with RoundState, but not their numbers: here Completed
    // is 2 and Failed 3, while RoundState has Failed 2 and Completed 3. Casting one enum to the
    // other would therefore swap a won and a lost round, so convert by name.
    RegisterEnum<ScreenType>("Orvekin.Enums.ScreenType", {{"Start", ScreenType::Start}, {"Game", ScreenType::Game},
                                                          {"Completed", ScreenType::Completed}, {"Failed", ScreenType::Failed}});
    RegisterEnum<SaveKey>("Orvekin.Enums.SaveKey", {{"SoundEnabled", SaveKey::SoundEnabled}, {"HapticEnabled", SaveKey::HapticEnabled},
                                                    {"Level", SaveKey::Level}, {"TutorialComplete", SaveKey::TutorialComplete},
                                                    {"LevelsAttempts", SaveKey::LevelsAttempts}});
    RegisterEnum<BonusType>("Orvekin.Enums.BonusType", {{"AdditionalShot", BonusType::AdditionalShot}, {"Multiplier", BonusType::Multiplier}});
    // Temp holds the value 0, so a SoundType that is zero-initialized reads as Temp and not as one
    // of the real moments, which start at 1 with Throw.
    RegisterEnum<SoundType>("Orvekin.Enums.SoundType", {{"Temp", SoundType::Temp}, {"Throw", SoundType::Throw}, {"Burst", SoundType::Burst},
                                                        {"Turn", SoundType::Turn}, {"Win", SoundType::Win}, {"Fail", SoundType::Fail},
                                                        {"Click", SoundType::Click}});
    using Death = Settings::ZombieSettings::ZombieDeathType;
    // The enum is nested in ZombieSettings, and its registered name keeps the owner as a segment
    // of its own. The alias only shortens the line; the text must still spell out the whole path.
    RegisterEnum<Death>("Orvekin.Settings.ZombieSettings.ZombieDeathType", {{"Explosion", Death::Explosion}, {"Animation", Death::Animation}});
    using Interaction = Gameplay::InteractiveObstacle::InteractionType;
    // Nested in a component instead of a settings type, yet registered here with the other enums,
    // so it is known before RegisterComponents reaches InteractiveObstacle.
    RegisterEnum<Interaction>("Orvekin.Gameplay.InteractiveObstacle.InteractionType", {{"Move", Interaction::Move}, {"Rotate", Interaction::Rotate}});
}

// Records and assets go through different calls, so a new settings type has to be put in the right
// group. The text is what data files refer to: renaming a class in C++ does not change it, and
// changing the text breaks the files that still use the old one.
void RegisterSettings() {
    using namespace Settings;
    RegisterRecord<HumanSettings>("Orvekin.Settings.HumanSettings");
    RegisterRecord<ZombieSettings>("Orvekin.Settings.ZombieSettings");
    RegisterRecord<BonusConfig>("Orvekin.Settings.BonusConfig");
    RegisterRecord<LevelConfig>("Orvekin.Settings.LevelConfig");
    RegisterRecord<ClipParameters>("Orvekin.Settings.ClipParameters");
    RegisterRecord<Sound>("Orvekin.Settings.Sound");
    RegisterAsset<GeneralSettings>("Orvekin.Settings.GeneralSettings");
    RegisterAsset<GameSettings>("Orvekin.Settings.GameSettings");
    RegisterAsset<BonusSettings>("Orvekin.Settings.BonusSettings");
    RegisterAsset<LevelsSettings>("Orvekin.Settings.LevelsSettings");
    RegisterAsset<SoundSettings>("Orvekin.Settings.SoundSettings");
}

// Takes the components one at a time, and the order counts where one type builds on another: a
// derived component goes below its base. A type missing from this list and from
// RegisterScreenTypes is not registered by this file, even though its header is included above.
void RegisterComponents() {
    RegisterComponent<Utilities::GameStartPoint>("Orvekin.Utilities.GameStartPoint");
    RegisterComponent<Utilities::DebugElement>("Orvekin.Utilities.DebugElement");
    RegisterComponent<Utilities::DestroyDelay>("Orvekin.Utilities.DestroyDelay");
    RegisterComponent<Utilities::CameraAspect>("Orvekin.Utilities.CameraAspect");
    RegisterComponent<Utilities::FixedWidthCamera>("Orvekin.Utilities.FixedWidthCamera");
    RegisterComponent<Utilities::SafeAreaFitter>("Orvekin.Utilities.SafeAreaFitter");
    RegisterComponent<Utilities::QualityChanger>("Orvekin.Utilities.QualityChanger");
    RegisterComponent<System::PlayerProgress>("Orvekin.System.PlayerProgress");
    RegisterComponent<System::LevelAttemptCounter>("Orvekin.System.LevelAttemptCounter");
    RegisterComponent<System::SDKInitializations>("Orvekin.System.SDKInitializations");
    RegisterComponent<System::SoundSystem>("Orvekin.System.SoundSystem");
    RegisterComponent<Gameplay::LevelLoader>("Orvekin.Gameplay.LevelLoader");
    RegisterComponent<Gameplay::Level>("Orvekin.Gameplay.Level");
    RegisterComponent<Gameplay::GameState>("Orvekin.Gameplay.GameState");
    RegisterComponent<Gameplay::UnitsRoster>("Orvekin.Gameplay.UnitsRoster");
    RegisterComponent<Gameplay::PlayerAim>("Orvekin.Gameplay.PlayerAim");
    RegisterComponent<Gameplay::Flask>("Orvekin.Gameplay.Flask");
    RegisterComponent<Gameplay::AimObject>("Orvekin.Gameplay.AimObject");
    RegisterComponent<Gameplay::Zombie>("Orvekin.Gameplay.Zombie");
    RegisterComponent<Gameplay::UnitAnimator>("Orvekin.Gameplay.UnitAnimator");  // before the animators built on it
    RegisterComponent<Gameplay::ZombieAnimator>("Orvekin.Gameplay.ZombieAnimator");
    RegisterComponent<Gameplay::HumanAnimator>("Orvekin.Gameplay.HumanAnimator");
    RegisterComponent<Gameplay::GunnerAnimator>("Orvekin.Gameplay.GunnerAnimator");
    RegisterComponent<Gameplay::Human>("Orvekin.Gameplay.Human");
    RegisterComponent<Gameplay::Boss>("Orvekin.Gameplay.Boss");
    RegisterComponent<Gameplay::HumanBonus>("Orvekin.Gameplay.HumanBonus");
    RegisterComponent<Gameplay::HumanBehaviour>("Orvekin.Gameplay.HumanBehaviour");
    RegisterComponent<Gameplay::InteractiveObstacle>("Orvekin.Gameplay.InteractiveObstacle");
    RegisterComponent<Gameplay::ObstaclesButton>("Orvekin.Gameplay.ObstaclesButton");
    RegisterComponent<Gameplay::Projectile>("Orvekin.Gameplay.Projectile");
    RegisterComponent<Gameplay::Turret>("Orvekin.Gameplay.Turret");
    RegisterComponent<Misc::LevelVisual>("Orvekin.Misc.LevelVisual");
    RegisterComponent<UI::UIProvider>("Orvekin.UI.UIProvider");
    RegisterComponent<UI::FloatingObject>("Orvekin.UI.FloatingObject");
    RegisterComponent<UI::IconFly>("Orvekin.UI.IconFly");
    RegisterComponent<UI::CameraLookLabel>("Orvekin.UI.CameraLookLabel");
    RegisterComponent<UI::LevelNumberViewer>("Orvekin.UI.LevelNumberViewer");
    RegisterComponent<UI::PopUpText>("Orvekin.UI.PopUpText");
    RegisterComponent<UI::TransformFollowedLabel>("Orvekin.UI.TransformFollowedLabel");
    RegisterComponent<UI::ChargesCounter>("Orvekin.UI.ChargesCounter");
    RegisterComponent<UI::PopUpTexts>("Orvekin.UI.PopUpTexts");
    RegisterComponent<UI::ZombieLifespanLabel>("Orvekin.UI.ZombieLifespanLabel");
    RegisterComponent<Gameplay::HumanHighlight>("Orvekin.Gameplay.HumanHighlight");
    RegisterComponent<Gameplay::TimeManager>("Orvekin.Gameplay.TimeManager");
    RegisterComponent<Gameplay::Tutorial>("Orvekin.Gameplay.Tutorial");
    RegisterComponent<UI::TimeButton>("Orvekin.UI.TimeButton");
    // Binds a text to a member function of one component type. "Click" is also used for
    // RestartButton and SceneReloadButton; the template argument keeps the three apart. As with
    // the other handlers, the component itself is registered first.
    RegisterHandler<UI::TimeButton>("Click", &UI::TimeButton::Click);
    // The screen types hang on this call alone: RegisterGameTypes does not call
    // RegisterScreenTypes itself, so dropping the line would lose the screens, the settings panel
    // and the debug controls together.
    RegisterScreenTypes();
}

/// The screens, their buttons, the settings menu and the debug strip, with the handlers
/// designers bind their buttons and dropdown to.
void RegisterScreenTypes() {
    // All eight components come before the first handler, so each handler below names a type that
    // is already registered. Keep that order when adding a button.
    RegisterComponent<UI::Screen>("Orvekin.UI.Screen");
    RegisterComponent<UI::ScreensSwitcher>("Orvekin.UI.ScreensSwitcher");
    RegisterComponent<UI::RestartButton>("Orvekin.UI.RestartButton");
    RegisterComponent<UI::SceneReloadButton>("Orvekin.UI.SceneReloadButton");
    RegisterComponent<UI::SettingsPanel>("Orvekin.UI.SettingsPanel");
    RegisterComponent<UI::Debug::LevelsDropdown>("Orvekin.UI.Debug.LevelsDropdown");
    RegisterComponent<UI::Debug::LevelSwitchButton>("Orvekin.UI.Debug.LevelSwitchButton");
    RegisterComponent<UI::Debug::ResetProgressButton>("Orvekin.UI.Debug.ResetProgressButton");
    RegisterHandler<UI::RestartButton>("Click", &UI::RestartButton::Click);
    RegisterHandler<UI::SceneReloadButton>("Click", &UI::SceneReloadButton::Click);
    // One component with six handlers, told apart by their text alone, so each text must be unique
    // within SettingsPanel. Renaming a method means changing the member pointer, while the text
    // can stay and keep existing bindings valid.
    RegisterHandler<UI::SettingsPanel>("Show", &UI::SettingsPanel::Show);
    RegisterHandler<UI::SettingsPanel>("Hide", &UI::SettingsPanel::Hide);
    RegisterHandler<UI::SettingsPanel>("ClickOnSound", &UI::SettingsPanel::ClickOnSound);
    RegisterHandler<UI::SettingsPanel>("ClickOnVibration", &UI::SettingsPanel::ClickOnVibration);
    RegisterHandler<UI::SettingsPanel>("ClickOnGDPR", &UI::SettingsPanel::ClickOnGDPR);
    RegisterHandler<UI::SettingsPanel>("ClickOnRestorePurchases", &UI::SettingsPanel::ClickOnRestorePurchases);
    // The extra int in the template arguments says that this handler receives a value; the other
    // handlers here are registered without one. SelectLevel's parameter and this argument have to
    // change together.
    RegisterHandler<UI::Debug::LevelsDropdown, int>("SelectLevel", &UI::Debug::LevelsDropdown::SelectLevel);
    RegisterHandler<UI::Debug::LevelSwitchButton>("ChangeLevel", &UI::Debug::LevelSwitchButton::ChangeLevel);
    RegisterHandler<UI::Debug::ResetProgressButton>("ResetProgress", &UI::Debug::ResetProgressButton::ResetProgress);
}

/// The tutorial overlay, which lives on a canvas at the scene's root; nullptr when none is placed.
const Gameplay::Tutorial* FindTutorial(App& app) {
    // Only roots that carry a Canvas themselves are searched, which spares a walk through the rest
    // of the scene; a tutorial under a root without one is not found. A canvas without a tutorial
    // does not end the search, and the first tutorial met wins.
    for (const Object* root : app.ActiveScene().Roots())
        if (root->GetComponent<Canvas>())
            if (const auto* tutorial = root->GetComponentInChildren<Gameplay::Tutorial>(true)) return tutorial;
    return nullptr;
}

}  // namespace

// Goes from enums to settings to components, so a nested enum such as ZombieDeathType is
// registered before ZombieSettings, the type that owns it.
void RegisterGameTypes() {
    RegisterEnums();
    RegisterSettings();
    RegisterComponents();
}

void InstallGame(App& app) {
    // Captures nothing, not even app, and looks up each object anew on every call. It thus keeps
    // no pointer to an object of a scene that has since been unloaded. A field whose source is
    // absent is left out instead of being written as zero or null, so readers must cope with
    // missing keys.
    app.GetService<EventLog>().AddObserver([](nlohmann::json& world) {
        if (Gameplay::LevelLoader* loader = Gameplay::LevelLoader::Instance()) {
            world["level"] = loader->LevelNumber();
            world["shown_level"] = loader->DisplayedLevelNumber();
        }
        if (Gameplay::GameState* state = Gameplay::GameState::Instance()) {
            // Goes through EnumName instead of a cast, so the snapshot does not depend on the
            // numbering of RoundState.
            world["round"] = EnumName(state->State());
            // Comes from the settings but is written only when a GameState exists. It is the same
            // radius AimObject uses for its overlap test and the scale of its area, so it can be
            // compared with the humans outlined. GameSettings has to be loaded by the time a round
            // exists, as the result of Instance() is used directly.
            world["infection_radius"] = Settings::GameSettings::Instance()->InfectionRadius();
        }
        if (Gameplay::PlayerAim* aim = Gameplay::PlayerAim::Instance()) {
            world["charges"] = aim->Charges();
            world["flasks"] = aim->ProjectilesInAir();
        }
        if (Gameplay::UnitsRoster* roster = Gameplay::UnitsRoster::Instance()) world["units"] = Gameplay::UnitSnapshots(*roster);
        // The one field this observer writes without a condition, so it is present even when no
        // level, round or aim exists.
        world["timescale"] = Time::Scale();
        // Reads the active scene through App::Current(), as app is not captured; snapshots must
        // therefore be taken while an App is current. The key is missing when the scene has no
        // tutorial.
        if (const Gameplay::Tutorial* tutorial = FindTutorial(*App::Current())) world["tutorial_opacity"] = tutorial->Opacity();
        // For nlohmann::json, empty() is true for null as well as for an empty array or object, so
        // a scene without turrets gets no "turrets" key at all. The test runs before the move,
        // which hands the value over without a copy.
        if (nlohmann::json turrets = Gameplay::TurretSnapshots(App::Current()->ActiveScene()); !turrets.empty()) world["turrets"] = std::move(turrets);
    });
    // This observer and the next three are plain functions that hold no captured state. They fill
    // the same world object as the lambda above, and assigning through operator[] replaces an
    // existing value, so a new field needs a key that no other observer uses.
    app.GetService<EventLog>().AddObserver(Gameplay::ObserveAim);
    app.GetService<EventLog>().AddObserver(Gameplay::ObserveObstacles);
    app.GetService<EventLog>().AddObserver(Utilities::ObserveDisplay);
    app.GetService<EventLog>().AddObserver(UI::ObserveScreens);
    // Registered through a separate call because it adds to scene loads, not to world snapshots.
    app.GetService<EventLog>().AddSceneLoadObserver(System::ObserveLiveCounts);
}

}  // namespace Orvekin
