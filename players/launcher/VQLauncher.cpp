/*
 * Starts the program appended to the running executable in place of this process. Run finds its
 * own path, has ReadProgram unpack the program and MakeMemoryFile store it, and then executes that
 * file. The first step that fails ends the run with its Status.
 */
#include "players/launcher/VQLauncher.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/resources/VQAppendedResources.h"
#include "players/launcher/VQPackedProgram.h"
#include "players/launcher/VQTakeAwayResources.h"

extern char** environ;

namespace VQLauncher {

namespace {

// The path of the running executable; empty when it cannot be read or the file is gone.
std::string LauncherOwnPath() {
    std::string path(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without reporting it, so a result that fills the whole buffer is
    // treated as a failure.
    if (n <= 0 || size_t(n) >= path.size()) return {};
    path.resize(size_t(n));
    static constexpr char kDeleted[] = " (deleted)";
    // Linux adds this suffix to the link of an executable that has been unlinked. sizeof counts
    // the terminating zero, hence the - 1.
    if (path.size() >= sizeof kDeleted - 1 && path.compare(path.size() - (sizeof kDeleted - 1), std::string::npos, kDeleted) == 0)
        return {};
    return path;
}

bool LauncherWriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        // An interrupted write is retried, and a partial one continues from where it stopped. A
        // return of 0 counts as failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

Status ReadProgram(const VQAppendedResources& executable, std::vector<uint8_t>& program) {
    program.clear();
    // The status none passes this test, so an executable without resources ends as noProgram and
    // not as unreadable.
    if (executable.GetStatus() != VQAppendedResources::Status::ok &&
        executable.GetStatus() != VQAppendedResources::Status::none)
        return Status::unreadableExecutable;
    const VQAppendedResources::Resource* resource =
        executable.Find(VQTakeAwayResources::kType, VQTakeAwayResources::kProgramName);
    if (!resource) return Status::noProgram;
    // The packed form is never longer than its header plus the largest image.
    std::vector<uint8_t> packed;
    if (!executable.Read(*resource, packed, VQPackedProgram::kMaxProgramSize + VQPackedProgram::kHeaderSize))
        return resource->size > VQPackedProgram::kMaxProgramSize ? Status::damagedProgram : Status::unreadableExecutable;
    if (VQPackedProgram::Unpack(packed.data(), packed.size(), program) != VQPackedProgram::Result::ok)
        return Status::damagedProgram;
    return Status::started;
}

int MakeMemoryFile(const std::vector<uint8_t>& bytes, const char* name) {
    // Without MFD_ALLOW_SEALING the request for seals below would fail.
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // The seals come after the bytes because F_SEAL_WRITE forbids further writing; F_SEAL_SEAL
    // then fixes the set of seals.
    const bool filled = LauncherWriteAll(fd, bytes.data(), bytes.size()) &&
                        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    if (!filled) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::vector<std::string> ProgramArguments(const std::string& launcherPath) {
    return {kProgramName, launcherPath, VQTakeAwayResources::kTakeAwayArgument};
}

Status Run(int argc, char** argv) {
    (void)argv;
    if (argc > 1) return Status::unexpectedArguments;
    const std::string ownPath = LauncherOwnPath();
    if (ownPath.empty()) return Status::noOwnPath;

    std::vector<uint8_t> program;
    {
        // The inner block releases the opened executable before the memory file is made.
        VQAppendedResources self;
        self.OpenRunningExecutable();
        Status status = ReadProgram(self, program);
        if (status != Status::started) return status;
    }
    int fd = MakeMemoryFile(program);
    if (fd < 0) return Status::memoryFileFailed;
    program.clear();
    // clear alone keeps the allocation, so this asks for the unpacked copy's memory back; the
    // memory file has its own.
    program.shrink_to_fit();

    std::vector<std::string> arguments = ProgramArguments(ownPath);
    std::vector<char*> vector;
    // The pointers refer into arguments, which must stay unchanged until the exec. The null added
    // below ends the vector, as fexecve requires.
    for (std::string& a : arguments) vector.push_back(a.data());
    vector.push_back(nullptr);
    ::fexecve(fd, vector.data(), environ);
    ::close(fd);
    // Reached only when fexecve failed, since a successful exec does not return.
    return Status::startFailed;
}

const char* Describe(Status status) {
    switch (status) {
        case Status::started: return "started";
        case Status::unexpectedArguments: return "the take-away launcher takes no arguments";
        case Status::noOwnPath: return "the launcher cannot find its own file";
        case Status::unreadableExecutable: return "the launcher cannot read its own file";
        case Status::noProgram: return "the take-away carries no player";
        case Status::damagedProgram: return "the take-away's player is damaged";
        case Status::memoryFileFailed: return "the player could not be prepared in memory";
        case Status::startFailed: return "the player could not be started";
    }
    return "?";
}

}  // namespace VQLauncher
