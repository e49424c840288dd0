// corvantide-launcher: the program a take-away executable is made of. It starts the
// Projector it carries on itself; see players/launcher/VQLauncher.h.
#include <cstdio>

#include "players/launcher/VQLauncher.h"

int main(int argc, char** argv) {
    const VQLauncher::Status status = VQLauncher::Run(argc, argv);
    std::fprintf(stderr, "corvantide-launcher: %s\n", VQLauncher::Describe(status));
    return 10 + int(status);
}
