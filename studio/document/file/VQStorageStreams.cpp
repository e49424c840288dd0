/*
 * Opens an archive's streams by name and turns a failed open into an exception, or into false for
 * an optional stream. The required form is the optional one plus a throw.
 */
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
    VQFileException error;
    if (archive.OpenStream(VQString(name), VQStorage::kStreamWrite, &error)) return;
    // What the system refused (no room for the stream's first block) is told as itself.
    if (error.m_cause != VQFileException::none) throw error;
    ThrowStreamMissing(u"cannot be written", name);
}
