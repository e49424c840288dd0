#include "assets/library/VQAssetPaths.h"

#include <algorithm>

#include "foundation/text/VQPath.h"

namespace {
int LastSeparator(const VQString& path) { return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')); }
}  // namespace

VQString VQAssetPathFolder(const VQString& path) {
    int last = LastSeparator(path);
    if (last < 0) last = path.ReverseFind(u':');
    return last < 0 ? VQString() : path.Left(last + 1);
}

VQString VQAssetPathName(const VQString& path) {
    int last = LastSeparator(path);
    if (last < 0) last = path.ReverseFind(u':');
    return last < 0 ? path : path.Mid(last + 1);
}

VQString VQAssetStoredForm(const VQString& path) {
    VQString stored = path;
    stored.Replace(u'/', u'\\');
    // A Linux absolute path takes the drive that stands for the root, so that relative
    // and absolute forms step up to the root like those of any drive.
    if (stored.GetLength() > 0 && stored[0] == u'\\' && !(stored.GetLength() > 1 && stored[1] == u'\\'))
        stored = VQString(u"Z:") + stored;
    return stored;
}

VQString VQAssetMakeRelative(const VQString& folder, const VQString& path) {
    return VQMakeRelativePath(VQAssetStoredForm(folder), VQAssetStoredForm(path));
}

VQString VQAssetMakeAbsolute(const VQString& folder, const VQString& stored) {
    return VQMakeAbsolutePath(VQAssetStoredForm(folder), VQAssetStoredForm(stored));
}

std::string VQAssetNativePath(const VQString& stored) { return VQPathToNative(VQAssetStoredForm(stored)); }
