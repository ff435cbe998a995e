// Device platform name and the identifier kept in its own file.
#include "engine/services/Device.h"

#include <array>
#include <cctype>
#include <random>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/services/DurableFile.h"

namespace Engine {

namespace {
constexpr std::string_view kPlatforms[] = {"iphone", "android", "desktop"};

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    return s;
}
}  // namespace

std::string_view BuildPlatformName() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    return "iphone";
#else
    return "desktop";
#endif
}

std::string MakeRandomUuid() {
    // std::random_device reads the OS entropy source; the game's seeded generator must never
    // make identifiers, or two devices with the same seed would share one.
    std::random_device entropy;
    std::array<unsigned char, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint32_t word = entropy();
        for (size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<unsigned char>(word >> (8 * b));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 1 (RFC 4122)
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

bool IsUuidV4(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return text[14] == '4' && (text[19] == '8' || text[19] == '9' || text[19] == 'a' || text[19] == 'b');
}

void Device::Configure(const std::filesystem::path& saveDir, std::string_view platform) {
    bool known = false;
    for (auto p : kPlatforms) known = known || p == platform;
    if (!known)
        throw Error(ErrorKind::Argument,
                    Format("Unknown device platform \"{0}\": use iphone, android or desktop", platform));
    EnsureFolder(saveDir);
    platform_ = std::string(platform);
    idFile_ = saveDir / "device_id";
    id_.clear();
}

const std::string& Device::UniqueId() {
    if (!id_.empty()) return id_;
    if (idFile_.empty())
        throw Error(ErrorKind::MissingObject,
                    "Device identifier asked before Device::Configure(saveDir) was called: configure it first");
    if (auto text = ReadWholeFile(idFile_)) {
        std::string_view stored = Trimmed(*text);
        if (IsUuidV4(stored)) return id_ = std::string(stored);
        app_.Logs().Write(LogLevel::Warning,
                          Format("Device identifier file \"{0}\" does not hold a UUID; writing a new one", idFile_.string()));
    }
    std::string fresh = MakeRandomUuid();
    try {
        WriteFileDurably(idFile_, fresh + "\n");
    } catch (const Error& e) {
        // A read-only or full save folder: the game still needs an identifier, so this run keeps
        // it in memory and the next launch that can write one makes its own.
        app_.Logs().Write(LogLevel::Error, Format("Device identifier not saved to \"{0}\" ({1}); using it for this run only",
                                                  idFile_.string(), e.what()));
    }
    return id_ = std::move(fresh);
}

}  // namespace Engine
