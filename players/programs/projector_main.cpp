// corvantide-projector [FILE] [execute:stub] [--register]: plays the presentation it
// carries (a projector executable made by publishing), or a viewer file.
#include "players/window/VQPlayerShell.h"

int main(int argc, char** argv) { return VQPlayerShell::Run(VQPlayerProgram::projector, argc, argv); }
