// The element helpers of string arrays: construction and destruction of
// slots in raw storage, and the stored form of a run of strings.

#include <new>

#include "foundation/archive/VQArchive.h"
#include "foundation/text/VQString.h"

void VQString::ConstructElements(VQString* strings, int n) {
    for (int i = 0; i < n; ++i) new (&strings[i]) VQString();
}

void VQString::DestructElements(VQString* strings, int n) {
    for (int i = 0; i < n; ++i) strings[i].~VQString();
}

void VQString::SerializeElements(VQArchive& archive, VQString* strings, int n) {
    if (archive.IsStoring()) {
        archive.WriteU32(uint32_t(n < 0 ? 0 : n));
        for (int i = 0; i < n; ++i) archive << strings[i];
    } else {
        uint32_t count = archive.ReadU32();
        if (count > uint32_t(n < 0 ? 0 : n))
            VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"more strings stored than the array holds"));
        for (uint32_t i = 0; i < count; ++i) strings[i] = archive.ReadString();
    }
}
