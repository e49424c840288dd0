#pragma once
// Opening the streams of a stored document through its archive: a stream that a
// reader requires and cannot open, or a stream a writer cannot create, ends the read or
// the write with the archive exception of cause 8 naming the stream; a stream that the
// file system has no room for ends the write with the storage's file exception.

class VQArchive;

// Opens the stream for reading; throws when it is missing.
void VQOpenRequiredStream(VQArchive& archive, const char16_t* name);
// Opens the stream for reading; false when it is missing.
bool VQOpenOptionalStream(VQArchive& archive, const char16_t* name);
// Creates or rewrites the stream; throws when that fails.
void VQOpenWriteStream(VQArchive& archive, const char16_t* name);
