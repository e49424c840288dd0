#pragma once
// Helpers of the take-away tests: a small complete record and byte building.
#include <cstdint>
#include <string>
#include <vector>

#include "players/takeaway/VQTakeAwayRecord.h"

namespace takeaway_test {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void PutBytes(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(uint8_t(b));
}
inline void PutBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
// The archive's wide string form of a short text.
inline void PutString(Bytes& out, const char* text) {
    PutBytes(out, {0xFF, 0xFE, 0xFF, int(std::char_traits<char>::length(text))});
    for (const char* p = text; *p; ++p) PutBytes(out, {*p, 0});
}

// A complete record: a dictionary with one sprite, a one-point chain record and no
// snapshots.
VQTakeAwayRecord MakeSmallRecord(uint8_t seed = 1);

Bytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const Bytes& bytes, unsigned mode = 0644);
// The names in a folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// What a program run by RunWithTemporaryFolder printed and its exit code (-1 when it
// did not exit).
struct RunResult {
    int exitCode = -1;
    std::string output;
};
// Runs a program with TMPDIR set, without a shell, and collects its standard output. The
// program sees no display unless the environment entries ("NAME=value") given set one.
RunResult RunWithTemporaryFolder(const std::vector<std::string>& arguments, const std::string& temporaryFolder,
                                 const std::vector<std::string>& environment = {});

// A fresh empty folder under the test temporary folder, removed with the object.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    std::string path;
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

}  // namespace takeaway_test
