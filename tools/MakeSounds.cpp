// make_sounds: writes the game's short synthesized sound clips as 16-bit mono WAV files into a
// resource folder (`make_sounds resources/sounds`). Deterministic: the same bytes every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

void Put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void Put32(std::ofstream& f, uint32_t v) {
    Put16(f, static_cast<uint16_t>(v & 0xffff));
    Put16(f, static_cast<uint16_t>(v >> 16));
}

bool WriteWav(const std::string& path, const std::vector<float>& samples) {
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
    for (float s : samples) {
        float c = s < -1 ? -1 : (s > 1 ? 1 : s);
        Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    return static_cast<bool>(f);
}

// A soft "pop": a sine sweeping down from 880 Hz to 440 Hz under a quick attack and decay.
std::vector<float> Pop(float seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kRate));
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <output folder, e.g. resources/sounds>\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string path = folder + "/Temp.wav";
    if (!WriteWav(path, Pop(0.15f))) {
        std::fprintf(stderr, "make_sounds: can not write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
