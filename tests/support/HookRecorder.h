// HookRecorder: a component that writes every hook call ("A.OnCreate") into a shared journal,
// so tests can assert the exact lifecycle order.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace TestSupport {

/// The shared journal of hook calls.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& s) { lines.push_back(s); }
    /// Lines that start with `prefix`.
    std::vector<std::string> With(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    /// Index of the first line equal to `s`, or -1.
    int IndexOf(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
    void Clear() { lines.clear(); }
};

/// Logs every hook as "<label>.<Hook>".
class HookRecorder : public Engine::Component {
public:
    HookRecorder() = default;
    HookRecorder(Journal* journal, std::string label) : journal(journal), label(std::move(label)) {}

    void OnCreate() override { Log("OnCreate"); }
    void OnEnable() override { Log("OnEnable"); }
    void OnStart() override { Log("OnStart"); }
    void OnUpdate(float) override { Log("OnUpdate"); ++updates; }
    void OnPostUpdate(float) override { Log("OnPostUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnPause(bool paused) override { Log(paused ? "OnPause(true)" : "OnPause(false)"); }
    void OnEdited() override { Log("OnEdited"); }

    Journal* journal = nullptr;
    std::string label;
    int updates = 0;

private:
    void Log(const char* hook) {
        if (journal) journal->Add((label.empty() ? GetObject().Name() : label) + "." + hook);
    }
};

}  // namespace TestSupport
