#pragma once
// Scans of action bytes that need no interpreter: the texts a block names and the class
// a class definition or a class registration depends on. Both walk the records in order,
// the bodies of function definitions among them (they follow their record inline); a
// record that runs past the code, or the End code, ends the walk. Texts are the raw 8-bit
// bytes of the code (the caller decodes them by the movie's version).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace VQActionScan {

// Calls visit(offset, length) for every text the code holds: each entry of every
// ConstantPool record and each text a Push record pushes inline (type 0). The offset is
// from the start of the code, the length excludes the NUL.
void ForEachText(const uint8_t* code, size_t size, const std::function<void(size_t offset, size_t length)>& visit);

// The class the code depends on, by its full name without "_global." ("com.acme.Base"):
// the superclass of the first Extends whose superclass the code names by a path
// (`Base` or `_global.com.acme.Base`); without one, the class of the first
// `Object.registerClass(symbol, Class)` call. Empty when the code does neither. Names
// pushed inline and through the constant pool count alike.
std::string FindClassDependency(const uint8_t* code, size_t size);

}  // namespace VQActionScan
