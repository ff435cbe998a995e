// SecondAnalyticsSdk: a second analytics SDK that is only started; it reads its own settings,
// the game passes it nothing and sends it no events.
#pragma once

#include "engine/services/SdkFacade.h"

namespace Engine {

/// App::GetService<SecondAnalyticsSdk>().
class SecondAnalyticsSdk : public SdkFacade {
public:
    explicit SecondAnalyticsSdk(App& app) : SdkFacade(app, "second_analytics", "Second analytics") {}
    /// Starts the SDK once per process and records the start.
    void Start() {
        if (MayStart()) RecordStart("", nlohmann::ordered_json::object());
    }
};

}  // namespace Engine
