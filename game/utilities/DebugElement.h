// DebugElement: a user-interface element shown only in debug mode (fully opaque then).
#pragma once

#include "engine/core/Component.h"

namespace Orvekin::Utilities {

/// Active exactly when GeneralSettings.DebugMode is set; needs a canvas group on its object.
class DebugElement : public Engine::Component {
public:
    void OnCreate() override;
};

}  // namespace Orvekin::Utilities
