#pragma once
// Stored file references keep the Windows form (backslash separators, relative to
// their library's folder). The helpers here work on that form; conversion to and
// from Linux paths happens only at the file edge (VQPathToNative, VQPathFromNative).

#include <string>

#include "foundation/text/VQString.h"

// A path relative to a folder, as stored references are kept; names compare exactly
// (only a drive letter ignores case).
VQString VQMakeRelativePath(const VQString& folder, const VQString& path);
// The text of a stored reference made absolute. It confines nothing: ".." steps and
// absolute references may lead anywhere. Readers that open what a reference names use
// VQResolveStoredPath (foundation/io/VQStoredPath.h).
VQString VQMakeAbsolutePath(const VQString& folder, const VQString& relative);

// A stored (backslash) path as a Linux path in UTF-8: separators become '/', and the
// drive Z: stands for the Linux root ("Z:\home\a.png" is "/home/a.png"; a path that
// begins with a backslash is taken from the root too). Other drives are not mapped.
std::string VQPathToNative(const VQString& storedPath);
// A Linux path as a stored path: '/' separators become '\', and an absolute path gets
// the drive Z: ("/home/a.png" is "Z:\home\a.png"), so that the drive prefix that
// VQMakeRelativePath takes for granted is there.
VQString VQPathFromNative(const std::string& nativePath);

// The folder part of a stored path up to and including its last '\' (empty when it
// has none).
VQString VQPathFolder(const VQString& storedPath);
