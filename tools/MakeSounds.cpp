// make_sounds: writes the game's short synthesized sound clips as 16-bit mono WAV files into a
// resource folder (`make_sounds resources/sounds`). Deterministic: the same bytes every run (its
// noise comes from a seeded generator of its own, and every sample is computed in order).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 2.0 * M_PI;

using Samples = std::vector<double>;

void Put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::string& path, const Samples& samples) {
    std::ofstream f(path, std::ios::binary);
    if (!f) return false;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    f.write("RIFF", 4);
    Put32(f, 36 + dataBytes);
    f.write("WAVEfmt ", 8);
    Put32(f, 16);
    Put16(f, 1);  // PCM
    Put16(f, 1);  // mono
    Put32(f, kRate);
    Put32(f, kRate * 2);
    Put16(f, 2);
    Put16(f, 16);
    f.write("data", 4);
    Put32(f, dataBytes);
    for (double s : samples) {
        float c = static_cast<float>(s < -1 ? -1 : (s > 1 ? 1 : s));
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(f);
}

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

/// White noise in [-1, 1] from a xorshift generator: the same sequence for a seed everywhere.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }
    /// A value in [a, b].
    double Range(double a, double b) { return a + (b - a) * (Next() + 1.0) * 0.5; }

private:
    uint32_t state_;
};

/// A state-variable filter whose cutoff may change every sample (band and low outputs).
class Svf {
public:
    explicit Svf(double damping) : damping_(damping) {}
    void Step(double in, double cutoff) {
        const double f = 2.0 * std::sin(M_PI * std::min(cutoff, kRate / 6.0) / kRate);
        low_ += f * band_;
        const double high = in - low_ - damping_ * band_;
        band_ += f * high;
    }
    double Band() const { return band_; }
    double Low() const { return low_; }

private:
    double damping_;
    double low_ = 0, band_ = 0;
};

/// Fades the clip's last few milliseconds, so a tail cut short never ends in a click (every
/// sound starts from silence through its own attack), then scales it so its loudest sample sits
/// at `peak`.
Samples Finish(Samples s, double peak = 0.85) {
    const size_t fade = std::min(s.size() / 2, Frames(0.003));
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
    double max = 0;
    for (double v : s) max = std::max(max, std::abs(v));
    if (max > 0)
        for (double& v : s) v *= peak / max;
    return s;
}

/// Adds a decaying sine partial starting at `start` seconds: frequency `freq` (Hz, may glide),
/// amplitude `amp`, decay time constant `tau`, a few milliseconds of attack.
void AddPartial(Samples& s, double start, const std::function<double(double)>& freq, double amp, double tau, double attack = 0.004) {
    double phase = 0;
    for (size_t i = Frames(start); i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate - start;
        const double env = std::min(1.0, t / attack) * std::exp(-t / tau);
        if (t > attack && env < 1e-5) break;
        phase += kTwoPi * freq(t) / kRate;
        s[i] += amp * env * std::sin(phase);
    }
}

// A soft "pop": a sine sweeping down from 880 Hz to 440 Hz under a quick attack and decay.
Samples Pop(float seconds) {
    Samples out(static_cast<size_t>(seconds * kRate));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double u = t / seconds;
        double freq = 880.0 - 440.0 * u;
        phase += 2.0 * M_PI * freq / kRate;
        double envelope = std::min(1.0, t / 0.005) * std::pow(1.0 - u, 2.0);
        out[i] = static_cast<float>(0.6 * envelope * std::sin(phase));
    }
    return out;
}

// The throw: a whoosh of band-passed noise whose pitch rises with its loudness and falls away,
// like a flask swung past the ear.
Samples Whoosh(double seconds, double lowHz, double highHz, uint32_t seed) {
    Samples out(Frames(seconds));
    Noise noise(seed);
    Svf first(0.7), second(0.7);  // two band passes in a row: an airy swish, not a hiss
    for (size_t i = 0; i < out.size(); ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(out.size());
        // Swells to its loudest at 40 % of the way, then falls away more slowly.
        const double swell = u < 0.4 ? std::sin(M_PI * 0.5 * u / 0.4) : std::cos(M_PI * 0.5 * (u - 0.4) / 0.6);
        const double env = swell * swell;
        const double cutoff = lowHz + (highHz - lowHz) * env;
        first.Step(noise.Next(), cutoff);
        second.Step(first.Band(), cutoff);
        out[i] = env * second.Band();
    }
    return Finish(out);
}

// The burst: a low pop as the flask breaks, a glassy clink of inharmonic partials, a splash of
// falling noise and a few bubbles rising in pitch.
Samples Burst(double glassHz, uint32_t seed) {
    Samples out(Frames(0.5));
    // The pop: a sine falling from 420 to 90 Hz.
    AddPartial(out, 0, [](double t) { return 90.0 + 330.0 * std::exp(-t / 0.025); }, 0.9, 0.045, 0.002);
    // The glass: ratios of a struck free bar, the high ones dying first.
    const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    const double amps[] = {0.30, 0.22, 0.12, 0.07};
    const double taus[] = {0.11, 0.07, 0.045, 0.03};
    for (int k = 0; k < 4; ++k) AddPartial(out, 0.004, [f = glassHz * ratios[k]](double) { return f; }, amps[k], taus[k], 0.001);
    // The splash: noise through a low pass closing from 6 kHz to 1.2 kHz.
    Noise noise(seed);
    Svf splash(1.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.09);
        splash.Step(noise.Next(), 1200.0 + 4800.0 * std::exp(-t / 0.08));
        out[i] += 0.55 * env * splash.Low();
    }
    // Bubbles: short sines whose pitch rises as they fade.
    for (int b = 0; b < 5; ++b) {
        const double start = noise.Range(0.04, 0.3);
        const double f0 = noise.Range(900, 1800);
        AddPartial(out, start, [f0](double t) { return f0 * (1.0 + 6.0 * t); }, noise.Range(0.08, 0.16), 0.022, 0.002);
    }
    return Finish(out);
}

// A turn: a soft cartoon "bloop" falling about an octave with a quick wobble, round enough to be
// heard many times in a row.
Samples Bloop(double seconds, double startHz) {
    Samples out(Frames(seconds));
    double phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / seconds;
        const double freq = startHz * (1.0 - 0.45 * u) * (1.0 + 0.04 * std::sin(kTwoPi * 18.0 * t));
        phase += kTwoPi * freq / kRate;
        const double env = std::min(1.0, t / 0.008) * std::pow(1.0 - u, 1.5);
        out[i] = env * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase));
    }
    return Finish(out);
}

/// A bell-like note: a sine with a quicker octave and twelfth on top.
void AddBell(Samples& s, double start, double freq, double tau, double amp) {
    AddPartial(s, start, [freq](double) { return freq; }, amp, tau);
    AddPartial(s, start, [freq](double) { return 2 * freq; }, 0.35 * amp, tau * 0.5);
    AddPartial(s, start, [freq](double) { return 3 * freq; }, 0.12 * amp, tau * 0.3);
}

// The win: a bright rising arpeggio, C E G C, the last note ringing, with a high sparkle.
Samples Arpeggio() {
    Samples out(Frames(1.1));
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int n = 0; n < 4; ++n) AddBell(out, 0.09 * n, notes[n], n == 3 ? 0.38 : 0.2, n == 3 ? 1.0 : 0.8);
    AddBell(out, 0.36, 1567.98, 0.25, 0.3);
    AddBell(out, 0.42, 2093.00, 0.2, 0.2);
    return Finish(out);
}

// The loss: a soft falling phrase, G E-flat C, the last note sinking a little and fading.
Samples Descent() {
    Samples out(Frames(1.0));
    const double notes[] = {392.00, 311.13, 261.63};
    for (int n = 0; n < 3; ++n) {
        const double start = 0.2 * n;
        const bool last = n == 2;
        const double f = notes[n];
        auto glide = [f, last](double t) { return last ? f * (1.0 - 0.06 * std::min(1.0, t / 0.4)) : f; };
        // Round, hollow tones: a sine and a quiet third harmonic, slow attack.
        AddPartial(out, start, glide, 0.8, last ? 0.3 : 0.14, 0.02);
        AddPartial(out, start, [glide](double t) { return 3 * glide(t); }, 0.08, last ? 0.2 : 0.1, 0.02);
    }
    return Finish(out, 0.7);
}

// A tap on the interface: a very short, soft tick.
Samples Tick() {
    Samples out(Frames(0.045));
    AddPartial(out, 0, [](double t) { return 1400.0 + 900.0 * std::exp(-t / 0.004); }, 1.0, 0.008, 0.0008);
    AddPartial(out, 0, [](double) { return 3100.0; }, 0.25, 0.003, 0.0005);
    return Finish(out, 0.7);
}

struct Clip {
    const char* file;
    std::function<Samples()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output folder, e.g. resources/sounds>\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::vector<Clip> clips = {
        {"Temp.wav", [] { return Pop(0.15f); }},
        {"Throw1.wav", [] { return Whoosh(0.32, 350, 2400, 11); }},
        {"Throw2.wav", [] { return Whoosh(0.28, 450, 2900, 23); }},
        {"Burst1.wav", [] { return Burst(1750, 5); }},
        {"Burst2.wav", [] { return Burst(2050, 9); }},
        {"Turn1.wav", [] { return Bloop(0.2, 520); }},
        {"Turn2.wav", [] { return Bloop(0.24, 440); }},
        {"Turn3.wav", [] { return Bloop(0.18, 610); }},
        {"Win.wav", Arpeggio},
        {"Fail.wav", Descent},
        {"Click.wav", Tick},
    };
    for (const Clip& clip : clips) {
        const std::string path = folder + "/" + clip.file;
        if (!WriteWav(path, clip.make())) {
            std::fprintf(stderr, "make_sounds: can not write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
