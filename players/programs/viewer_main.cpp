// corvantide-viewer [FILE.vqcv] [--register]: plays a published presentation.
#include "players/app/VQPlayerShell.h"

int main(int argc, char** argv) { return VQPlayerShell::Run(VQPlayerProgram::viewer, argc, argv); }
