// as2c [--version N] [--classpath DIR]... [--size WxH] [--rate R] -o OUT.swf MAIN.as
// Compiles an ActionScript 1 or 2 frame script into a movie of SWF version N (8 unless
// given) whose first frame runs it; the classes it uses are found in the folder of
// MAIN.as, then in each --classpath folder in order. Exit status: 0 when the movie was
// written, 1 for a compile error (printed as file:line:column: message) or a file that
// cannot be read or written, 2 for a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: as2c [--version N] [--classpath DIR]... [--size WxH] [--rate R] -o OUT.swf MAIN.as\n");
    return 2;
}

bool ParseInt(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (!end || *end || n < low || n > high) return false;
    out = int(n);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    VQAs2MovieSettings settings;
    std::vector<std::string> classPath;
    std::string output, mainFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--version" && hasValue) {
            if (!ParseInt(argv[++i], VQAs2Compiler::kMinVersion, VQAs2Compiler::kMaxVersion, settings.version))
                return Usage();
        } else if (arg == "--classpath" && hasValue) {
            classPath.push_back(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            std::string size = argv[++i];
            size_t x = size.find('x');
            if (x == std::string::npos || !ParseInt(size.substr(0, x).c_str(), 1, 8191, settings.width) ||
                !ParseInt(size.substr(x + 1).c_str(), 1, 8191, settings.height))
                return Usage();
        } else if (arg == "--rate" && hasValue) {
            char* end = nullptr;
            settings.frameRate = std::strtod(argv[++i], &end);
            if (!end || *end || !(settings.frameRate > 0 && settings.frameRate < 256)) return Usage();
        } else if (arg == "-o" && hasValue) {
            output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else if (mainFile.empty()) {
            mainFile = arg;
        } else {
            return Usage();
        }
    }
    if (output.empty() || mainFile.empty()) return Usage();

    std::string folder = std::filesystem::path(mainFile).parent_path().string();
    classPath.insert(classPath.begin(), folder.empty() ? "." : folder);
    VQAs2Compiler compiler(settings.version, classPath);
    std::vector<uint8_t> movie;
    try {
        std::vector<uint8_t> frame = compiler.CompileScriptFile(mainFile);
        movie = VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
    } catch (const VQAs2Error& error) {
        std::fprintf(stderr, "%s\n", compiler.Describe(error).c_str());
        return 1;
    }
    std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            std::fprintf(stderr, "as2c: cannot write %s\n", output.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "as2c: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
