// The differential test of compiler and engine: every corpus movie that comes with its
// ActionScript source is compiled from that source, and the compiled movie, played on
// the stand-in player, must print the same trace as the corpus's own movie played on
// the same player. Movies that differ are listed with the reason; the list fails when
// it drifts either way.
//
// The main source is test.as (or the one frame script of the folder); a folder of
// classes whose class has a static main(root) is compiled from the script
// "Class.main(this);", as its own compiler's start-up call does. Classes are found in
// the movie's folder. The version is the corpus movie's.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "tests/corpus_compile_known_failures.h"

namespace fs = std::filesystem;

namespace {
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The lines of a text with their leading blanks dropped.
std::vector<std::string> TrimmedLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        size_t first = line.find_first_not_of(" \t\r");
        lines.push_back(first == std::string::npos ? std::string() : line.substr(first));
        start = end + 1;
    }
    return lines;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// num_frames = N (or num_ticks = N) at the start of a line; 1 when neither is there.
int FramesOf(const std::string& toml) {
    for (const std::string& line : TrimmedLines(toml)) {
        if (!StartsWith(line, "num_frames") && !StartsWith(line, "num_ticks")) continue;
        size_t equals = line.find('=');
        if (equals != std::string::npos) return std::atoi(line.c_str() + equals + 1);
    }
    return 1;
}

// The class or interface a file declares on a line of its own (after "dynamic" or
// "intrinsic"); empty for a script.
std::string DeclaredClass(const std::string& text) {
    for (std::string line : TrimmedLines(text)) {
        if (StartsWith(line, "\xEF\xBB\xBF")) line = line.substr(3);
        for (const char* modifier : {"dynamic ", "intrinsic "})
            if (StartsWith(line, modifier)) line = line.substr(std::string(modifier).size());
        for (const char* keyword : {"class ", "interface "}) {
            if (!StartsWith(line, keyword)) continue;
            std::string rest = line.substr(std::string(keyword).size());
            size_t end = rest.find_first_of(" \t{");
            return rest.substr(0, end);
        }
    }
    return {};
}

// The trace of a movie played for its frames, and the engine's reports (a script stopped
// by a limit ends where the clock says, so two runs of it need not agree).
std::string Played(const std::vector<uint8_t>& movie, int frames, std::vector<std::string>* reports = nullptr) {
    VQTestPlayer player;
    if (!player.LoadMovie(movie.data(), movie.size())) return "<unreadable>";
    player.PlayFrames(frames);
    std::string text = player.GetTraces().Text();
    std::replace(text.begin(), text.end(), '\r', '\n');
    if (reports) *reports = player.GetTraces().reports;
    return text;
}

// The main script of a folder: its text and the name errors are reported under; false
// when the folder has none. A class with main() in a file not named after it (its
// compiler took files by name) is copied under its class name into `classes`, which
// then joins the class path.
bool FindMainScript(const fs::path& folder, const fs::path& classes, std::string& name, std::string& text) {
    std::vector<fs::path> scripts;
    std::vector<std::string> mains;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".as") continue;
        std::string source = ReadText(entry.path());
        std::string declared = DeclaredClass(source);
        if (declared.empty()) {
            scripts.push_back(entry.path());
            continue;
        }
        if (source.find("static function main") == std::string::npos) continue;
        mains.push_back(declared);
        if (entry.path().stem() != declared) {
            fs::create_directories(classes);
            std::ofstream(classes / (declared + ".as"), std::ios::binary) << source;
        }
    }
    std::sort(scripts.begin(), scripts.end());
    auto named = std::find_if(scripts.begin(), scripts.end(), [](const fs::path& p) { return p.filename() == "test.as"; });
    if (named != scripts.end()) scripts = {fs::path(*named)};
    if (scripts.size() == 1) {
        name = scripts[0].string();
        text = ReadText(scripts[0]);
        return true;
    }
    if (scripts.empty() && mains.size() == 1) {
        name = (folder / "main.as").string();
        text = mains[0] + ".main(this);\n";
        return true;
    }
    return false;
}

struct Outcome {
    bool same = false;
    std::string detail;
};

Outcome CompileAndCompare(const fs::path& folder) {
    Outcome outcome;
    std::string name, text;
    fs::path classes = fs::temp_directory_path() / ("as2c_corpus_" + std::to_string(::getpid()));
    fs::remove_all(classes);
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{classes};
    if (!FindMainScript(folder, classes, name, text)) {
        outcome.detail = "no single main script";
        return outcome;
    }
    std::string reference = ReadText(folder / "test.swf");
    std::vector<uint8_t> referenceMovie(reference.begin(), reference.end());
    VQAs2MovieSettings settings;
    settings.version = referenceMovie.size() > 3 ? referenceMovie[3] : 8;
    // The stage and frame rate of the corpus movie (its header only: no dictionary).
    VQRenderSWFFilter reader;
    if (reader.LoadMemory(referenceMovie.data(), uint32_t(referenceMovie.size()), -1, nullptr, nullptr, nullptr,
                          false)) {
        settings.width = std::max(1, (reader.GetFrameRect().right - reader.GetFrameRect().left) / 20);
        settings.height = std::max(1, (reader.GetFrameRect().bottom - reader.GetFrameRect().top) / 20);
        if (reader.GetFrameRate() > 0) settings.frameRate = reader.GetFrameRate() / 256.0;
    }
    settings.version = std::clamp(settings.version, VQAs2Compiler::kMinVersion, VQAs2Compiler::kMaxVersion);
    std::vector<uint8_t> compiled;
    {
        VQAs2Compiler compiler(settings.version, {classes.string(), folder.string()});
        try {
            std::vector<uint8_t> frame = compiler.CompileScriptText(name, text);
            compiled = VQAs2BuildMovie(settings, compiler.CompileClasses(), frame);
        } catch (const VQAs2Error& error) {
            outcome.detail = "compile error: " + compiler.Describe(error);
            return outcome;
        }
    }
    int frames = FramesOf(ReadText(folder / "test.toml"));
    std::vector<std::string> ourReports, theirReports;
    std::string ours = Played(compiled, frames, &ourReports);
    std::string theirs = Played(referenceMovie, frames, &theirReports);
    for (const std::string& r : ourReports) outcome.detail += "[ours: " + r + "] ";
    for (const std::string& r : theirReports) outcome.detail += "[theirs: " + r + "] ";
    // A run the clock stopped ends at a place that varies with the machine's load: such
    // traces are compared up to the end of the shorter one.
    auto stoppedByClock = [](const std::vector<std::string>& reports) {
        return std::any_of(reports.begin(), reports.end(),
                           [](const std::string& r) { return r.find(" ms and was stopped") != std::string::npos; });
    };
    if (stoppedByClock(ourReports) || stoppedByClock(theirReports)) {
        size_t common = std::min(ours.rfind('\n', std::min(ours.size(), theirs.size())),
                                 theirs.rfind('\n', std::min(ours.size(), theirs.size())));
        if (common != std::string::npos) {
            ours.resize(common);
            theirs.resize(common);
        }
    }
    outcome.same = ours == theirs;
    if (!outcome.same) {
        size_t at = 0;
        while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at]) ++at;
        size_t line = size_t(std::count(ours.begin(), ours.begin() + int64_t(at), '\n')) + 1;
        outcome.detail = "traces differ from line " + std::to_string(line) + " " + outcome.detail;
    }
    return outcome;
}
}  // namespace

// The folders are played in parts (every eighth folder from the part's number on), each
// a test of its own, so that ctest runs the parts side by side.
constexpr int kCorpusParts = 8;

class As2cCorpus : public ::testing::TestWithParam<int> {};

TEST_P(As2cCorpus, CompiledSourcesTraceAsTheCorpusMovies) {
    fs::path root = fs::path(VQ_CORPUS_DIR);
    if (!fs::is_directory(root)) GTEST_SKIP() << "no corpus at " << root;
    std::vector<fs::path> folders;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".as") continue;
        fs::path folder = entry.path().parent_path();
        if (fs::exists(folder / "test.swf") && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    std::sort(folders.begin(), folders.end());
    std::vector<fs::path> part;
    for (size_t i = size_t(GetParam()); i < folders.size(); i += kCorpusParts) part.push_back(folders[i]);

    VQActionEngine& engine = VQActionEngine::Get();
    auto savedLimit = engine.GetTimeLimit();
    engine.SetTimeLimit(std::chrono::milliseconds(1500));
    const std::map<std::string, std::string>& known = VQAs2CorpusKnownDifferences();
    bool verbose = std::getenv("VQ_AS2C_CORPUS_VERBOSE") != nullptr;
    int same = 0;
    std::vector<std::string> unlisted, nowSame;
    for (const fs::path& folder : part) {
        std::string name = fs::relative(folder, root).generic_string();
        Outcome outcome = CompileAndCompare(folder);
        bool listed = known.count(name) != 0;
        if (outcome.same) ++same;
        if (verbose && (!outcome.same || !outcome.detail.empty()))
            std::printf("%s\t%s\n", name.c_str(), outcome.detail.c_str());
        if (!outcome.same && !listed) unlisted.push_back(name + ": " + outcome.detail);
        if (outcome.same && listed) nowSame.push_back(name);
    }
    engine.SetTimeLimit(savedLimit);
    std::printf("[ corpus   ] %d of %zu compiled sources of part %d trace as their corpus movies (%zu in all parts)\n",
                same, part.size(), GetParam(), folders.size());
    for (const std::string& line : unlisted) ADD_FAILURE() << line << " (not listed)";
    for (const std::string& name : nowSame) ADD_FAILURE() << name << ": same now; take it off the list";
}

INSTANTIATE_TEST_SUITE_P(Folders, As2cCorpus, ::testing::Range(0, kCorpusParts),
                         [](const ::testing::TestParamInfo<int>& info) { return "Part" + std::to_string(info.param); });
