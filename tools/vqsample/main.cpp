// vqsample: writes the sample presentation (the sample theme with two pictures and a chime,
// and a show of three acts) as a viewer file, and on request as a projector executable
// made of a given Projector program.
//
//   vqsample --theme THEME.swf [--out SAMPLE.vqcv] [--projector PROGRAM --projector-out OUT]
//
// At least one of the two outputs is asked for.
// Exit status: 0, 1 when the sample cannot be made or written, 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <string>

#include "VQSamplePresentation.h"

namespace {

int SampleUsage(const char* message) {
    if (message) std::fprintf(stderr, "vqsample: %s\n", message);
    std::fprintf(stderr,
                 "usage: vqsample --theme THEME.swf [--out SAMPLE.vqcv] [--projector PROGRAM --projector-out OUT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string theme, out, projector, projectorOut;
    for (int i = 1; i < argc; ++i) {
        std::string* target = nullptr;
        if (!std::strcmp(argv[i], "--theme")) target = &theme;
        else if (!std::strcmp(argv[i], "--out")) target = &out;
        else if (!std::strcmp(argv[i], "--projector")) target = &projector;
        else if (!std::strcmp(argv[i], "--projector-out")) target = &projectorOut;
        else return SampleUsage((std::string("unknown argument ") + argv[i]).c_str());
        if (i + 1 >= argc) return SampleUsage((std::string(argv[i]) + " needs a value").c_str());
        *target = argv[++i];
    }
    if (theme.empty()) return SampleUsage("--theme is needed");
    if (out.empty() && projector.empty()) return SampleUsage("--out or --projector is needed");
    if (projector.empty() != projectorOut.empty())
        return SampleUsage("--projector and --projector-out go together");
    std::string error;
    if (!VQSample::WriteSample(theme, out, projector, projectorOut, error)) {
        std::fprintf(stderr, "vqsample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
