// AdMediationSdk initialisation: key check, masked start record.
#include "engine/services/AdMediationSdk.h"

#include "engine/core/Format.h"

namespace Engine {

void AdMediationSdk::Initialize(std::vector<std::string> adUnitIds) {
    if (!MayStart()) return;
    if (!SettingUsable(CheckAdSdkKey(sdkKey_), "AdSdkKey", sdkKey_, "86 letters, digits, \"-\" and \"_\"",
                       "ORVEKIN_AD_SDK_KEY", "adSdkKey"))
        return;
    nlohmann::ordered_json record;
    record["sdk_key"] = MaskSecret(sdkKey_);
    // The user id is the device id, new in every fresh save folder: recording only whether it is
    // set keeps the events of two runs comparable.
    record["has_user_id"] = !userId_.empty();
    record["verbose_logging"] = verbose_;
    record["ad_unit_ids"] = adUnitIds;
    RecordStart(Format(" (sdk key {0})", MaskSecret(sdkKey_)), std::move(record));
}

}  // namespace Engine
