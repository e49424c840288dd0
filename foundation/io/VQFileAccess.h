#pragma once
// Files as users and other programs leave them. A name can lead to a FIFO, a device or
// a socket as well as to a file: opening a FIFO waits for a writer for ever, and a
// device can be read without end. Every reader of a file it did not make itself opens
// it here, and gets only regular files: the name is checked before the open, the open
// itself never waits, and the descriptor is checked again (the name may lead elsewhere
// by then). Saves find the file a symbolic link names here, also one not made yet.

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

// The errno of a name that leads to something other than a regular file or a folder.
constexpr int kVQNotRegularFileErrno = ENODEV;

// Opens path (a Linux path) with the open(2) flags given (O_CLOEXEC is added) when it
// names a regular file, or nothing yet and the flags hold O_CREAT. The descriptor is in
// blocking mode unless the flags ask otherwise. -1 with errno set on failure: EISDIR
// for a folder, kVQNotRegularFileErrno for a FIFO, device or socket, else the open's.
int VQOpenRegularFile(const std::string& path, int flags, mode_t createMode = 0666);

// The whole of a regular file of at most maxBytes. False with errno set on failure
// (EFBIG when the file is larger).
bool VQReadRegularFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out);

// The file that writing to path reaches: a symbolic link at the end of path is followed
// to what it names, also when that does not exist yet, a relative link relative to the
// link's folder. path itself when it is no link. False (errno ELOOP) for links that go
// round or too deep.
bool VQResolveLinkTarget(const std::string& path, std::string& target);
