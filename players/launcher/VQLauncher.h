#pragma once
// The take-away launcher: the executable a take-away is made of. It carries the packed
// Projector and the take-away record as appended resources; run (without arguments) by
// an audience member, it unpacks the Projector into an anonymous memory file and runs
// it from there in its own place, with a plain argument vector:
//
//   argv[0] kProgramName, argv[1] the launcher's own path (the take-away document),
//   argv[2] "execute:stub"
//
// No file is ever written to disk, so nothing is left behind and nothing needs deleting
// after the Projector ends: the launcher is never run a second time to clean up, and it
// deletes no file at all.

#include <string>
#include <vector>

class VQAppendedResources;

namespace VQLauncher {

constexpr char kProgramName[] = "corvantide-projector";

enum class Status {
    started,              // never returned: the Projector took the process over
    unexpectedArguments,  // the launcher takes no arguments
    noOwnPath,            // its own executable's path could not be found
    unreadableExecutable, // its own executable could not be read, or its resources are damaged
    noProgram,            // no packed program among its resources
    damagedProgram,       // the packed program is malformed
    memoryFileFailed,     // the memory file could not be made, filled or sealed
    startFailed,          // the system refused to run the program
};

// The unpacked program carried by an opened executable; Status::started when it was
// read (the next step may start it).
Status ReadProgram(const VQAppendedResources& executable, std::vector<uint8_t>& program);

// A new anonymous memory file holding the bytes, sealed against change and closed on
// exec; -1 when any step fails (every write is checked).
int MakeMemoryFile(const std::vector<uint8_t>& bytes, const char* name = kProgramName);

// The Projector's argument vector for the take-away document at launcherPath.
std::vector<std::string> ProgramArguments(const std::string& launcherPath);

// The launcher's whole run. On success it does not return: the process becomes the
// Projector. Otherwise it returns why nothing was started.
Status Run(int argc, char** argv);

const char* Describe(Status status);

}  // namespace VQLauncher
