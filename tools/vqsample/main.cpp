// vqsample: writes the sample presentation (the sample theme with two pictures and a chime,
// and a show of three acts) as a viewer file, and on request as a projector executable
// made of a given Projector program.
//
//   vqsample --theme THEME.swf [--out SAMPLE.vqcv] [--projector PROGRAM --projector-out OUT]
//            [--theme-out SAMPLE.vqct] [--swf-out FOLDER]
//
// --theme-out also writes the sample theme as a published theme file, with the sample
// presentation as the theme's sample. --swf-out writes the sample as a SWF movie with its
// HTML page (sample.swf and sample.html) into the folder, through the Studio's SWF writer.
// At least one of the two outputs is asked for.
// Exit status: 0, 1 when the sample cannot be made or written, 2 for a usage error.

#include <cstdio>
#include <cstring>
#include <string>

#include "VQSamplePresentation.h"
#include "presentation/document/VQPresentation.h"
#include "studio/document/theme/VQThemeFile.h"

namespace {

int SampleUsage(const char* message) {
    if (message) std::fprintf(stderr, "vqsample: %s\n", message);
    std::fprintf(stderr,
                 "usage: vqsample --theme THEME.swf [--out SAMPLE.vqcv] [--projector PROGRAM --projector-out OUT]\n"
                 "                [--theme-out SAMPLE.vqct] [--swf-out FOLDER]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string theme, out, projector, projectorOut, themeOut, swfOut;
    for (int i = 1; i < argc; ++i) {
        std::string* target = nullptr;
        if (!std::strcmp(argv[i], "--theme")) target = &theme;
        else if (!std::strcmp(argv[i], "--out")) target = &out;
        else if (!std::strcmp(argv[i], "--projector")) target = &projector;
        else if (!std::strcmp(argv[i], "--projector-out")) target = &projectorOut;
        else if (!std::strcmp(argv[i], "--theme-out")) target = &themeOut;
        else if (!std::strcmp(argv[i], "--swf-out")) target = &swfOut;
        else return SampleUsage((std::string("unknown argument ") + argv[i]).c_str());
        if (i + 1 >= argc) return SampleUsage((std::string(argv[i]) + " needs a value").c_str());
        *target = argv[++i];
    }
    if (theme.empty()) return SampleUsage("--theme is needed");
    if (out.empty() && projector.empty() && themeOut.empty() && swfOut.empty())
        return SampleUsage("--out, --projector, --theme-out or --swf-out is needed");
    if (projector.empty() != projectorOut.empty())
        return SampleUsage("--projector and --projector-out go together");
    std::string error;
    if (!themeOut.empty()) {
        VQPresentation* sample = VQSample::BuildPresentation();
        const bool written = VQWriteSampleThemeFile(theme, themeOut, VQSample::AddMedia, sample, error);
        sample->Release();
        if (!written) {
            std::fprintf(stderr, "vqsample: %s\n", error.c_str());
            return 1;
        }
    }
    if (!swfOut.empty() && !VQSample::WriteSampleSwf(theme, swfOut, error)) {
        std::fprintf(stderr, "vqsample: %s\n", error.c_str());
        return 1;
    }
    if (out.empty() && projector.empty()) return 0;
    if (!VQSample::WriteSample(theme, out, projector, projectorOut, error)) {
        std::fprintf(stderr, "vqsample: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
