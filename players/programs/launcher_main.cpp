// corvantide-launcher: the program a take-away executable is made of. It starts the
// Projector it carries on itself; see players/launcher/VQLauncher.h. When it cannot, it
// says why on standard error and in a dialog on the user's display.
#include <cstdio>
#include <string>

#include "players/launcher/VQLauncher.h"
#include "players/launcher/VQLauncherMessage.h"

int main(int argc, char** argv) {
    const VQLauncher::Status status = VQLauncher::Run(argc, argv);
    const char* reason = VQLauncher::Describe(status);
    std::fprintf(stderr, "corvantide-launcher: %s\n", reason);
    VQLauncherMessage::Show("Corvantide Take-Away", std::string("The take-away cannot start: ") + reason + ".");
    return 10 + int(status);
}
