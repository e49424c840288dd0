#pragma once
// The system clipboard by format name: a program's own formats by their names, and the
// system's text as kPlainText (UTF-8), however the other program offered it. Every call
// answers at once; a clipboard that cannot be opened has nothing on it and takes nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace VQToolkitClipboard {

inline constexpr const char* kPlainText = "text/plain;charset=utf-8";

bool HasFormat(const std::string& format);
// The bytes of a format; nothing when the read failed: the clipboard could not be
// opened, the format is absent or was not handed over, or it holds more than maxBytes
// (the system's transfer has then ended; only the copy out is spared).
std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes);
// Replaces the clipboard's contents with these formats; false when it could not be opened.
bool SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats);

}  // namespace VQToolkitClipboard
