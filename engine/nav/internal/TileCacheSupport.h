// The three plug-ins the Detour tile cache needs from us: a pass-through "compressor" (tiles are
// small and rebuilt often, so plain bytes beat decompression time), a linear scratch allocator
// reset per tile build, and the mesh-process callback that gives every polygon its walk flag.
#pragma once

#include <cstddef>
#include <vector>

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

namespace Engine::NavInternal {

/// Polygon flag every walkable polygon carries; query filters include it.
inline constexpr unsigned short kWalkFlag = 0x01;

/// Stores layers as they are.
struct PassThroughCompressor final : dtTileCacheCompressor {
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                        const int maxBufferSize, int* bufferSize) override;
};

/// Bump allocator for the temporary buffers of one tile build; overflow goes to the heap.
class LinearTileAlloc final : public dtTileCacheAlloc {
public:
    explicit LinearTileAlloc(size_t capacity = 512 * 1024) : buffer_(capacity) {}
    ~LinearTileAlloc() override { reset(); }
    void reset() override;
    void* alloc(const size_t size) override;
    void free(void*) override {}  // everything goes at the next reset

private:
    std::vector<unsigned char> buffer_;
    size_t top_ = 0;
    std::vector<void*> overflow_;
};

/// Marks every built polygon walkable.
struct WalkableMeshProcess final : dtTileCacheMeshProcess {
    void process(struct dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
};

}  // namespace Engine::NavInternal
