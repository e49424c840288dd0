#pragma once
// VQWaveWriter: PCM sound into a WAV file as it comes, so that a long recording never
// sits in memory whole. The header is written first with sizes of 0 and completed by
// Close. A file would pass the format's 4 GB limit: what is beyond it is dropped and
// Close reports it.

#include <cstdint>
#include <cstdio>
#include <string>

class VQWaveWriter {
public:
    VQWaveWriter() = default;
    ~VQWaveWriter();
    VQWaveWriter(const VQWaveWriter&) = delete;
    VQWaveWriter& operator=(const VQWaveWriter&) = delete;

    // Creates the file for samples of a sound format byte (rate, size, channels; 16-bit
    // samples signed, 8-bit unsigned); false with a message.
    bool Open(const std::string& path, uint8_t format, std::string& error);
    void Append(const uint8_t* bytes, size_t size);
    // Completes the header and closes; false with a message when anything failed.
    bool Close(std::string& error);
    uint64_t GetDataBytes() const { return m_dataBytes; }

private:
    std::FILE* m_file = nullptr;
    std::string m_path;
    uint64_t m_dataBytes = 0;
    bool m_failed = false;
    bool m_cut = false;
};
