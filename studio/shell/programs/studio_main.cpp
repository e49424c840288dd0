// The Studio.
#include "studio/shell/window/VQStudioApplication.h"

int main(int argc, char** argv) { return VQStudioApplication::Run(argc, argv); }
