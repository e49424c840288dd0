/*
 * Gives the take-away tests a small fixed record, scratch folders, whole-file access and a way to
 * run a program and capture its output. Two records made here differ only in their id and the
 * first byte of their chain body, both taken from the seed. A ScratchFolder owns its directory, so
 * it must outlive the use of paths built from it.
 */
#include "takeaway_test_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace takeaway_test {

VQTakeAwayRecord MakeSmallRecord(uint8_t seed) {
    VQTakeAwayRecord record;
    uint8_t bytes[24];
    // The cast wraps past 255: seed 250 gives 250 to 255, then 0 to 17.
    for (int i = 0; i < 24; ++i) bytes[i] = uint8_t(seed + i);
    record.presentationId.SetBytes(bytes, 24);
    record.flags = VQTakeAwayRecord::kFlagHistory;
    record.movieBounds = VQRect(0, 0, 24000, 18000);
    record.backgroundColor = 0x336699FF;
    // Frame rates are 8.8 fixed point: 30 << 8 is 7680, or 30 frames a second.
    record.frameRate = 30 << 8;
    auto* dictionary = new VQRenderDictionary;
    auto* sprite = new VQRenderSpriteDef(5, 2, dictionary);
    sprite->SetRefCounted();
    sprite->SetFrameRate(12 << 8);
    dictionary->SetDefinition(5, sprite);
    record.SetDictionary(dictionary);
    record.playbackChain = {VQTakeAwayRecord::kPlaybackPointClassId, {seed, 0xBB, 0xCC}};
    return record;
}

Bytes ReadFileBytes(const std::string& path) {
    // A file that cannot be opened gives no bytes, just as an empty one does.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const Bytes& bytes, unsigned mode) {
    {
        // The inner block closes the stream, flushing it, before the mode changes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::permissions(path, std::filesystem::perms(mode));
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a program with TMPDIR set, without a shell, and collects its standard output.
RunResult RunWithTemporaryFolder(const std::vector<std::string>& arguments, const std::string& temporaryFolder,
                                 const std::vector<std::string>& environment) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::setenv("TMPDIR", temporaryFolder.c_str(), 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // Set after the display names are cleared, so an entry can bring one back. Only the first
        // '=' splits: "A=b=c" sets A to "b=c", and an entry without one is skipped.
        for (const std::string& entry : environment) {
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                ::setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    RunResult result;
    char buffer[4096];
    // Reading ends once every write end is closed, which is why the parent closes its own first.
    // Waiting before reading could hang on a child blocked by a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "takeaway_test_XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(path.empty());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

}  // namespace takeaway_test
