#pragma once
// Making a take-away executable: the launcher program's image with the take-away record
// (its .vqce form) and the packed Projector appended as resources, written in one go
// through a new file renamed over the target, so no half-made take-away is ever left.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors/VQException.h"

class VQTakeAwayRecord;

// False, with nothing written, when the record is not complete, the launcher cannot be
// read or the target cannot be written. The take-away is a program written anew: it
// gets the launcher's permission bits (less the umask) whatever file it replaces.
bool VQWriteTakeAwayExecutable(const std::string& launcherPath, const std::vector<uint8_t>& programImage,
                               const VQTakeAwayRecord& record, const std::string& targetPath,
                               VQFileException* error = nullptr);
