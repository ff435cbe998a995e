// The user-interface types as data files name them, the "rect" key of user-interface objects
// and handler bindings ({"target", "component", "method"}) of buttons and dropdowns.
#pragma once

namespace Engine {

class App;

/// Registers the canvas, rectangles, groups, images, labels, buttons and dropdowns.
void RegisterUiTypes();
/// Hands the canvas's draw list to the renderer every frame and starts the pointer event system.
void ConnectUiServices(App& app);

}  // namespace Engine
