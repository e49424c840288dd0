/*
 * Streams PCM samples to disk behind a 44-byte WAV header whose two size fields can be known only
 * at the end. Open writes the header, Append adds data and counts it, and Close seeks back to fill
 * in the sizes. Write errors and cuts are remembered in flags, so Append returns nothing and Close
 * gives the verdict.
 */
#include "media/sound/VQWaveWriter.h"

#include <cerrno>
#include <cstring>

#include "media/codecs/VQSoundFormat.h"

namespace {
// The data a RIFF file can hold after its 36 header bytes of sizes and format.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Writes the low byte first whatever the host's byte order: 0x1234 is stored as 34, 12.
void PutU16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void PutU32(uint8_t* at, uint32_t value) {
    PutU16(at, value & 0xFFFF);
    PutU16(at + 2, value >> 16);
}
}  // namespace

VQWaveWriter::~VQWaveWriter() {
    // A message from this Close is lost, so a caller who needs the outcome must call Close first;
    // a second Close does nothing.
    std::string ignored;
    Close(ignored);
}

bool VQWaveWriter::Open(const std::string& path, uint8_t format, std::string& error) {
    Close(error);
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        error = path + ": cannot write the sound: " + std::strerror(errno);
        return false;
    }
    m_path = path;
    m_dataBytes = 0;
    m_failed = m_cut = false;
    const uint32_t channels = uint32_t(VQSoundFormat::Channels(format));
    const uint32_t bits = VQSoundFormat::Is16Bit(format) ? 16 : 8;
    const uint32_t rate = uint32_t(VQSoundFormat::Rate(format));
    uint8_t header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutU32(header + 16, 16);
    PutU16(header + 20, 1);  // PCM
    PutU16(header + 22, channels);
    PutU32(header + 24, rate);
    // Bytes per second: 44100 * 2 * 16 / 8 = 176400 for 16-bit stereo.
    PutU32(header + 28, rate * channels * bits / 8);
    PutU16(header + 32, channels * bits / 8);
    PutU16(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    // A failed header write does not fail Open; it stops every Append and surfaces in Close.
    m_failed = std::fwrite(header, 1, sizeof header, m_file) != sizeof header;
    return true;
}

void VQWaveWriter::Append(const uint8_t* bytes, size_t size) {
    if (!m_file || m_failed || size == 0) return;
    if (m_dataBytes + size > kMaxDataBytes) {
        m_cut = true;
        // Only what still fits is written. Once the file is full, later calls write 0 bytes.
        size = size_t(kMaxDataBytes - m_dataBytes);
    }
    if (std::fwrite(bytes, 1, size, m_file) != size) m_failed = true;
    m_dataBytes += size;
}

bool VQWaveWriter::Close(std::string& error) {
    if (!m_file) return true;
    uint8_t sizes[4];
    // For 1000 data bytes, offset 4 gets 1036 and offset 40 gets 1000. The data limit keeps the
    // larger sum within 32 bits.
    PutU32(sizes, uint32_t(m_dataBytes + 36));
    bool ok = !m_failed && std::fseek(m_file, 4, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, m_file) == 4;
    PutU32(sizes, uint32_t(m_dataBytes));
    ok = ok && std::fseek(m_file, 40, SEEK_SET) == 0 && std::fwrite(sizes, 1, 4, m_file) == 4;
    // fclose stands first so that the file is closed even after an earlier failure, and its result
    // counts because buffered bytes may be written only now.
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok) error = m_path + ": cannot write the sound";
    else if (m_cut) error = m_path + ": the sound was cut at the 4 GB a WAV file holds";
    return ok && !m_cut;
}
