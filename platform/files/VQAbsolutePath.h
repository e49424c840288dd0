#pragma once
// A file's path in the one form that names it, whatever folder the program was started
// from: lists of files (recent documents) compare paths as text, so "Talk.vqcs",
// "./Talk.vqcs" and "/home/a/Talk.vqcs" must become the same text before they enter one.

#include <string>

// The path made absolute from the current folder, without "." and ".." steps, doubled
// or trailing slashes (lexically: a symbolic link stays as it is named). Empty for an
// empty path, or when the current folder cannot be read and the path is relative.
std::string VQAbsoluteFilePath(const std::string& path);
