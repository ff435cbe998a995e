// kill_loop: kills a saving program with SIGKILL at random moments and checks, after every kill,
// that the preference store still holds the last acknowledged save or the one after it — never
// less, never an unreadable file. `kill_loop --saver PATH [--kills N] [--seed S] [--max-delay-us U]`
// prints the figures (kills, saves, time) and exits 0, or 1 with the first broken promise.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/services/PreferenceStore.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string saver;
    int kills = 1000;
    unsigned seed = 1;
    int maxDelayUs = 4000;  ///< a kill lands up to this long after the first acknowledged save
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "kill_loop: %s\n", message.c_str());
    std::exit(1);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) Fail(flag + " expects a value");
        const std::string value = argv[++i];
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        const bool number = !value.empty() && *end == '\0' && n >= 0 && n <= 100'000'000;
        if (flag == "--saver") {
            o.saver = value;
        } else if (flag == "--kills" && number && n > 0) {
            o.kills = static_cast<int>(n);
        } else if (flag == "--seed" && number) {
            o.seed = static_cast<unsigned>(n);
        } else if (flag == "--max-delay-us" && number) {
            o.maxDelayUs = static_cast<int>(n);
        } else {
            Fail("unknown flag or bad value: " + flag + " " + value);
        }
    }
    if (o.saver.empty()) Fail("--saver PATH (the save_counter program) is required");
    return o;
}

/// One run of the saver, killed at a random moment.
class Victim {
public:
    Victim(const Options& options, const fs::path& saveDir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) Fail(std::string("pipe: ") + std::strerror(errno));
        pid_ = ::fork();
        if (pid_ < 0) Fail(std::string("fork: ") + std::strerror(errno));
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a loop that stopped on a failure
            ::dup2(fds[1], STDOUT_FILENO);
            ::execl(options.saver.c_str(), options.saver.c_str(), saveDir.c_str(), static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Victim() { ::close(out_); }

    /// Reads acknowledgements until `deadline`; false when the saver ended first.
    bool ReadUntil(Clock::time_point deadline) {
        while (Clock::now() < deadline)
            if (!ReadSome(deadline)) return false;
        return true;
    }
    /// Reads until the first acknowledgement; false when none came within `limit`.
    bool WaitForFirstAck(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (lastAck_ < 0 && Clock::now() < deadline)
            if (!ReadSome(deadline)) break;
        return lastAck_ >= 0;
    }
    /// SIGKILL, then every acknowledgement written before it.
    void Kill() {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (!WIFSIGNALED(status)) Fail("the saver ended by itself (exit code " + std::to_string(WEXITSTATUS(status)) + ")");
        while (Drain()) {
        }
    }
    /// The latest acknowledged counter, or -1 when none yet.
    long long LastAck() const { return lastAck_; }
    int Acks() const { return acks_; }

private:
    /// Waits for output until `deadline` and reads what came; false at the pipe's end.
    bool ReadSome(Clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
        pollfd p{out_, POLLIN, 0};
        const timespec wait{static_cast<time_t>(std::max<long long>(left, 0) / 1'000'000),
                            static_cast<long>(std::max<long long>(left, 0) % 1'000'000 * 1000)};
        if (::ppoll(&p, 1, &wait, nullptr) <= 0) return true;
        return Drain();
    }
    /// Reads what is in the pipe; false at its end.
    bool Drain() {
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                line_ += buffer[i];
                continue;
            }
            lastAck_ = std::stoll(line_);
            ++acks_;
            line_.clear();
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string line_;
    long long lastAck_ = -1;
    int acks_ = 0;
};

/// Opens the store as the next launch would; any warning or error means a damaged file.
long long StoredCounter(const fs::path& saveDir, int kill) {
    Engine::CaptureLogSink logs;
    Engine::App app;
    app.Logs().Attach(&logs);
    Engine::PreferenceStore store(app);
    store.Configure(saveDir);
    app.Logs().Detach(&logs);
    if (!logs.lines.empty()) Fail("after kill " + std::to_string(kill) + " the store did not load cleanly: " + logs.lines[0].text);
    for (const auto& entry : fs::directory_iterator(saveDir))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            Fail("after kill " + std::to_string(kill) + " a damaged file was moved aside: " + entry.path().string());
    return store.Get("Progression_Level", int32_t{0});
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "orvekin-kill-loop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Fail(std::string("mkdtemp: ") + std::strerror(errno));
    const fs::path saveDir = pattern;

    std::mt19937 rng(options.seed);
    std::uniform_int_distribution<int> delayUs(0, options.maxDelayUs);
    std::uniform_int_distribution<int> oneIn8(0, 7);
    const auto start = Clock::now();
    long long stored = 0;
    long long saves = 0;
    int early = 0;     // kills during the start-up
    int oneAhead = 0;  // kills that caught a save done but not yet acknowledged
    for (int kill = 1; kill <= options.kills; ++kill) {
        Victim victim(options, saveDir);
        // One kill in eight lands at a random moment of the start-up (loading, maybe recovering);
        // the others at a random moment after the first save, inside the run of saves.
        if (oneIn8(rng) == 0) {
            ++early;
        } else if (!victim.WaitForFirstAck(std::chrono::seconds(10))) {
            Fail("the saver made no save within 10 s");
        }
        victim.ReadUntil(Clock::now() + std::chrono::microseconds(delayUs(rng)));
        victim.Kill();
        const long long acked = victim.LastAck() < 0 ? stored : victim.LastAck();
        const long long now = StoredCounter(saveDir, kill);
        if (now != acked && now != acked + 1)
            Fail("after kill " + std::to_string(kill) + " the store holds " + std::to_string(now) + ", but the last acknowledged save was " +
                 std::to_string(acked));
        if (now == acked + 1) ++oneAhead;
        saves += victim.Acks();
        stored = now;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("kill_loop: %d kills (%d during start-up), %lld acknowledged saves, final counter %lld, %d kills caught a save "
                "done but not yet acknowledged; %.1f s (%.1f ms a kill)\n",
                options.kills, early, saves, stored, oneAhead, seconds, 1000.0 * seconds / options.kills);
    std::error_code ec;
    fs::remove_all(saveDir, ec);
    return 0;
}
