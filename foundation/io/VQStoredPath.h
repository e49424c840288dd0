#pragma once
// Reaching the file a stored reference names. Documents, themes and libraries keep
// references to other files in the Windows form, relative to their own folder; those
// references come from other people, so no reader opens one without resolving it here.

#include <string>

#include "foundation/text/VQString.h"

// Resolves reference (stored form: relative to folder, with ".\" and "..\" steps, '\'
// or '/' separators, or an absolute path) to a Linux path that lies inside folder.
// False, with nativePath untouched, when the reference would leave the folder (a ".."
// above it, an absolute path elsewhere, another drive), names the folder itself, is
// empty or holds a NUL character.
//
// Names compare exactly, as the file system does. Where no file has exactly that
// name, each missing step is looked up in its folder ignoring ASCII case, and taken
// when exactly one entry matches (references written on Windows); otherwise the exact
// path is given and opening it reports the missing file.
bool VQResolveStoredPath(const VQString& folder, const VQString& reference, std::string& nativePath);
