/*
 * Reads the sharing service's settings and keeps the user's account identifiers in a small text
 * file. FromSettings normalises the values once, so that CheckUploadHost can compare a lower-cased
 * name directly with the stored list. A host must pass a strict form check before the list is
 * looked at. Load and Save share one format of name=value lines.
 */
#include "studio/document/publish/sharing/VQSharingService.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/files/VQReplacementFile.h"
#include "platform/files/VQUserFolders.h"
#include "platform/settings/VQSettingsStore.h"

namespace {

// Changes ASCII letters only, whatever the locale. Other bytes pass through and are refused by the
// host name check.
std::string LowerAscii(std::string text) {
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return text;
}

bool IsHttps(const std::string& url) { return url.rfind("https://", 0) == 0 && url.size() > 8; }

constexpr size_t kMaxAccountFileBytes = size_t{64} * 1024;

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// Four decimal numbers up to 255 between dots, without leading zeros: the one way an
// IPv4 address is accepted (resolvers also read "127.1", "0x7f.0.0.1" or "0177.0.0.1").
bool IsDottedQuad(std::string_view text) {
    int parts = 0;
    size_t start = 0;
    // Running while start equals the size makes a trailing dot yield an empty last part, so
    // "1.2.3." is refused.
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view part = text.substr(start, end - start);
        // The length is checked before the digits are added up, which keeps value at 999 or less.
        if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
        int value = 0;
        for (const char ch : part) {
            if (!IsDigit(ch)) return false;
            value = value * 10 + (ch - '0');
        }
        if (value > 255 || ++parts > 4) return false;
        start = end + 1;
    }
    return parts == 4;
}

// A host name in lower case: labels of 1 to 63 letters, digits and '-' (neither first nor
// last), single dots between them, at most 253 in all; the last label does not start
// with a digit (such a name is read as an address).
bool IsHostName(std::string_view text) {
    if (text.empty() || text.size() > 253) return false;
    size_t start = 0;
    std::string_view label;
    while (start <= text.size()) {
        size_t end = text.find('.', start);
        if (end == std::string_view::npos) end = text.size();
        label = text.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (const char ch : label)
            if (!IsDigit(ch) && !(ch >= 'a' && ch <= 'z') && ch != '-') return false;
        start = end + 1;
    }
    // label still holds the last label here. This is what refuses "127.1", which has too few parts
    // for a dotted address but would otherwise pass as a name.
    return !IsDigit(label.front());
}

}  // namespace

VQSharingService VQSharingService::FromSettings(const VQSettingsStore& store, const VQString& profileKey) {
    VQString key = profileKey;
    key += u"\\";
    key += kKeyName;
    VQSharingService service;
    service.serviceUrl = store.GetText(key, u"ServiceUrl").ToUtf8();
    while (!service.serviceUrl.empty() && service.serviceUrl.back() == '/') service.serviceUrl.pop_back();
    service.caFile = store.GetText(key, u"CAFile").ToUtf8();
    service.applicationPage = store.GetText(key, u"ApplicationPage").ToUtf8();
    std::string hosts = store.GetText(key, u"UploadHosts").ToUtf8();
    // With all separators turned into blanks, the stream skips runs of them, so "a.com;, b.com"
    // gives two entries and no empty one.
    for (char& ch : hosts)
        if (ch == ';' || ch == ',' || ch == '\t') ch = ' ';
    std::istringstream words(hosts);
    std::string host;
    while (words >> host) {
        while (!host.empty() && host.front() == '.') host.erase(0, 1);
        while (!host.empty() && host.back() == '.') host.pop_back();
        // Dots at either end are already gone, so ".example.com" is stored as "example.com" and an
        // entry of dots alone disappears.
        if (!host.empty()) service.uploadHosts.push_back(LowerAscii(host));
    }
    return service;
}

bool VQSharingService::IsUsable() const { return IsHttps(serviceUrl); }

std::string VQSharingService::CheckUploadHost(const std::string& host) const {
    std::string name = LowerAscii(host);
    const bool address = IsDottedQuad(name);
    if (!address && !IsHostName(name)) return {};
    // With "example.com" listed, "ftp.example.com" matches because its last 11 characters are
    // equal and a '.' stands before them. "badexample.com" has a 'd' there and is refused. An
    // empty list admits no host.
    for (const std::string& allowed : uploadHosts) {
        if (name == allowed) return name;
        // Below a listed name: whole labels only, never below an address.
        if (!address && !IsDottedQuad(allowed) && name.size() > allowed.size() + 1 &&
            name.compare(name.size() - allowed.size(), allowed.size(), allowed) == 0 &&
            name[name.size() - allowed.size() - 1] == '.')
            return name;
    }
    return {};
}

std::string VQSharingAccount::DefaultFilePath() {
    const std::string folder = VQUserConfigFolder();
    return folder.empty() ? std::string() : folder + "/velquar/corvantide-sharing-account";
}

bool VQSharingAccount::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // One byte more than the limit is requested, so a file that is too large shows itself by
    // filling the buffer.
    std::string text(kMaxAccountFileBytes + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read with the end-of-file and fail bits set, which is normal here;
    // only bad() means a read error.
    if (file.bad() || static_cast<size_t>(file.gcount()) > kMaxAccountFileBytes) return false;
    text.resize(static_cast<size_t>(file.gcount()));
    *this = VQSharingAccount();
    // The old values are cleared only after the file was read, so a failed load keeps them.
    // Success does not mean that all three identifiers were found; IsComplete tells that.
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Splits at the first '=', so a value may contain more of them. If a name occurs twice,
        // the later line wins.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const VQString value = VQString::FromUtf8(std::string_view(line).substr(equals + 1));
        if (name == "upload") uploadId = value;
        else if (name == "finish") finishId = value;
        else if (name == "cancel") cancelId = value;
    }
    return true;
}

bool VQSharingAccount::Save(const std::string& path, VQFileException* error) const {
    const size_t slash = path.rfind('/');
    // A path without a folder part, or directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0) VQMakeFolders(path.substr(0, slash), 0700);
    // The replacement takes the old file's permission bits: make them private first.
    struct stat info {};
    // The mask 077 covers all permission bits of group and others; a file that has none of them
    // set is left as it is.
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
    const std::string text =
        "upload=" + uploadId.ToUtf8() + "\nfinish=" + finishId.ToUtf8() + "\ncancel=" + cancelId.ToUtf8() + "\n";
    return VQReplaceFileContents(path, text.data(), text.size(), 0600, error);
}
