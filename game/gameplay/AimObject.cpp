// The marker's outline update, drop and pop-out, and the checks of its template.
#include "game/gameplay/AimObject.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/LoadContext.h"
#include "engine/core/App.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/events/EventLog.h"
#include "engine/physics/Physics.h"
#include "game/gameplay/Human.h"
#include "game/gameplay/UnitRecords.h"
#include "game/settings/GameSettings.h"
#include "game/system/SoundSystem.h"
#include "game/utilities/CustomExtensions.h"

namespace Orvekin::Gameplay {

namespace {

constexpr float kMoveThresholdSquared = 0.01f;  // the outlines follow moves of more than 0.1
constexpr float kOffAxisTolerance = 0.001f;     // a millimetre of slack in a designer's numbers

/// The human's highlight; every human carries one.
HumanHighlight& HighlightOf(const Human& human) {
    // Turns a missing highlight into an error that names the human's path, so callers get a
    // reference and need no null test.
    HumanHighlight* highlight = human.Highlight();
    if (!highlight)
        throw Engine::Error(Engine::ErrorKind::MissingObject, "Human '" + human.GetObject().Path() +
                                                                  "' has no HumanHighlight: the aim marker can not outline it (add one to its template)");
    return *highlight;
}

void EmitOutline(const HumanHighlight& highlight, bool on) {
    Engine::EmitEvent("outline", {{"id", ObjectId(highlight.GetObject())}, {"on", on}});
}

}  // namespace

// The two references are checked first because the offset below dereferences spawnSpot. A badly
// placed spot only earns a warning: drops still work, but land off the mark.
void AimObject::CheckTemplate(const std::string& templateFile) const {
    const Engine::DataPlace place{templateFile, GetObject().Path(), std::string(TypeName()), ""};
    auto fail = [&](const char* field, const std::string& problem) {
        Engine::DataPlace at = place;
        at.field = field;
        at.Fail(problem);
    };
    if (!flaskPrefab) fail("flaskPrefab", "not set; a drop needs a flask: set it to a flask template such as \"templates/aim/Flask\"");
    if (!spawnSpot) fail("spawnSpot", "not set; set it to the child high above the marker where flasks are created");
    const Engine::Vec3 offset = spawnSpot->Position() - GetTransform().Position();
    // With the 0.001 slack, an offset of (0, 12, 0) passes, while (0.002, 12, 0) or (0, 0, 0)
    // brings the warning.
    if (std::abs(offset.x) > kOffAxisTolerance || std::abs(offset.z) > kOffAxisTolerance || offset.y <= 0) {
        Engine::DataPlace at = place;
        at.field = "spawnSpot";
        Engine::Log::Warning(at.Describe() + Engine::Format(": sits at ({0}, {1}, {2}) from the marker's origin; flasks fall straight down "
                                                            "from it, so put it straight above the origin (x and z 0, y above 0) or they "
                                                            "land away from the outlined humans",
                                                            offset.x, offset.y, offset.z));
    }
}

void AimObject::OnStart() {
    // Taking the starting position as the reference means no outlines are worked out until the
    // marker has moved away from it.
    lastPosition = GetTransform().Position();
    if (Engine::Transform* scaler = areaScaler.Get())
        scaler->SetLocalScale(Engine::Vec3{1, 1, 1} * Settings::GameSettings::Instance()->InfectionRadius());
}

void AimObject::OnUpdate(float) {
    const Engine::Vec3 position = GetTransform().Position();
    // Compares squares to avoid a square root. lastPosition advances only after a refresh, so slow
    // moves add up: with steps of 0.04 in one direction, the third reaches 0.12, whose square
    // 0.0144 exceeds 0.01.
    if ((position - lastPosition).SqrLength() <= kMoveThresholdSquared) return;
    HighlightUnits();
    lastPosition = position;
}

void AimObject::HighlightUnits() {
    const Settings::GameSettings& settings = *Settings::GameSettings::Instance();
    // Rebuilt on every call; the raw pointers in it are meant for this pass only, while
    // highlightedUnits keeps Refs between passes because a human may be gone by the next one.
    inReach.clear();
    for (Engine::Collider* collider : Engine::Physics::SphereOverlap(GetTransform().Position(), settings.InfectionRadius(), settings.HumansLayer())) {
        const Human* human = collider->GetComponent<Human>();
        if (human && !human->ImmuneToFlask()) inReach.push_back(&HighlightOf(*human));
    }
    // Last to first, so removals do not move what is still to visit.
    for (size_t i = highlightedUnits.size(); i-- > 0;) {
        HumanHighlight* highlight = highlightedUnits[i].Get();
        if (highlight && std::find(inReach.begin(), inReach.end(), highlight) != inReach.end()) continue;
        if (highlight) {  // a turned human's entry goes without a call on it
            highlight->ToggleOutline(false);
            EmitOutline(*highlight, false);
        }
        highlightedUnits.erase(highlightedUnits.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (HumanHighlight* highlight : inReach) {
        // Skips humans outlined by an earlier pass, and also one listed twice in inReach because
        // two of its colliders overlap: the first entry has just been added, so the outline and
        // its event happen once.
        if (std::find(highlightedUnits.begin(), highlightedUnits.end(), Engine::Ref<HumanHighlight>(highlight)) != highlightedUnits.end()) continue;
        highlightedUnits.emplace_back(highlight);
        highlight->ToggleOutline(true);
        EmitOutline(*highlight, true);
    }
}

// The flask starts at spawnSpot, not at the marker; dropPosition only tells it where to fall.
void AimObject::Drop(Engine::Vec3 dropPosition) {
    Flask& flask = flaskPrefab.Instantiate(spawnSpot->Position(), Engine::Quat::Identity());
    flask.FallToPosition(dropPosition);
    System::SoundSystem::PlayFeedback(Enums::SoundType::Throw);
}

void AimObject::Destroy() {
    // Later calls do nothing, so the pop-out and the removal are started only once.
    if (removing) return;
    removing = true;
    if (Engine::Object* closed = handClosed.Get()) closed->SetActive(false);
    Engine::Object* opened = handOpened.Get();
    if (!opened) {
        Engine::App::Current()->Destroy(GetObject(), kPopOutSeconds);  // no hand to pop: the marker still takes its time
        return;
    }
    opened->SetActive(true);
    // The object is destroyed from the callback, not right away, since the hand being scaled
    // belongs to the marker. Engine:: is needed because a plain Destroy would find this class's
    // own method.
    Utilities::CustomExtensions::ScaleDisappear(opened->GetTransform(), kPopOutSeconds, false, [this] { Engine::Destroy(GetObject()); });
}

}  // namespace Orvekin::Gameplay
