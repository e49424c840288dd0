#pragma once
// The system clipboard by format name: a program's own formats by their names, and the
// system's text as kPlainText (UTF-8), however the other program offered it. Every call
// answers at once; a clipboard that cannot be opened has nothing on it and takes nothing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace VQToolkitClipboard {

inline constexpr const char* kPlainText = "text/plain;charset=utf-8";

bool HasFormat(const std::string& format);
// The bytes of a format (empty when it is absent).
std::vector<uint8_t> GetData(const std::string& format);
// Replaces the clipboard's contents with these formats; false when it could not be opened.
bool SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats);

}  // namespace VQToolkitClipboard
