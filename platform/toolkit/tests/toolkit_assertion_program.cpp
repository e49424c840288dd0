// toolkit_assertion_program run|library: starts the toolkit as a program does
// (VQToolkitRun, a window shown) or as the plug-in's editor does (VQToolkitStartInLibrary),
// then fails a toolkit assertion on the loop's thread and writes "went on" when the call
// came back. The run ends with status 1 (its start answers false), the library with 0.
// The players' window tests run it.
#include <wx/debug.h>

#include <cstdio>
#include <cstring>

#include "platform/toolkit/VQToolkit.h"

namespace {

void FailAndGoOn() {
    wxFAIL_MSG("failed on purpose");
    std::printf("went on\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "run") == 0) {
        return VQToolkitRun(1, argv, "toolkit-assertion-program",
                            [] {
                                FailAndGoOn();
                                return false;
                            },
                            {});
    }
    if (argc == 2 && std::strcmp(argv[1], "library") == 0) {
        if (!VQToolkitStartInLibrary("toolkit-assertion-program")) return 2;
        FailAndGoOn();
        return 0;
    }
    std::fprintf(stderr, "usage: toolkit_assertion_program run|library\n");
    return 2;
}
