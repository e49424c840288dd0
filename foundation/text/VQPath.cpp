#include "foundation/text/VQPath.h"

#include <algorithm>

#include "foundation/text/VQCharType.h"

VQString VQMakeRelativePath(const VQString& folder, const VQString& path) {
    if (path.IsEmpty()) return VQString();
    if (folder.IsEmpty()) return path;
    // Names compare exactly: on a case-sensitive file system "Lib" and "lib" are two
    // folders. Only a drive letter ("C:", "z:") is the same in either case.
    bool drives = folder.GetLength() > 1 && path.GetLength() > 1 && folder[1] == u':' && path[1] == u':';
    if (drives ? VQToLowerAscii(folder[0]) != VQToLowerAscii(path[0]) : folder[0] != path[0]) return path;
    // The first three characters are taken as a drive prefix such as "C:\" and not
    // compared. Texts without one (a Linux folder in the archive's stored form,
    // "\home\me\") are compared from their second character on, so that folders
    // that differ early are not taken for one another.
    int i = drives ? 3 : 1;
    while (i < folder.GetLength() && i < path.GetLength() && folder[i] == path[i]) ++i;
    if (i > folder.GetLength() || i > path.GetLength()) {
        // Texts shorter than the drive prefix: nothing is common beyond it.
        i = std::min(folder.GetLength(), path.GetLength());
    }
    bool insideFolder = i == folder.GetLength() &&
                        ((i < path.GetLength() && path[i] == u'\\') || (i > 0 && path[i - 1] == u'\\'));
    if (insideFolder) return VQString(u".\\") + path.Mid(i);
    int levels = 1;
    for (int k = i; k < folder.GetLength(); ++k)
        if (folder[k] == u'\\' && k + 1 < folder.GetLength()) ++levels;
    int cut = i;
    while (cut > 0 && path[cut - 1] != u'\\') --cut;
    VQString result;
    for (int k = 0; k < levels; ++k) result += u"..\\";
    return result + path.Mid(cut);
}

VQString VQMakeAbsolutePath(const VQString& folder, const VQString& relative) {
    if (relative.IsEmpty()) return folder;
    if (folder.IsEmpty()) return relative;
    if (relative[0] == u'\\' || (relative.GetLength() > 1 && relative[1] == u':' && relative[0] != u'.'))
        return relative;
    VQString base = folder;
    if (base[base.GetLength() - 1] == u'\\') base = base.Left(base.GetLength() - 1);
    VQString text = relative;
    if (text.Left(2) == u".\\") text = text.Mid(2);
    for (;;) {
        if (text.Left(3) == u"..\\") {
            text = text.Mid(3);
            int last = base.ReverseFind(u'\\');
            if (last <= 0) return VQString();
            base = base.Left(last);
        } else if (text.Left(2) == u".\\") {
            text = text.Mid(2);
        } else {
            return base + u"\\" + text;
        }
    }
}

std::string VQPathToNative(const VQString& storedPath) {
    std::string utf8 = storedPath.ToUtf8();
    // The drive that stands for the Linux root: "Z:\\home" is "/home".
    size_t start = 0;
    if (utf8.size() >= 2 && (utf8[0] == 'Z' || utf8[0] == 'z') && utf8[1] == ':' &&
        (utf8.size() == 2 || utf8[2] == '\\' || utf8[2] == '/'))
        start = 2;
    std::string native;
    native.reserve(utf8.size());
    for (size_t i = start; i < utf8.size(); ++i) native.push_back(utf8[i] == '\\' ? '/' : utf8[i]);
    if (native.empty() && start == 2) native.push_back('/');
    return native;
}

VQString VQPathFromNative(const std::string& nativePath) {
    VQString stored = VQString::FromUtf8(nativePath);
    stored.Replace(u'/', u'\\');
    // An absolute Linux path gets the drive prefix that the stored-path helpers expect.
    if (!stored.IsEmpty() && stored[0] == u'\\') stored = VQString(u"Z:") + stored;
    return stored;
}

VQString VQPathFolder(const VQString& storedPath) {
    int last = storedPath.ReverseFind(u'\\');
    return last < 0 ? VQString() : storedPath.Left(last + 1);
}
