#pragma once
// Saving without ever destroying the only copy: the new contents go into a new file
// beside the target, which is flushed to the disk and then renamed over the target, so
// a crash, a full disk or a killed writer leaves the old file whole. A replacement that
// is not committed removes its new file; the new file of a writer that was killed is
// removed by the next writer of the same target.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/errors/VQException.h"

// Where a replacement's permission bits come from.
enum class VQReplacementMode {
    kKeepTarget,  // an existing target's bits; a new target gets the new-file mode
    kNewFile,     // the new-file mode (less the umask) whether or not a target exists:
                  // a program written anew is executable whatever file it replaces
};

class VQReplacementFile {
public:
    VQReplacementFile() = default;
    ~VQReplacementFile();  // aborts an uncommitted replacement
    VQReplacementFile(const VQReplacementFile&) = delete;
    VQReplacementFile& operator=(const VQReplacementFile&) = delete;

    // Creates the new file beside targetPath (a Linux path). An existing target gives
    // its permission bits to the new file (unless mode says kNewFile), and a symbolic
    // link is followed, so that the file the link names is replaced, not the link. A
    // target that does not exist yet gets newFileMode (less the umask). False, with
    // error filled, on failure.
    bool Begin(const std::string& targetPath, uint32_t newFileMode = 0666, VQFileException* error = nullptr,
               VQReplacementMode mode = VQReplacementMode::kKeepTarget);
    // Appends bytes; false (and the replacement is then doomed) on a short write.
    bool Write(const void* data, size_t count, VQFileException* error = nullptr);
    // Flushes the new file to the disk, renames it over the target and flushes the
    // folder. False, with the target untouched, when any step fails.
    bool Commit(VQFileException* error = nullptr);
    // Removes the new file; the target stays as it was.
    void Abort();

    bool IsActive() const { return m_fd >= 0; }
    const std::string& GetTargetPath() const { return m_targetPath; }
    const std::string& GetWorkPath() const { return m_workPath; }

private:
    bool Fail(int err, VQFileException* error);

    int m_fd = -1;
    bool m_failed = false;
    int m_failedErrno = 0;
    std::string m_targetPath;
    std::string m_workPath;
};

// The whole contents in one call: Begin, Write, Commit.
bool VQReplaceFileContents(const std::string& targetPath, const void* data, size_t count, uint32_t newFileMode = 0666,
                           VQFileException* error = nullptr);

// Creates a folder and any missing parents with the given mode; true when the folder
// exists afterwards.
bool VQMakeFolders(const std::string& folder, uint32_t mode = 0755);
