// Registration of the gallery's demo components for scene files.
#include "engine/demo/GalleryTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/demo/FadeLoop.h"
#include "engine/demo/LogOnClick.h"
#include "engine/ui/HandlerRegistry.h"

namespace Engine::Demo {

// Binds the names used in scene data to component types, their public fields and their handlers;
// changing a string here breaks data that still uses the old one.
void RegisterGalleryTypes() {
    RegisterComponent<LogOnClick>("Engine.Demo.LogOnClick").Field("message", &LogOnClick::message);
    RegisterHandler<LogOnClick>("Log", &LogOnClick::Log);
    // The extra int is the handler's argument type, matching LogIndex's parameter.
    RegisterHandler<LogOnClick, int>("LogIndex", &LogOnClick::LogIndex);
    RegisterComponent<FadeLoop>("Engine.Demo.FadeLoop")
        .Field("fadeDuration", &FadeLoop::fadeDuration)
        .Field("hold", &FadeLoop::hold)
        .Field("minAlpha", &FadeLoop::minAlpha);
}

}  // namespace Engine::Demo
