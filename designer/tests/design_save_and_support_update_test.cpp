// A design's save replaces its file as a whole, and an update of the support elements
// reads them from the program again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/document/tests/document_test_support.h"
#include "swf/core/VQRenderDictionary.h"

using namespace doc_test;

namespace {

ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

// The save writes a new file beside the design and renames it over: a second link to the
// old file keeps the old bytes, which a save into the file itself would have overwritten.
TEST(DesignSave, ASaveReplacesTheFileAndLeavesAnotherLinkToTheOldOne) {
    const std::string folder = TestFolder("design_save");
    const std::string path = folder + "linked.vqcd";
    const std::string link = folder + "kept.vqcd";
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    const VQString target = Path(path);
    ASSERT_TRUE(doc.DoSave(&target, true));
    ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    const Bytes before = ReadAll(path);
    const ino_t oldInode = InodeOf(path);

    {
        VQUndoRecordingSuspender quiet;
        doc.GetTheme()->SetDesignerName(VQString(u"Someone Else"));
    }
    ASSERT_TRUE(doc.DoSave(&target, true));

    EXPECT_EQ(ReadAll(link), before);
    EXPECT_NE(ReadAll(path), before);
    EXPECT_NE(InodeOf(path), oldInode);
    EXPECT_TRUE(host.messages.empty());
}

// Regression: an update of the support elements (a built-in resource, not a file) looked
// for a file named after the resource and failed.
TEST(SupportElementsUpdate, AnUpdateReloadsThemFromTheProgramsResource) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    VQCAssetTheme* theme = doc.GetTheme();
    auto* source = VQDynamicCast<VQCAssetSource>(theme->FindByName(VQString(u"VQSupportElements")));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(theme->FindBySymbolName(VQString(u"VQPlaceholderActor")), nullptr);

    // The movie's export name of the container is lost from the theme's dictionary: only
    // a reading of the movie again brings it back.
    VQRenderDictionary* dictionary = theme->GetDictionary();
    ASSERT_GT(dictionary->LookupName(VQString(u"VQContentContainer")), 0);
    dictionary->RemoveName(VQString(u"VQContentContainer"));
    ASSERT_EQ(dictionary->LookupName(VQString(u"VQContentContainer")), -1);
    const size_t steps = doc.GetUndoNames().size();

    EXPECT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(false, source, *theme));
    EXPECT_GT(dictionary->LookupName(VQString(u"VQContentContainer")), 0);
    ASSERT_EQ(doc.GetUndoNames().size(), steps + 1);
    EXPECT_EQ(doc.GetUndoNames().front().ToUtf8(), "Update Theme Assets: VQSupportElements");

    EXPECT_EQ(theme->FindByName(VQString(u"VQSupportElements")), source);
    VQCAsset* placeholder = theme->FindBySymbolName(VQString(u"VQPlaceholderActor"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetParent(), theme->GetFolder(VQCAssetBase::kInternalActorsSlot));
    EXPECT_NE(theme->FindBySymbolName(VQString(u"VQContentContainer")), nullptr);
    EXPECT_TRUE(host.messages.empty());
}
