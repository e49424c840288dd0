/*
 * Turns the argument list into start-up choices, and registers the executable as a desktop
 * program, giving the result as an exit status.
 */
#include "studio/shell/app/VQStudioCommandLine.h"

#include <cstdio>

#include "platform/desktop/VQDesktopIntegration.h"

VQStudioCommandLine VQParseStudioCommandLine(const std::vector<std::string>& args) {
    VQStudioCommandLine line;
    for (const std::string& arg : args) {
        // Switches are matched before the document, so "/register" is not taken for a path; a lone
        // "-" is too short for a switch and can become the document.
        if (arg == "--no-splash") line.showSplash = false;
        else if (arg == "--register" || arg == "-register" || arg == "/register") line.registerOnly = true;
        else if (arg.size() > 1 && arg[0] == '-') line.unknown.push_back(arg);
        else if (line.document.empty()) line.document = arg;
    }
    return line;
}

int VQRegisterStudio(const std::string& executablePath) {
    const VQDesktopProgram entry = VQStudioDesktopProgram(executablePath);
    VQFileException error;
    if (!VQRegisterDesktopProgram(entry, std::string(), &error)) {
        fprintf(stderr, "the desktop entry could not be written\n");
        return 1;
    }
    VQRefreshDesktopDatabases();
    printf("registered %s\n", entry.id.c_str());
    return 0;
}
