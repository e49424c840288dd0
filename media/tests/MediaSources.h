#pragma once
// Source files for the import tests, made at test time with Debian's ffmpeg (its lavfi
// test sources) and espeak-ng in a temporary folder, small so that the suite stays fast.
// A test that needs a missing command skips.

#include <string>

class MediaSources {
public:
    MediaSources();
    ~MediaSources();
    MediaSources(const MediaSources&) = delete;
    MediaSources& operator=(const MediaSources&) = delete;

    static bool HaveCommand(const char* name);
    const std::string& Folder() const { return m_folder; }
    std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }

    // Runs ffmpeg with the arguments and the output file name; the path, or empty when
    // ffmpeg failed.
    std::string FFmpeg(const std::string& name, const std::string& arguments) const;
    // Speech from espeak-ng as a WAV file; empty when it failed.
    std::string Speech(const std::string& name, const std::string& text) const;
    // A copy of a file with its second half cut off, or with bytes overwritten.
    std::string Truncated(const std::string& source, const std::string& name) const;
    std::string Damaged(const std::string& source, const std::string& name, size_t offset,
                        const std::string& bytes) const;
    // Runs a command line; its exit status, with its standard error in error.
    static int Run(const std::string& command, std::string* error = nullptr);

private:
    std::string m_folder;
};

#define VQ_REQUIRE_COMMAND(name) \
    if (!MediaSources::HaveCommand(name)) GTEST_SKIP() << name " is not installed"
