#include "studio/document/file/VQStorageStreams.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"

namespace {

[[noreturn]] void ThrowStreamMissing(const char16_t* verb, const char16_t* name) {
    VQString detail;
    detail.Format(u"the stream \"%s\" %s", name, verb);
    VQThrowArchiveException(VQArchiveException::badSchema, detail);
}

}  // namespace

void VQOpenRequiredStream(VQArchive& archive, const char16_t* name) {
    if (!VQOpenOptionalStream(archive, name)) ThrowStreamMissing(u"is missing", name);
}

bool VQOpenOptionalStream(VQArchive& archive, const char16_t* name) {
    return archive.OpenStream(VQString(name), VQStorage::kStreamRead) != nullptr;
}

void VQOpenWriteStream(VQArchive& archive, const char16_t* name) {
    if (!archive.OpenStream(VQString(name), VQStorage::kStreamWrite)) ThrowStreamMissing(u"cannot be written", name);
}
