// EglContext: surfaceless or default-display EGL, GL 3.3 core profile.
#include "EglContext.h"

#include <epoxy/egl.h>

namespace Engine::Testing {

// Gets a GL 3.3 core context without a window, trying surfaceless Mesa first and the default
// display second. The constructor hands each display to Try, which runs the EGL steps in order and
// stores the handles only once the context is current. A failed step leaves its message in
// reason_. Shared() builds the single instance on its first call and never deletes it.
const EglContext& EglContext::Shared() {
    static const EglContext* context = new EglContext();  // lives as long as the driver does
    return *context;
}

EglContext::EglContext() {
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && Try(d, "surfaceless")) return;
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && Try(d, "default display")) return;
    // A message from Try is more exact, so this general one is used only when neither route
    // yielded a display.
    if (reason_.empty()) reason_ = "no EGL display: install libegl1-mesa and the Mesa drivers (llvmpipe)";
}

bool EglContext::Try(void* display, const char* how) {
    EGLDisplay d = static_cast<EGLDisplay>(display);
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) {
        reason_ = std::string(how) + ": eglInitialize failed";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        reason_ = std::string(how) + ": desktop OpenGL is not offered";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                    EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is tested too.
    if (!eglChooseConfig(d, configAttribs, &config, 1, &count) || count == 0) {
        reason_ = std::string(how) + ": no RGB8 OpenGL config";
        return false;
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext c = eglCreateContext(d, config, EGL_NO_CONTEXT, contextAttribs);
    if (c == EGL_NO_CONTEXT) {
        reason_ = std::string(how) + ": no GL 3.3 core context";
        return false;
    }
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
        // The context exists by now but is not kept, so it is released before returning.
        eglDestroyContext(d, c);
        reason_ = std::string(how) + ": the context cannot be made current without a surface";
        return false;
    }
    display_ = d;
    context_ = c;
    ok_ = true;
    return true;
}

}  // namespace Engine::Testing
