// EglContext: an offscreen GL 3.3 core context for tests, made with EGL (surfaceless Mesa first,
// then the default display). Tests skip with its reason when none can be had.
#pragma once

#include <string>

namespace Engine::Testing {

/// Owns one EGL context and keeps it current while it lives.
class EglContext {
public:
    EglContext();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    /// True when the context is current.
    bool Ok() const { return ok_; }
    /// Why there is no context.
    const std::string& Reason() const { return reason_; }

private:
    bool Try(void* display, const char* how);
    void* display_ = nullptr;
    void* context_ = nullptr;
    bool ok_ = false;
    std::string reason_;
};

}  // namespace Engine::Testing
