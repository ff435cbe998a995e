// save_counter: the victim of the kill -9 loop (tools/KillLoop.cpp). It opens the preference store
// in the folder it is given, then saves an ever larger level number, one save after another, and
// acknowledges each save that returned by writing the number and a line break to standard output.
// `save_counter SAVE_DIR`; runs until it is killed. Exit code 1 when a save fails.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/services/PreferenceStore.h"

namespace {

/// Prints each warning and error of the store on standard error, where the loop's parent shows it.
struct StderrSink : Engine::LogSink {
    void Write(Engine::LogLevel level, std::string_view text) override {
        if (level != Engine::LogLevel::Info) std::fprintf(stderr, "save_counter: %.*s\n", static_cast<int>(text.size()), text.data());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: save_counter SAVE_DIR\n");
        return 2;
    }
    StderrSink sink;  // outlives the App it is attached to
    Engine::App app;
    app.Logs().Attach(&sink);
    auto& store = app.GetService<Engine::PreferenceStore>();
    store.Configure(argv[1]);
    int32_t counter = store.Get("Progression_Level", int32_t{0});
    for (;;) {
        store.Set("Progression_Level", ++counter);
        if (store.HasUnsavedChanges()) return 1;  // logged; never acknowledged
        const std::string ack = std::to_string(counter) + "\n";
        if (::write(STDOUT_FILENO, ack.data(), ack.size()) != static_cast<ssize_t>(ack.size())) return 1;
    }
}
