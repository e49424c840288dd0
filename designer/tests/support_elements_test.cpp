// The support elements every new theme design starts with: the movie the program
// carries, its source and where its design elements land.
#include <gtest/gtest.h>

#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;

namespace {

int CountNamed(const VQCAsset* folder, const VQString& name) {
    int count = 0;
    for (VQUndoObject* element : *folder->GetChildren())
        if (static_cast<VQCAsset*>(element)->GetName() == name) ++count;
    return count;
}

// What a design must hold of its support elements, once each.
void ExpectSupportElements(VQCAssetTheme& theme) {
    VQCAsset* sources = theme.GetOwnSourceFolder();
    ASSERT_NE(sources, nullptr);
    EXPECT_EQ(CountNamed(sources, VQString(u"VQSupportElements")), 1);
    auto* source = VQDynamicCast<VQCAssetSource>(theme.FindByName(VQString(u"VQSupportElements")));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetParent(), sources);
    EXPECT_EQ(source->GetFilePath(), VQString(u"_______.390"));
    // Shown expanded in the asset list.
    EXPECT_TRUE(source->GetFlags() & 0x1);
    VQCAsset* placeholder = theme.FindBySymbolName(VQString(u"VQPlaceholderActor"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->GetParent(), theme.GetFolder(VQCAssetBase::kInternalActorsSlot));
    EXPECT_NE(theme.FindBySymbolName(VQString(u"VQContentContainer")), nullptr);
}

}  // namespace

TEST(SupportElements, ANewDesignStartsWithThemAndNoStepToUndo) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    ExpectSupportElements(*doc.GetTheme());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_TRUE(host.messages.empty());
}

// An opened design reads its support elements again from the program, never a second copy.
TEST(SupportElements, AReopenedDesignHoldsThemOnce) {
    const std::string path = TestFolder("support") + "a.vqcd";
    RecordingHost host;
    {
        VQDesignerDoc doc(host);
        ASSERT_TRUE(doc.OnNewDocument());
        const VQString target = Path(path);
        ASSERT_TRUE(doc.DoSave(&target, true));
    }
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    ExpectSupportElements(*doc.GetTheme());
    EXPECT_TRUE(host.messages.empty());
}
