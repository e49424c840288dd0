/*
 * Makes a path absolute and tidies it as text; the file itself need not exist.
 */
#include "platform/files/VQAbsolutePath.h"

#include <filesystem>
#include <system_error>

std::string VQAbsoluteFilePath(const std::string& path) {
    if (path.empty()) return std::string();
    std::filesystem::path whole(path);
    if (whole.is_relative()) {
        std::error_code error;
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (error) return std::string();
        whole = current / whole;
    }
    // "/home/a/docs/../Talk.vqcs" becomes "/home/a/Talk.vqcs"; a trailing slash survives this
    // step, so the loop below strips it, sparing "/".
    std::string text = whole.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}
