// CRC-32 as zip, PNG and zlib compute it (reflected polynomial 0xEDB88320), for spotting damaged
// save files.
#pragma once

#include <cstdint>
#include <string_view>

namespace Engine {

/// The CRC-32 of `bytes`: "123456789" gives 0xCBF43926.
uint32_t Crc32(std::string_view bytes);

}  // namespace Engine
