/*
 * Produces media files for tests by running command-line tools through the shell, and derives
 * shortened or altered copies of them. The files go through PathOf, and the object's own temporary
 * folder is deleted with it. The makers that run a tool return the path on success and an empty
 * string on failure.
 */
#include "media/tests/MediaSources.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <vector>

MediaSources::MediaSources() {
    char pattern[] = "/tmp/vq_media_XXXXXX";
    // mkdtemp writes the final name into pattern itself, so it has to be a writable array.
    const char* made = mkdtemp(pattern);
    m_folder = made ? made : "/tmp";
}

MediaSources::~MediaSources() {
    // The prefix test keeps the fallback folder /tmp from being deleted when mkdtemp failed.
    if (m_folder.rfind("/tmp/vq_media_", 0) == 0) Run("rm -rf '" + m_folder + "'");
}

int MediaSources::Run(const std::string& command, std::string* error) {
    // With error given, stderr joins the captured output; otherwise it is discarded.
    std::string line = command + (error ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return -1;
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    int status = pclose(pipe);
    if (error) *error = output;
    // A command that was ended by a signal has no exit code and gives -1, as does a failed popen.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MediaSources::HaveCommand(const char* name) {
    return Run(std::string("command -v ") + name + " >/dev/null") == 0;
}

std::string MediaSources::FFmpeg(const std::string& name, const std::string& arguments) const {
    std::string path = PathOf(name);
    return Run("ffmpeg -nostdin -v error -y " + arguments + " '" + path + "'") == 0 ? path : std::string();
}

std::string MediaSources::Speech(const std::string& name, const std::string& text) const {
    std::string path = PathOf(name);
    return Run("espeak-ng -w '" + path + "' '" + text + "'") == 0 ? path : std::string();
}

namespace {
std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

std::string MediaSources::Truncated(const std::string& source, const std::string& name) const {
    std::vector<char> bytes = ReadAll(source);
    std::string path = PathOf(name);
    // Keeps the first half, rounded down: 1001 bytes become 500. The temporary stream closes at
    // the end of the statement, so the file is written out before its path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size() / 2));
    return path;
}

std::string MediaSources::Damaged(const std::string& source, const std::string& name, size_t offset,
                                  const std::string& replacement) const {
    std::vector<char> bytes = ReadAll(source);
    // The length never changes: 4 replacement bytes at offset 8 of a 10-byte file alter only the
    // last 2.
    for (size_t i = 0; i < replacement.size() && offset + i < bytes.size(); ++i) bytes[offset + i] = replacement[i];
    std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}
