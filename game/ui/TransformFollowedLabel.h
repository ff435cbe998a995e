// TransformFollowedLabel: a marker designers put on labels that ride along under a unit's
// transform; it carries no fields and no behaviour of its own.
#pragma once

#include "engine/assets/TypeRegistry.h"

namespace Orvekin::UI {

/// A label that follows its parent transform (the hierarchy does the following).
class TransformFollowedLabel : public Engine::Component {
public:
    static void Describe(Engine::TypeBuilder<TransformFollowedLabel>&) {}
};

}  // namespace Orvekin::UI
