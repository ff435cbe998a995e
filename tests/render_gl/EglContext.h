// EglContext: an offscreen GL 3.3 core context for tests, made with EGL (surfaceless Mesa first,
// then the default display), once per process and kept current until it ends — tearing the
// driver down early leaves its allocations orphaned. Tests skip with its reason when none can be had.
#pragma once

#include <string>

namespace Engine::Testing {

/// One EGL context, current on the main thread for the rest of the process.
class EglContext {
public:
    /// The process's context, made on first use.
    static const EglContext& Shared();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    /// True when the context is current.
    bool Ok() const { return ok_; }
    /// Why there is no context.
    const std::string& Reason() const { return reason_; }

private:
    EglContext();
    bool Try(void* display, const char* how);
    void* display_ = nullptr;
    void* context_ = nullptr;
    bool ok_ = false;
    std::string reason_;
};

}  // namespace Engine::Testing
