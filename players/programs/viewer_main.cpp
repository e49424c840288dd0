// corvantide-viewer [FILE.vqcv] [--register]: plays a published presentation.
#include "players/window/VQPlayerShell.h"

int main(int argc, char** argv) { return VQPlayerShell::Run(VQPlayerProgram::viewer, argc, argv); }
