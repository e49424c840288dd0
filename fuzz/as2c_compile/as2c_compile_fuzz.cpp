// The first byte picks the SWF version (5 to 8); the rest is a source. A source that is
// a class is written as Fz.as into an empty class path folder and compiled through a
// script that uses it; anything else is compiled as a frame script. Compile errors are
// expected; crashes, hangs and memory faults are not.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"

namespace {
const std::filesystem::path& ClassFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("fuzz_as2c_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void Compile(int version, const std::string& script) {
    VQAs2Compiler compiler(version, {ClassFolder().string()});
    try {
        std::vector<uint8_t> frame = compiler.CompileScriptText("main.as", script);
        VQAs2MovieSettings settings;
        settings.version = version;
        VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
    } catch (const VQAs2Error& error) {
        compiler.Describe(error);
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 64 * 1024) return 0;
    int version = 5 + data[0] % 4;
    std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
    bool isClass = source.find("class") != std::string::npos || source.find("interface") != std::string::npos;
    std::filesystem::path classFile = ClassFolder() / "Fz.as";
    std::filesystem::remove(classFile);
    Compile(version, source);
    if (isClass) {
        std::ofstream(classFile, std::ios::binary | std::ios::trunc) << source;
        Compile(version, "var f:Fz = new Fz(); Fz.run(f); f.m(1);");
    }
    return 0;
}
