// GlDevice: the world-sprite pass — instanced quads over the particle square's corners, drawn
// alpha-blended and depth-tested without writing depth, both sides visible. Sprites without a
// texture (bars, blob shadows) use a program that samples nothing; textured ones get their own.
#include <epoxy/gl.h>

#include <cstddef>

#include "engine/render/GlDevice.h"
#include "engine/render/internal/GlShaders.h"
#include "engine/render/internal/GlSpriteShaders.h"

namespace Engine {

// The attributes below are floats read at byte offsets with this struct as the stride: 3 + 3 + 3 +
// 4 + 4 + 4 = 21 floats, 84 bytes. A changed field must be matched in the attribute table.
static_assert(sizeof(SpriteInstance) == 84, "sprite layout: centre, right, up, colour, region, fill");

void GlDevice::EnsureSpriteBuffers() {
    // A non-zero array name doubles as the "already made" flag.
    if (spriteVao_) return;
    glGenVertexArrays(1, &spriteVao_);
    glBindVertexArray(spriteVao_);
    // glVertexAttribPointer records the buffer bound at that moment, so the corners are bound for
    // location 0 and the sprite buffer only afterwards, for the rest.
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &spriteBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    struct Attribute {
        int components;
        size_t offset;
    };
    const Attribute attributes[] = {{3, offsetof(SpriteInstance, centre)}, {3, offsetof(SpriteInstance, right)},
                                    {3, offsetof(SpriteInstance, up)},     {4, offsetof(SpriteInstance, color)},
                                    {4, offsetof(SpriteInstance, uvRect)}, {4, offsetof(SpriteInstance, fill)}};
    GLuint location = 1;
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, a.components, GL_FLOAT, GL_FALSE, sizeof(SpriteInstance),
                              reinterpret_cast<const void*>(a.offset));
        // Divisor 1 advances these once per sprite; location 0 keeps the default 0 and advances
        // per corner.
        glVertexAttribDivisor(location, 1);
        ++location;
    }
    // The index binding is stored in the vertex array, so it has to be made before the array is
    // unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices_);
    glBindVertexArray(0);
}

void GlDevice::DoDrawSprites(GpuTextureId texture, const SpriteInstance* sprites, size_t count, SpriteShape shape) {
    EnsureSpriteBuffers();
    const bool textured = texture != 0;
    const Program& p = Ready(spritePrograms_[textured ? 1 : 0], GlShaders::kSpriteVertex, GlShaders::kSpriteFragment,
                             textured ? "#define TEXTURED\n" : "");
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetBlend(BlendMode::Alpha);
    glUseProgram(p.id);
    // glUniform writes to the program in use, so this must follow glUseProgram.
    glUniform1i(p.softDisc, shape == SpriteShape::SoftDisc ? 1 : 0);
    if (textured) BindTexture(texture, TextureWrap::Clamp);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    // Replaces the whole store but keeps the buffer name, so the vertex array's pointers stay
    // valid.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SpriteInstance)), sprites, GL_STREAM_DRAW);
    glBindVertexArray(spriteVao_);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    // The depth mask also governs depth clears, so it must not stay off after this draw.
    glDepthMask(GL_TRUE);
}

}  // namespace Engine
