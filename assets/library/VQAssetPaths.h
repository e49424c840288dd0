#pragma once
// Paths of a library and its sources. Stored paths keep the Windows form (backslash
// separators, relative to the library's folder); the paths the programs hand in on
// Linux use '/'. Every helper here splits at either separator, and names compare
// exactly, so "Logo.png" and "logo.png" are two files.

#include <string>

#include "foundation/text/VQString.h"

// The folder of a path up to and including its last separator; with none, up to and
// including its last ':'; with neither, empty. The folder keeps the path's own form.
VQString VQAssetPathFolder(const VQString& path);
// The name after the last separator; with none, after the last ':'; else the path.
VQString VQAssetPathName(const VQString& path);
// The path with '/' turned into '\' (the stored form); a Linux absolute path takes the
// drive Z: that stands for the root ("/home/a.png" is "Z:\home\a.png").
VQString VQAssetStoredForm(const VQString& path);
// path relative to folder in the stored form (".\" below it, "..\" steps above it),
// or the path itself (stored form) when they share no root.
VQString VQAssetMakeRelative(const VQString& folder, const VQString& path);
// A stored path made absolute against folder (stored form).
VQString VQAssetMakeAbsolute(const VQString& folder, const VQString& stored);
// The Linux path of an absolute stored path.
std::string VQAssetNativePath(const VQString& stored);
