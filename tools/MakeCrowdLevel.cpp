// make_crowd_level: writes a level template with a walled square floor and a grid of humans
// facing the camera, for crowd fixtures and benchmarks
// (`make_crowd_level resources/levels/fixtures/Crowd200.json 20 10 2 60`). Deterministic output.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

/// A number as data files write it: up to three decimals, no trailing zeros.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    // The format leaves exactly three decimals, so this trimming stops at the point at the latest
    // and zeros of the whole part survive: "10.000" becomes "10." and then "10", while "0.800"
    // becomes "0.8".
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value such as -0.0001 prints as "-0.000" and trims to "-0", which is written
    // as plain zero.
    return s == "-0" ? "0" : s;
}

std::string Vec(double x, double y, double z) {
    std::string v = "[";  // appended: "[" + Num(x) trips GCC 12's -O3 -Wrestrict false positive
    v += Num(x);
    v += ", ";
    v += Num(y);
    v += ", ";
    v += Num(z);
    return v + "]";
}

// `last` drops the trailing comma, which JSON does not allow after the final element of an array.
void Wall(std::ostream& out, const char* name, double x, double z, double sx, double sz, bool last) {
    out << "        {\"template\": \"templates/Wall\", \"name\": \"" << name << "\", \"transform\": {\"position\": "
        << Vec(x, 0.8, z) << ", \"scale\": " << Vec(sx, 1.6, sz) << "}}" << (last ? "\n" : ",\n");
}

/// The level: floor `floor` metres square with walls round it; `columns` × `rows` humans
/// `spacing` metres apart, centred on the floor.
std::string Level(const std::string& name, int columns, int rows, double spacing, double floor) {
    std::ostringstream out;
    const double half = floor / 2;
    out << "{\n  \"name\": \"" << name << "\",\n"
        << "  \"components\": [\n    {\"type\": \"Orvekin.Gameplay.Level\"},\n    {\"type\": \"Orvekin.Misc.LevelVisual\"}\n  ],\n"
        << "  \"children\": [\n    {\n      \"name\": \"Geometry\",\n      \"children\": [\n"
        << "        {\"template\": \"templates/Floor\", \"name\": \"Floor\", \"transform\": {\"position\": " << Vec(0, -0.5, 0)
        << ", \"scale\": " << Vec(floor, 1, floor) << "}},\n";
    // The extra 0.5 is half the wall's scale of 1, and the extra 2 lets this pair span the
    // corners: a floor of 60 gives z = 30.5 and a length of 62.
    Wall(out, "WallNorth", 0, half + 0.5, floor + 2, 1, false);
    Wall(out, "WallSouth", 0, -half - 0.5, floor + 2, 1, false);
    Wall(out, "WallEast", half + 0.5, 0, 1, floor, false);
    Wall(out, "WallWest", -half - 0.5, 0, 1, floor, true);
    out << "      ]\n    },\n    {\n      \"name\": \"Crowd\",\n      \"children\": [\n";
    const int count = columns * rows;
    for (int i = 0; i < count; ++i) {
        // Fills row by row: with 20 columns, i = 20 is column 0 of row 1.
        const int column = i % columns, row = i / columns;
        // Dividing by 2.0 keeps the half step of even counts: 20 columns 2 m apart run from x =
        // -19 to 19.
        const double x = (column - (columns - 1) / 2.0) * spacing;
        const double z = (row - (rows - 1) / 2.0) * spacing;
        char id[16];
        // Numbers start at 001; from 1000 on they simply grow wider, so names stay unique.
        std::snprintf(id, sizeof id, "%03d", i + 1);
        out << "        {\"template\": \"templates/units/Human\", \"name\": \"Human" << id << "\", \"transform\": {\"position\": "
            << Vec(x, 0, z) << ", \"rotation\": [0, 180, 0]}}" << (i + 1 < count ? ",\n" : "\n");
    }
    out << "      ]\n    }\n  ]\n}\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: make_crowd_level <output.json> <columns> <rows> <spacing m> <floor m>, e.g.\n"
                     "  make_crowd_level resources/levels/fixtures/Crowd200.json 20 10 2 60\n");
        return 2;
    }
    const std::string path = argv[1];
    const int columns = std::atoi(argv[2]), rows = std::atoi(argv[3]);
    const double spacing = std::atof(argv[4]), floor = std::atof(argv[5]);
    // N humans span N - 1 gaps: 20 at 2 m need 38 m, which must be less than the floor's side.
    // Arguments that don't start with a number read as 0 and are refused here too.
    if (columns < 1 || rows < 1 || spacing <= 0 || floor <= 0 || (columns - 1) * spacing >= floor || (rows - 1) * spacing >= floor) {
        std::fprintf(stderr, "make_crowd_level: the grid must have at least one human and fit inside the floor\n");
        return 2;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.rfind('.'));
    // Opening truncates the file, so it comes after the argument checks: a refused call leaves an
    // existing level untouched.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Level(name, columns, rows, spacing, floor);
    // A failed open leaves the stream in a failed state through the write, so this test catches it
    // as well.
    if (!out) {
        std::fprintf(stderr, "make_crowd_level: can not write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
