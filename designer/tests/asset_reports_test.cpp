// The asset library's reports to the theme author: the names an import dropped as
// duplicates, on "Errors and Warnings" of the importing design.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/messages/VQOutputTexts.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;

namespace {

// Whether a line of the list reads text exactly.
bool HasLine(const VQAppOutputLineList& list, const std::string& text) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetText(i).ToUtf8() == text) return true;
    return false;
}

}  // namespace

TEST(DesignerAssetReports, AnImportOfKnownNamesListsTheDuplicates) {
    const std::string folder = TestFolder("asset-reports");
    const std::string first = folder + "first.swf", second = folder + "second.swf";
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", first);
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", second);
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetPathName(Path(folder + "a.vqcd"));
    VQCAssetTheme& theme = *doc.GetTheme();
    ASSERT_TRUE(theme.ImportSourceFile(Path(first), 2, nullptr, nullptr, false, false));
    // A new theme holds the presentation clip already: the first import lists it alone.
    EXPECT_TRUE(HasLine(doc.GetOutput(2), "***          Duplicate asset: \"__VQPresentationMovieClip\""));
    EXPECT_FALSE(HasLine(doc.GetOutput(2), "***          Duplicate asset: \"PlainPanel\""));
    ASSERT_TRUE(theme.ImportSourceFile(Path(second), 2, nullptr, nullptr, false, false));
    const VQAppOutputLineList& errors = doc.GetOutput(2);
    EXPECT_TRUE(HasLine(errors, "*** WARNING: Duplicate assets ignored during file import:"));
    EXPECT_TRUE(HasLine(errors, "***          Duplicate asset: \"PlainPanel\""));
}
