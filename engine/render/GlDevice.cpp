// GlDevice: programs, buffers, offscreen targets and the per-pipeline GL state.
#include "engine/render/GlDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/Format.h"
#include "engine/render/Image.h"
#include "engine/render/internal/GlShaders.h"

namespace Engine {

namespace {

// Draws instanced meshes, particles and a UI list through OpenGL. A frame starts in DoBeginFrame,
// which picks and clears the target, then DoSetFrameUniforms shares camera, light and fog values
// with the scene programs before the draws. DoBeginUi closes the 3D pass, scaling the scene up to
// the output if needed, and sets the state that each DoDrawUi relies on; DoEndFrame shows or keeps
// the picture. Programs made late catch up from the stored uniforms. Mesh and texture ids are
// vector positions plus one, so 0 means none.
static_assert(sizeof(Mat4) == 64, "instance layout expects a packed 4x4 float matrix");
// The matrix takes 64 bytes and the two four-float vectors 16 each, 96 in all. The attribute
// offsets set in DoCreateMesh depend on this packing, so padding or a new field must be matched
// there.
static_assert(sizeof(InstanceData) == 96, "instance layout: model, colour, parameters");
static_assert(sizeof(ParticleInstance) == 32, "particle layout: centre, size, colour");

// The version directive has to come before the rest of a shader's source, so MakeProgram puts this
// string ahead of the defines. The ES variant also sets float and int precision, because ES
// fragment shaders have no default precision for floats.
const char* VersionHeader() {
    return epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Returns a shader object that the caller must delete. On failure the driver's log is copied into
// the error before the shader is deleted, since the log goes with it.
GLuint Compile(GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log) - 1, nullptr, log);
        glDeleteShader(s);
        throw Error(ErrorKind::Argument, Format("GL shader did not compile: {0}", log));
    }
    return s;
}

// Records one float attribute in the bound vertex array, reading from whatever buffer is bound to
// GL_ARRAY_BUFFER at the time of the call. Callers must therefore bind the vertex array and the
// buffer first. A divisor of 1 advances the attribute once per instance, 0 once per vertex.
void FloatAttribute(GLuint location, int components, size_t stride, size_t offset, bool perInstance) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(location, perInstance ? 1 : 0);
}

// Sets depth, culling and winding from scratch for each draw, because particles and the UI leave
// culling off and the UI also turns the depth test off.
void SetMeshState(const MeshDrawState& state) {
    glEnable(GL_DEPTH_TEST);
    // See-through surfaces are hidden by nearer opaque ones but hide nothing themselves.
    glDepthMask(state.blend == BlendMode::Opaque ? GL_TRUE : GL_FALSE);
    glEnable(GL_CULL_FACE);
    // Our left-handed world winds fronts clockwise; the hull shows only its back faces.
    glFrontFace(GL_CW);
    glCullFace(state.pipeline == Pipeline::OutlineHull ? GL_FRONT : GL_BACK);
}

// Whether the context's own framebuffer (a window's) can hold the 3D pass: depth for the scene,
// stencil for the outline layers. Hidden windows are made without them, and an offscreen context
// has no such framebuffer at all.
bool WindowFramebufferHasDepthAndStencil() {
    // Attachment queries act on the bound framebuffer, so the context's own one, named 0, is bound
    // first and stays bound on return.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    auto bits = [](GLenum attachment, GLenum size) {
        GLint type = GL_NONE, value = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // The size may be queried only when the attachment exists; otherwise value stays 0 and
        // fails the minimums below.
        if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, size, &value);
        return value;
    };
    const bool enough = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) >= 16 &&
                        bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) >= 8;
    // Draining the error queue also keeps a refused query from reaching the constructor's final
    // glGetError, which would turn it into an exception.
    while (glGetError() != GL_NO_ERROR) {}  // a driver that refuses the queries: draw offscreen
    return enough;
}

// A sampler bound to a texture unit overrides the filter and wrap settings of the texture itself,
// which lets one texture be drawn repeated, clamped or without mipmaps without changing it.
GLuint MakeSampler(GLint minFilter, GLint wrap) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    return s;
}

}  // namespace

// Alpha: over what is behind; additive: onto it. The target's alpha keeps coverage.
void GlDevice::SetBlend(BlendMode blend) {
    if (blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    // Colour is weighted by source alpha in both modes. Additive leaves the target's alpha as it
    // was, while alpha blending accumulates it: 0.5 drawn over 0.5 gives 0.5 + 0.5 × (1 − 0.5) =
    // 0.75.
    if (blend == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Needs a current GL context. The instance buffer must exist before the first DoCreateMesh call,
// because each mesh's vertex array records attributes that point into it.
GlDevice::GlDevice() {
    // The version comes as ten times major plus minor, so 3.3 is 33 and the message divides by 10.
    int version = epoxy_gl_version();
    bool desktop = epoxy_is_desktop_gl();
    if ((desktop && version < 33) || (!desktop && version < 30))
        throw Error(ErrorKind::Argument,
                    Format("The GL context is version {0}: the renderer needs OpenGL 3.3 core or OpenGL ES 3.0", version / 10.0));

    ui_ = MakeProgram(GlShaders::kUiVertex, GlShaders::kUiFragment, "");
    // Plain mesh programs and particles are made now; textured variants and sprites, which carry
    // the driver's texture-sampling code, at their first draw, so a scene without them pays nothing.
    for (Pipeline p : {Pipeline::Lit, Pipeline::Unlit, Pipeline::OutlineHull}) MeshProgram(p);
    Ready(particles_, GlShaders::kParticleVertex, GlShaders::kParticleFragment, "");
    // Decided once here and kept for the device's life; DoBeginFrame, DoEndFrame and ReadFrame all
    // branch on it.
    drawsInWindow_ = WindowFramebufferHasDepthAndStencil();

    glGenBuffers(1, &instanceBuffer_);

    // Particles: one square, instanced.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    const uint16_t quad[] = {0, 1, 2, 0, 2, 3};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleCorners_);
    glBindBuffer(GL_ARRAY_BUFFER, particleCorners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    FloatAttribute(0, 2, 2 * sizeof(float), 0, false);
    glGenBuffers(1, &particleBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // One attribute of four floats covers centre and size together, the first 16 bytes of the
    // 32-byte particle; the colour is the other 16.
    FloatAttribute(1, 4, sizeof(ParticleInstance), 0, true);
    FloatAttribute(2, 4, sizeof(ParticleInstance), offsetof(ParticleInstance, color), true);
    glGenBuffers(1, &particleIndices_);
    // The index buffer binding is stored in the bound vertex array, so this must happen while the
    // particle one is bound. Drawing then needs just the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);

    // UI: streamed every frame.
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVertices_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices_);
    FloatAttribute(0, 2, sizeof(UiVertex), offsetof(UiVertex, position), false);
    FloatAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, uv), false);
    FloatAttribute(2, 4, sizeof(UiVertex), offsetof(UiVertex, color), false);
    glGenBuffers(1, &uiIndices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
    // Unbinding keeps later index buffer bindings from being recorded in the UI's vertex array.
    glBindVertexArray(0);

    // One opaque white texel stands in wherever a draw has no usable texture, so the shader can
    // sample it without a special case.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    repeatSampler_ = MakeSampler(GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT);
    clampSampler_ = MakeSampler(GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE);
    uiSampler_ = MakeSampler(GL_LINEAR, GL_CLAMP_TO_EDGE);

    if (GLenum err = glGetError(); err != GL_NO_ERROR)
        throw Error(ErrorKind::Argument, Format("GL set-up failed with error 0x{0}", static_cast<unsigned>(err)));
}

// The context that made these objects must still be current. Destroyed textures and programs that
// were not yet made have id 0 and are skipped.
GlDevice::~GlDevice() {
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
    }
    for (Texture& t : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &whiteTexture_);
    const GLuint samplers[] = {repeatSampler_, clampSampler_, uiSampler_};
    glDeleteSamplers(3, samplers);
    const GLuint buffers[] = {instanceBuffer_, particleCorners_, particleIndices_, particleBuffer_, uiVertices_, uiIndices_,
                              spriteBuffer_};
    glDeleteBuffers(7, buffers);  // names of 0 (a sprite pass never made) are ignored
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteVertexArrays(1, &uiVao_);
    if (spriteVao_) glDeleteVertexArrays(1, &spriteVao_);
    for (Program* p : ScenePrograms())
        if (p->id) glDeleteProgram(p->id);
    glDeleteProgram(ui_.id);
    FreeTarget(scene_);
    FreeTarget(final_);
}

// Builds both stages from the same version line and defines, so a variant's vertex and fragment
// code agree. The library text goes ahead of the fragment source, so that source can call its
// functions.
GlDevice::Program GlDevice::MakeProgram(const char* vertex, const char* fragment, const char* defines,
                                        const char* fragmentLibrary) {
    std::string head = std::string(VersionHeader()) + defines;
    GLuint vs = Compile(GL_VERTEX_SHADER, head + vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, head + fragmentLibrary + fragment);
    Program p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    // Deleting a shader that is still attached just marks it; it lives until the program is
    // deleted, so no separate clean-up is needed later.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p.id, sizeof(log) - 1, nullptr, log);
        throw Error(ErrorKind::Argument, Format("GL program did not link: {0}", log));
    }
    // A uniform the program lacks, or that the linker dropped, gets location -1, and GL ignores
    // writes to -1. That is why one Program struct and one ApplyFrameUniforms can serve programs
    // with different uniforms.
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProjection = at("uViewProjection");
    p.cameraPosition = at("uCameraPosition");
    p.cameraRight = at("uCameraRight");
    p.cameraUp = at("uCameraUp");
    p.smoothOutlines = at("uSmoothOutlines");
    p.lightDirection = at("uLightDirection");
    p.lightColor = at("uLightColor");
    p.ambient = at("uAmbient");
    p.fog = at("uFog");
    p.fogColor = at("uFogColor");
    p.fogRange = at("uFogRange");
    p.additive = at("uAdditive");
    p.screenSize = at("uScreenSize");
    p.texture = at("uTexture");
    p.alphaOnly = at("uAlphaOnly");
    p.softDisc = at("uSoftDisc");
    return p;
}

// Uniform values belong to the program in use, so this makes p current and leaves it so. Draw
// methods must select their own program afterwards.
void GlDevice::ApplyFrameUniforms(const Program& p) {
    const FrameUniforms& u = uniforms_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, u.viewProjection.Data());
    glUniform3f(p.cameraPosition, u.cameraPosition.x, u.cameraPosition.y, u.cameraPosition.z);
    glUniform3f(p.cameraRight, u.cameraRight.x, u.cameraRight.y, u.cameraRight.z);
    glUniform3f(p.cameraUp, u.cameraUp.x, u.cameraUp.y, u.cameraUp.z);
    glUniform1i(p.smoothOutlines, u.smoothOutlines ? 1 : 0);
    glUniform3f(p.lightDirection, u.lightDirection.x, u.lightDirection.y, u.lightDirection.z);
    glUniform3f(p.lightColor, u.lightColor.r, u.lightColor.g, u.lightColor.b);
    glUniform3f(p.ambient, u.ambientColor.r, u.ambientColor.g, u.ambientColor.b);
    glUniform1i(p.fog, u.fogEnabled ? 1 : 0);
    glUniform3f(p.fogColor, u.fogColor.r, u.fogColor.g, u.fogColor.b);
    glUniform2f(p.fogRange, u.fogStart, u.fogEnd);
    glUniform1i(p.texture, 0);
}

// ---------------------------------------------------------------- resources

GpuMeshId GlDevice::DoCreateMesh(const MeshData& data) {
    Mesh m;
    m.indexCount = static_cast<int>(data.indices.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    FloatAttribute(0, 3, sizeof(MeshVertex), offsetof(MeshVertex, position), false);
    FloatAttribute(1, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal), false);
    FloatAttribute(2, 3, sizeof(MeshVertex), offsetof(MeshVertex, smoothNormal), false);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A matrix attribute takes four locations, here 3 to 6, one per group of four floats at byte
    // offsets 0, 16, 32 and 48. Colour and parameters follow at 7 and 8.
    for (GLuint c = 0; c < 4; ++c) FloatAttribute(3 + c, 4, sizeof(InstanceData), c * 4 * sizeof(float), true);
    FloatAttribute(7, 4, sizeof(InstanceData), offsetof(InstanceData, color), true);
    FloatAttribute(8, 4, sizeof(InstanceData), offsetof(InstanceData, params), true);
    glGenBuffers(1, &m.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    meshes_.push_back(m);
    // The size after the push is the new mesh's position plus one, so the first mesh gets id 1.
    return static_cast<GpuMeshId>(meshes_.size());
}

GpuTextureId GlDevice::DoCreateTexture(const Image& image, bool mipmapped) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up top-first, so texture v = 0 is the image's top row, as UI coordinates expect.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    if (mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
    Texture entry{t, mipmapped};
    // Slots emptied by DoDestroyTexture are used again before the vector grows: if the third slot
    // is free, the new texture gets id 3. An id must therefore not be used after its texture is
    // destroyed, since it may name a different one by then.
    auto free = std::find_if(textures_.begin(), textures_.end(), [](const Texture& x) { return x.id == 0; });
    if (free != textures_.end()) {
        *free = entry;
        return static_cast<GpuTextureId>(free - textures_.begin() + 1);
    }
    textures_.push_back(entry);
    return static_cast<GpuTextureId>(textures_.size());
}

// Overwrites the pixels from the top-left corner within the existing storage, so the image must
// not be larger than the one the texture was created with. Unknown or destroyed ids are ignored.
void GlDevice::DoUpdateTexture(GpuTextureId id, const Image& image) {
    if (id == 0 || id > textures_.size() || textures_[id - 1].id == 0) return;
    glBindTexture(GL_TEXTURE_2D, textures_[id - 1].id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    // The smaller levels would otherwise still show the old picture at a distance.
    if (textures_[id - 1].mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
}

void GlDevice::DoDestroyTexture(GpuTextureId id) {
    if (id == 0 || id > textures_.size() || textures_[id - 1].id == 0) return;
    glDeleteTextures(1, &textures_[id - 1].id);
    // Clearing the entry marks the slot as free for DoCreateTexture and makes later uses of the id
    // fall back or return early.
    textures_[id - 1] = Texture{};
}

void GlDevice::BindTexture(GpuTextureId id, TextureWrap wrap) {
    glActiveTexture(GL_TEXTURE0);
    const Texture* t = id && id <= textures_.size() && textures_[id - 1].id ? &textures_[id - 1] : nullptr;
    glBindTexture(GL_TEXTURE_2D, t ? t->id : whiteTexture_);
    // Both scene samplers filter across mipmaps, and a texture without them would be incomplete
    // under such a sampler. Those textures, and the white one, get sampler 0 and use their own
    // settings, so the wrap argument has no effect on them.
    glBindSampler(0, t && t->mipmapped ? (wrap == TextureWrap::Repeat ? repeatSampler_ : clampSampler_) : 0);
}

// ---------------------------------------------------------------- targets

void GlDevice::ResizeTarget(Target& t, int width, int height, bool withDepth) {
    if (t.framebuffer && t.width == width && t.height == height) return;
    FreeTarget(t);
    t.width = width;
    t.height = height;
    glGenFramebuffers(1, &t.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        // Stencil marks outline rims by layer (see DoDrawMeshes).
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw Error(ErrorKind::Argument, Format("GL render target {0}x{1} is incomplete", width, height));
}

// Resetting the struct makes a second call harmless and forces the next ResizeTarget to build
// anew.
void GlDevice::FreeTarget(Target& t) {
    if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// ---------------------------------------------------------------- frame

void GlDevice::DoBeginFrame(const FrameTargets& targets, Rgba clear) {
    // For a 960x540 scene on a 1920x1080 screen this is true: with a usable window just scene_ is
    // made and later scaled into the window, without one final_ is made too as the place to scale
    // into.
    const bool scaled = targets.sceneWidth != targets.screenWidth || targets.sceneHeight != targets.screenHeight;
    // In a window the 3D pass draws straight into its framebuffer unless it is scaled down. Without
    // one our scene target is the picture itself at full resolution; a screen-size target is only
    // needed to scale a reduced-resolution scene up before the UI goes over it.
    sceneInWindow_ = drawsInWindow_ && !scaled;
    if (sceneInWindow_)
        FreeTarget(scene_);
    else
        ResizeTarget(scene_, targets.sceneWidth, targets.sceneHeight, true);
    if (drawsInWindow_ || !scaled)
        FreeTarget(final_);
    else
        ResizeTarget(final_, targets.screenWidth, targets.screenHeight, false);
    outputWidth_ = targets.screenWidth;
    outputHeight_ = targets.screenHeight;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneInWindow_ ? 0 : scene_.framebuffer);
    glViewport(0, 0, targets.sceneWidth, targets.sceneHeight);
    // glClear obeys the scissor box and the depth and stencil write masks. The last frame's clip
    // rectangle or a see-through mesh's closed depth mask would otherwise leave old pixels or
    // depths behind.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(clear.r, clear.g, clear.b, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    outlineLayer_ = 0;
    scenePassOpen_ = true;
}

// The copy is kept because programs may still be made later in the frame; Ready gives them these
// values then. Programs already made are updated at once.
void GlDevice::DoSetFrameUniforms(const FrameUniforms& uniforms) {
    uniforms_ = uniforms;
    for (Program* p : ScenePrograms())
        if (p->id) ApplyFrameUniforms(*p);
}

// Gathers the programs that take frame uniforms, made or not, so callers must check the id. The UI
// program is left out: it gets its screen size in DoBeginUi. A new scene program has to be added
// here, or it is neither updated nor deleted.
std::array<GlDevice::Program*, GlDevice::kMeshPrograms + 3> GlDevice::ScenePrograms() {
    std::array<Program*, kMeshPrograms + 3> all{};
    for (size_t i = 0; i < kMeshPrograms; ++i) all[i] = &meshPrograms_[i];
    all[kMeshPrograms] = &particles_;
    all[kMeshPrograms + 1] = &spritePrograms_[0];
    all[kMeshPrograms + 2] = &spritePrograms_[1];
    return all;
}

// Makes the program on first use and at once gives it the stored frame uniforms, since
// DoSetFrameUniforms passed it over while its id was 0. Later calls return it unchanged.
GlDevice::Program& GlDevice::Ready(Program& p, const char* vertex, const char* fragment, const char* defines) {
    if (!p.id) {
        p = MakeProgram(vertex, fragment, defines, GlShaders::kFog);
        ApplyFrameUniforms(p);
    }
    return p;
}

const GlDevice::Program& GlDevice::MeshProgram(const MeshDrawState& state) {
    // Hulls are flat-coloured: their texture, if any, is never sampled.
    const bool textured = state.texture != 0 && state.pipeline != Pipeline::OutlineHull;
    static constexpr const char* kDefines[kMeshPrograms] = {"#define LIT\n", "#define LIT\n#define TEXTURED\n", "",
                                                            "#define TEXTURED\n", "#define HULL\n", "#define HULL\n"};
    // Two slots per pipeline, plain then textured, so the table relies on the order Lit, Unlit,
    // OutlineHull. A textured Unlit mesh gives 1 × 2 + 1 = 3, the entry with just TEXTURED. Hulls
    // count as untextured and use slot 4.
    const size_t index = static_cast<size_t>(state.pipeline) * 2 + (textured ? 1 : 0);
    return Ready(meshPrograms_[index], GlShaders::kMeshVertex, GlShaders::kMeshFragment, kDefines[index]);
}

// An unknown mesh id draws nothing. The frame must have begun and its uniforms be set, as neither
// is checked here.
void GlDevice::DoDrawMeshes(const MeshDrawState& state, GpuMeshId id, const InstanceData* instances, size_t count) {
    if (id == 0 || id > meshes_.size()) return;
    const Mesh& m = meshes_[id - 1];
    SetMeshState(state);
    SetBlend(state.blend);
    const Program& p = MeshProgram(state);
    // Needed even though Ready may have made the program current, because that happens just on its
    // first use.
    glUseProgram(p.id);
    if (state.texture) BindTexture(state.texture, state.wrap);
    glUniform1i(p.additive, state.blend == BlendMode::Additive ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Orphaning the buffer lets the driver keep drawing from last call's copy.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(InstanceData)), instances, GL_STREAM_DRAW);
    glBindVertexArray(m.vao);
    const bool hull = state.pipeline == Pipeline::OutlineHull;
    if (hull) {
        // Each rim writes its layer + 1 and may draw only where no higher layer's rim is. Layers come
        // top first, so a body's later outline stays over its earlier ones whatever their depths; within
        // a layer the depth test orders rims of different bodies as usual.
        glEnable(GL_STENCIL_TEST);
        // The test passes when the reference is at least the stored value. After a rim of layer 2
        // has written 3, a rim of layer 0 with reference 1 is rejected there, while another of
        // layer 2 passes. Pixels cleared to 0 accept each layer. The value is written only where
        // the depth test passes too.
        glStencilFunc(GL_GEQUAL, outlineLayer_ + 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    if (hull) glDisable(GL_STENCIL_TEST);
}

// Particles are tested against scene depth but do not write it, so they don't hide one another.
// Culling is off, so the square shows whichever way it winds. No sorting happens here:
// alpha-blended particles appear in the order given.
void GlDevice::DoDrawParticles(ParticleBlend blend, const ParticleInstance* particles, size_t count) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    SetBlend(blend == ParticleBlend::Additive ? BlendMode::Additive : BlendMode::Alpha);
    glUseProgram(particles_.id);
    glUniform1i(particles_.additive, blend == ParticleBlend::Additive ? 1 : 0);
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(ParticleInstance)), particles, GL_STREAM_DRAW);
    glBindVertexArray(particleVao_);
    glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(count));
    // Reopens the depth mask so that later depth writes and clears work.
    glDepthMask(GL_TRUE);
}

uint32_t GlDevice::OutputFramebuffer() const { return drawsInWindow_ ? 0 : Shown().framebuffer; }

// Moves from the 3D pass to the output once per frame. DoBeginUi and DoEndFrame both call it, so a
// frame without UI is still finished, and the flag turns the second call into a no-op.
void GlDevice::FinishScenePass() {
    if (!scenePassOpen_) return;
    scenePassOpen_ = false;
    const GLuint output = OutputFramebuffer();
    if (sceneInWindow_ || scene_.framebuffer == output) return;  // the UI draws straight over the scene
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
    // Stretches the colour alone over the whole output with linear filtering; the UI does not use
    // depth or stencil.
    glBlitFramebuffer(0, 0, scene_.width, scene_.height, 0, 0, outputWidth_, outputHeight_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, outputWidth_, outputHeight_);
}

// Uploads the whole list once and leaves program, sampler, vertex array and buffers bound for the
// DoDrawUi calls that follow, so no scene draw may come between them. An empty list uploads
// nothing.
void GlDevice::DoBeginUi(const UiDrawList& list) {
    FinishScenePass();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlend(BlendMode::Alpha);
    // The canvas reads the base level bilinearly, whether or not the texture has mipmaps: a sheet
    // uploaded mipmapped for world sprites serves the UI as it is.
    glBindSampler(0, uiSampler_);
    glUseProgram(ui_.id);
    glUniform2f(ui_.screenSize, static_cast<float>(outputWidth_), static_cast<float>(outputHeight_));
    glUniform1i(ui_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    if (list.indices.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);
}

void GlDevice::DoDrawUi(const UiDrawCommand& cmd, GpuTextureId texture) {
    GLuint t = texture && texture <= textures_.size() && textures_[texture - 1].id ? textures_[texture - 1].id : whiteTexture_;
    glBindTexture(GL_TEXTURE_2D, t);
    // The flag is dropped when there is no texture, so plain shapes are drawn with the white texel
    // in the ordinary way.
    glUniform1i(ui_.alphaOnly, cmd.alphaOnlyTexture && texture ? 1 : 0);
    if (cmd.clip) {
        glEnable(GL_SCISSOR_TEST);
        // Rounds outwards so partly covered pixels stay visible: 10.4 to 20.2 becomes x = 10 with
        // width 21 − 10 = 11. An inverted rectangle is held at size 0, since GL rejects negative
        // sizes and would keep the previous box. The values go to GL unflipped, so y counts from
        // the bottom of the output.
        int x = static_cast<int>(std::floor(cmd.clipMin.x)), y = static_cast<int>(std::floor(cmd.clipMin.y));
        int w = std::max(0, static_cast<int>(std::ceil(cmd.clipMax.x)) - x);
        int h = std::max(0, static_cast<int>(std::ceil(cmd.clipMax.y)) - y);
        glScissor(x, y, w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // With an index buffer bound, the pointer argument is a byte offset into it: a first index of
    // 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(cmd.firstIndex) * sizeof(uint32_t)));
}

void GlDevice::DoEndFrame() {
    FinishScenePass();
    // The last UI command may have left clipping on, and a blit is limited by the scissor box too.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    hasFrame_ = true;
    if (drawsInWindow_) {
        // The window shows this picture at the swap, after which its pixels are no longer ours to read.
        if (keepFrames_) ReadOutput(*kept_);
    } else {
        // Show the frame in the window; a surfaceless context has no window framebuffer to show it in.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Copies the picture at its own size, without scaling, so nearest filtering is exact.
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            const Target& shown = Shown();
            glBindFramebuffer(GL_READ_FRAMEBUFFER, shown.framebuffer);
            glBlitFramebuffer(0, 0, shown.width, shown.height, 0, 0, shown.width, shown.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Turn this on before the end of the frame that is to be read; the image stays empty until
// DoEndFrame fills it. Turning it off releases the copy.
void GlDevice::KeepFrames(bool keep) {
    keepFrames_ = keep;
    if (keep && !kept_) kept_ = std::make_unique<Image>();
    if (!keep) kept_.reset();
}

// Offscreen, the target still holds the last finished frame and can be read directly. When drawing
// in the window, just a copy kept by DoEndFrame can be returned, and the result is false if there
// is none.
bool GlDevice::ReadFrame(Image& out) {
    if (!hasFrame_) return false;
    if (!drawsInWindow_) {
        ReadOutput(out);
        return true;
    }
    if (!kept_ || kept_->pixels.empty()) return false;  // shown and gone
    out.width = kept_->width;
    out.height = kept_->height;
    out.pixels = kept_->pixels;
    out.version++;
    return true;
}

// Reads the output as RGBA, resizing out to fit, and leaves framebuffer 0 bound for reading. The
// version goes up so that holders of the image can tell its pixels changed.
void GlDevice::ReadOutput(Image& out) const {
    out.width = outputWidth_;
    out.height = outputHeight_;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputFramebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; images start at the top.
    size_t row = static_cast<size_t>(out.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With a height of 5, rows 0 and 4 then 1 and 3
    // change places, and row 2 stays where it is.
    for (int y = 0; y < out.height / 2; ++y) {
        uint8_t* a = out.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = out.pixels.data() + static_cast<size_t>(out.height - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    // Blending leaves coverage in the alpha channel, which would make the saved picture look
    // partly see-through.
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // the frame is opaque
    out.version++;
}

}  // namespace Engine
