// swfbuild -o OUT.swf DESCRIPTION: builds the movie a description gives (see
// VQMovieBuilder.h for the statements). Exit status: 0 when the movie was written, 1 for
// a fault of the description or of a script (printed with its place) or a file that cannot
// be read or written, 2 for a usage error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "VQMovieBuilder.h"

int main(int argc, char** argv) {
    std::string output, input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) output = argv[++i];
        else if (!arg.empty() && arg[0] != '-' && input.empty()) input = arg;
        else {
            std::fprintf(stderr, "usage: swfbuild -o OUT.swf DESCRIPTION\n");
            return 2;
        }
    }
    if (output.empty() || input.empty()) {
        std::fprintf(stderr, "usage: swfbuild -o OUT.swf DESCRIPTION\n");
        return 2;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "swfbuild: cannot read %s\n", input.c_str());
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> movie;
    try {
        VQMovieBuilder builder(std::filesystem::path(input).parent_path().string());
        movie = builder.Build(text);
    } catch (const VQMovieError& error) {
        if (error.Line() > 0) std::fprintf(stderr, "%s:%d: %s\n", input.c_str(), error.Line(), error.what());
        else std::fprintf(stderr, "%s: %s\n", input.c_str(), error.what());
        return 1;
    }
    std::string temporary = output + ".tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "swfbuild: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
