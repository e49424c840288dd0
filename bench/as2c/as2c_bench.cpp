// Compile time of as2c, from source text to the movie's bytes:
//   BM_CompileLargestCorpusSource  the largest frame script of the corpus
//   BM_CompileGeneratedClass       a generated class file of 5,000 lines (fields, methods
//                                  with locals, loops, switches and calls between them)

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"

namespace fs = std::filesystem;

namespace {
// Returns the bytes unchanged, line ends included; a file that can't be opened gives an empty
// string.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes a new compiler for each call, so no compiler object is carried from one iteration to the
// next. The frame script is compiled first, then the classes on the same compiler, and both go
// into the movie whose size is returned.
size_t CompileMovie(int version, const std::string& folder, const std::string& script) {
    VQAs2Compiler compiler(version, {folder});
    std::vector<uint8_t> frame = compiler.CompileScriptText(folder + "/main.as", script);
    VQAs2MovieSettings settings;
    settings.version = version;
    return VQAs2BuildMovie(settings, compiler.CompileClasses(), frame).size();
}

// The largest frame script (not a class) of the corpus.
fs::path LargestCorpusScript() {
    fs::path best;
    uintmax_t bestSize = 0;
    fs::path root(VQ_CORPUS_DIR);
    // A missing corpus gives the same empty path as a corpus without a fitting script, and the
    // caller skips on either.
    if (!fs::is_directory(root)) return best;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename() != "test.as") continue;
        std::string text = ReadText(entry.path());
        // A plain text search: "class " in a comment or a string rules a script out too.
        if (text.find("class ") != std::string::npos) continue;
        // Of two equally large scripts the first one met stays, and an empty one is not chosen
        // since bestSize starts at 0.
        if (entry.file_size() > bestSize) {
            bestSize = entry.file_size();
            best = entry.path();
        }
    }
    return best;
}

void BM_CompileLargestCorpusSource(benchmark::State& state) {
    fs::path path = LargestCorpusScript();
    if (path.empty()) {
        state.SkipWithError("no corpus");
        return;
    }
    // Read once before the loop, so reading the script is not timed.
    std::string text = ReadText(path);
    size_t bytes = 0;
    for (auto _ : state) bytes = CompileMovie(5, path.parent_path().string(), text);
    state.SetLabel(fs::relative(path, VQ_CORPUS_DIR).string() + ", " + std::to_string(text.size()) + " bytes -> " +
                   std::to_string(bytes) + " bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileLargestCorpusSource)->Unit(benchmark::kMillisecond);

// A class of about 5,000 lines.
std::string GeneratedClass() {
    std::string text = "class Big {\n";
    int lines = 1;
    // Each pass adds 8 lines to the opening one, so the loop stops after 624 passes at 4,993; the
    // closing brace makes 4,994.
    for (int i = 0; lines < 4990; ++i) {
        std::string n = std::to_string(i);
        text += "  var field" + n + ":Number = " + n + ";\n";
        text += "  function method" + n + "(a:Number, b:String):String {\n";
        text += "    var total:Number = a + field" + n + ";\n";
        text += "    for (var k:Number = 0; k < 3; k++) {\n";
        text += "      switch (k) { case 0: total += k; break; case 1: total -= 1; break; default: total *= 2; }\n";
        text += "    }\n";
        // Each method calls the one before it, method5 calling method4, and method0 calls itself;
        // the calls are compiled here, not run.
        text += "    if (b == 'x') { return b + total; } else { return method" + std::to_string(i > 0 ? i - 1 : 0) +
                "(total, 'y'); }\n";
        text += "  }\n";
        lines += 8;
    }
    text += "}\n";
    return text;
}

void BM_CompileGeneratedClass(benchmark::State& state) {
    fs::path folder = fs::temp_directory_path() / ("bench_as2c_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::string text = GeneratedClass();
    // The temporary stream is closed at the end of this statement, so the whole class is on disk
    // before the first compile.
    std::ofstream(folder / "Big.as", std::ios::binary) << text;
    size_t bytes = 0;
    // The script itself is one line; the work lies in class Big, found through the folder passed
    // along.
    for (auto _ : state) bytes = CompileMovie(8, folder.string(), "var b:Big = new Big(); trace(b.method0(1, 'x'));");
    int lines = 0;
    for (char c : text) lines += c == '\n';
    state.SetLabel(std::to_string(lines) + " lines -> " + std::to_string(bytes) + " bytes");
    // Counts the class text alone, without the one-line script.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    fs::remove_all(folder);
}
BENCHMARK(BM_CompileGeneratedClass)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
