// Component: enabled flag, routine ownership and transform access.
#include "engine/core/Component.h"

#include "engine/core/App.h"
#include "engine/core/Object.h"

namespace Engine {

// Connects a component to its object and to the running App. The enabled flag lives here, activity
// is asked of the object, and routines are handed to the App's routine store with this component
// as owner. With no App running, SetEnabled still stores the flag and the stop calls do nothing,
// while StartRoutine throws.
Transform& Component::GetTransform() const { return object_->GetTransform(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && object_ && object_->IsActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    // Setting the value it already has ends here, so the App hears only of real changes.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (App* app = App::Current()) app->ComponentEnabledChanged(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    App* app = App::Current();
    if (!app) throw Error(ErrorKind::MissingObject, "StartRoutine needs a running App");
    if (destroying_) {
        // A routine must never outlive the component whose members it reads.
        throw Error(ErrorKind::Argument, std::string("Component ") + std::string(TypeName()) + " of object '" +
                                             (object_ ? object_->Path() : std::string("?")) +
                                             "' is being destroyed: StartRoutine is refused");
    }
    // Tests the object's activity and not enabled_, so a disabled component on an active object
    // passes this check.
    if (!object_ || !object_->IsActiveInHierarchy()) {
        throw Error(ErrorKind::Argument, "Routine can not start on inactive object '" +
                                             (object_ ? object_->Name() : std::string("?")) +
                                             "': activate the object first");
    }
    return app->Routines().Start(*app, *this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (App* app = App::Current()) app->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (App* app = App::Current()) app->Routines().StopAll(*this);
}

}  // namespace Engine
