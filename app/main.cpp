// orvekin: the desktop game and the headless runner (see --help).
#include <string>
#include <vector>

#include "app/Session.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return Orvekin::Runner::Main(args);
}
