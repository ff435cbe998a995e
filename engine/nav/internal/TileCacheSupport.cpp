// Tile cache plug-ins: pass-through compressor, linear allocator, walk-flag mesh process.
#include "engine/nav/internal/TileCacheSupport.h"

#include <cstdlib>
#include <cstring>

#include <DetourNavMeshBuilder.h>

namespace Engine::NavInternal {

dtStatus PassThroughCompressor::compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                                         const int maxCompressedSize, int* compressedSize) {
    // Strictly greater, so an output buffer of exactly bufferSize bytes fits, which is the size
    // maxCompressedSize() asks for.
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus PassThroughCompressor::decompress(const unsigned char* compressed, const int compressedSize,
                                           unsigned char* buffer, const int maxBufferSize, int* bufferSize) {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void LinearTileAlloc::reset() {
    // Rewinding keeps buffer_ at its size for the next tile but ends the life of every pointer
    // handed out since the last reset, overflow blocks included.
    top_ = 0;
    for (void* p : overflow_) std::free(p);
    overflow_.clear();
}

void* LinearTileAlloc::alloc(const size_t size) {
    // Rounding up to 16 keeps top_ a multiple of 16: a request of 20 bytes takes (20 + 15) & ~15 =
    // 32.
    const size_t rounded = (size + 15) & ~size_t(15);
    // buffer_ must not grow here, since a reallocation would move blocks already handed out.
    if (top_ + rounded <= buffer_.size()) {
        void* p = buffer_.data() + top_;
        top_ += rounded;
        return p;
    }
    void* p = std::malloc(rounded);
    // A failed malloc is not recorded; the caller gets the null.
    if (p) overflow_.push_back(p);
    return p;
}

void WalkableMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Area ids other than the tile cache's walkable one stay as they are, but their polygons
        // get the flag too.
        if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = 0;
        polyFlags[i] = kWalkFlag;
    }
}

}  // namespace Engine::NavInternal
