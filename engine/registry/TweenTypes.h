// The tween player as data files name it ("Engine.TweenPlayer"), and the properties its steps
// reach on components of the user interface and the renderer (graphics, images, mesh renderers,
// world sprites).
#pragma once

namespace Engine {

/// Registers Engine.TweenPlayer and the bindings of anchored position, alpha, colour and fill
/// amount (idempotent, process-wide).
void RegisterTweenTypes();

}  // namespace Engine
