// SDK start-up order: second analytics, attribution (with its own object), ad mediation.
#include "game/system/SDKInitializations.h"

#include "engine/core/App.h"
#include "engine/services/AdMediationSdk.h"
#include "engine/services/AttributionSdk.h"
#include "engine/services/Device.h"
#include "engine/services/SdkSettings.h"
#include "engine/services/SecondAnalyticsSdk.h"
#include "game/utilities/SurvivingInstance.h"

namespace Orvekin::System {

using namespace Engine;

// Starts three outside SDKs in turn: second analytics, attribution, then ad mediation. OnStart
// drives the sequence, and the two private Init methods each set up one SDK before starting it.
// The attribution token and the ad key are read from SdkSettings just before the SDK that takes
// them starts. These steps reach their services through App::Current(), so they need a running
// App.
void SDKInitializations::OnCreate() { Utilities::RegisterSurvivingInstance(*this, instance_); }

void SDKInitializations::OnStart() {
    App::Current()->GetService<SecondAnalyticsSdk>().Start();
    InitAttributionSdk();
    InitAdSdk();
}

std::string SDKInitializations::AttributionAppToken() { return App::Current()->GetService<SdkSettings>().AttributionAppToken(); }

std::string SDKInitializations::AdSdkKey() { return App::Current()->GetService<SdkSettings>().AdSdkKey(); }

void SDKInitializations::InitAttributionSdk() { InitAttributionSdk(AttributionAppToken()); }

void SDKInitializations::InitAttributionSdk(const std::string& appToken) {
    App& app = *App::Current();
    AttributionConfig config(appToken, AttributionEnvironment::Production, true);
    config.logLevel = AttributionLogLevel::Info;
    config.sendInBackground = true;
    // The SDK keeps an object of its own for the whole run.
    Object& holder = app.CreateObject("AttributionSdk");
    // Marks the new object to outlive scene loads; an ordinary scene object would go with its
    // scene.
    app.KeepAcrossLoads(holder);
    app.GetService<AttributionSdk>().Start(config);
}

void SDKInitializations::InitAdSdk() {
    App& app = *App::Current();
    AdMediationSdk& ads = app.GetService<AdMediationSdk>();
    // Key, user id and logging are all set before Initialize, so the SDK has them when it starts.
    ads.SetSdkKey(AdSdkKey());
    ads.SetUserId(app.GetService<Device>().UniqueId());
    ads.SetVerboseLogging(true);
    ads.Initialize();
}

}  // namespace Orvekin::System
