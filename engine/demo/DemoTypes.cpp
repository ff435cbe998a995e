// Registration of every showcase component.
#include "engine/demo/DemoTypes.h"

#include "engine/demo/GalleryTypes.h"
#include "engine/demo/SandboxTypes.h"

namespace Engine::Demo {

void RegisterDemoTypes() {
    RegisterGalleryTypes();
    RegisterSandboxTypes();
}

}  // namespace Engine::Demo
