#pragma once
// Scans of action bytes that need no interpreter: the texts a block names. The scan walks
// the records in order, the bodies of function definitions among them (they follow their
// record inline); a record that runs past the code, or the End code, ends the walk. Texts
// are the raw 8-bit bytes of the code (the caller decodes them by the movie's version).

#include <cstddef>
#include <cstdint>
#include <functional>

namespace VQActionScan {

// Calls visit(offset, length) for every text the code holds: each entry of every
// ConstantPool record and each text a Push record pushes inline (type 0). The offset is
// from the start of the code, the length excludes the NUL.
void ForEachText(const uint8_t* code, size_t size, const std::function<void(size_t offset, size_t length)>& visit);

}  // namespace VQActionScan
