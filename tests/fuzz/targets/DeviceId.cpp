// Fuzz target: the device_id file read at start. Whatever it holds, the game gets a UUID: the
// stored one when the file holds one (surrounding white space aside), else a new one that is
// written back in place of the damaged file, with one warning naming it.
#include <cctype>

#include "engine/services/Device.h"
#include "tests/fuzz/FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Fuzz::AsText(data, size);
    const std::filesystem::path file = Fuzz::PutInSaveFolder("device_id", input);
    Fuzz::BareApp bare;
    auto& device = bare.app.GetService<Engine::Device>();
    device.Configure(file.parent_path(), "android");
    std::string id;
    try {
        id = device.UniqueId();
    } catch (const std::exception& e) {
        Fuzz::Finding(std::string("reading the device id threw: ") + e.what());
    }
    if (!Engine::IsUuidV4(id)) Fuzz::Finding("the device id is not a UUID: " + id);
    std::string_view stored = input;
    while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.front()))) stored.remove_prefix(1);
    while (!stored.empty() && std::isspace(static_cast<unsigned char>(stored.back()))) stored.remove_suffix(1);
    if (Engine::IsUuidV4(stored)) {
        if (id != stored) Fuzz::Finding("the stored device id was replaced: " + std::string(stored) + " by " + id);
    } else {
        if (Fuzz::ReadBytes(file) != id + "\n") Fuzz::Finding("a new device id was not written to " + file.string());
        if (bare.log.Count(Engine::LogLevel::Warning, file.string()) != 1)
            Fuzz::Finding("a damaged device id file gave no single warning naming it");
    }
    return 0;
}
