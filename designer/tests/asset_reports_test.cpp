// The asset library's reports to the theme author on "Errors and Warnings" of the
// importing design: the names an import or an update dropped as duplicates, and the
// assets that keep a source from being removed. All are warnings: none raises the pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/messages/VQOutputSink.h"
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

// The lines of the list from the one that reads heading exactly (empty: none).
std::vector<std::string> LinesFrom(const VQAppOutputLineList& list, const std::string& heading) {
    std::vector<std::string> lines;
    for (int i = 0; i < list.GetCount(); ++i) {
        const std::string text = list.GetText(i).ToUtf8();
        if (lines.empty() && text != heading) continue;
        lines.push_back(text);
    }
    return lines;
}

VQCAssetSource* SourceNamed(VQCAssetTheme& theme, const char16_t* name) {
    VQCAssetSource* found = nullptr;
    theme.ForEachLibrarySource([&](VQCAssetSource* source) {
        if (!found && source->GetName() == VQString(name)) found = source;
    });
    return found;
}

// A new design at folder with first.swf (the sample theme movie) imported, and its
// record of what the output pane was told (level, raise).
struct ImportedDesign {
    RecordingHost host;
    VQDesignerDoc doc{host};
    std::vector<std::pair<int, bool>> told;
    explicit ImportedDesign(const std::string& folder) {
        std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder + "first.swf");
        EXPECT_TRUE(doc.OnNewDocument());
        doc.SetPathName(Path(folder + "a.vqcd"));
        doc.SetOutputListener([this](int level, bool raise) { told.emplace_back(level, raise); });
        EXPECT_TRUE(doc.GetTheme()->ImportSourceFile(Path(folder + "first.swf"), 2, nullptr, nullptr, false, false));
    }
    bool Raised() const {
        for (const auto& [level, raise] : told)
            if (raise) return true;
        return false;
    }
};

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

// Removing a source that another source's assets use is refused: a blank line, the
// heading with the source's name, one line a dependent and a blank line, in the warning
// colour (without the mend, the error colour brought the pane to the front).
TEST(DesignerAssetReports, ASourceOthersDependOnListsThemWhenItStays) {
    const std::string folder = TestFolder("asset-reports");
    ImportedDesign design(folder);
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder + "second.swf");
    VQCAssetTheme& theme = *design.doc.GetTheme();
    ASSERT_TRUE(theme.ImportSourceFile(Path(folder + "second.swf"), 2, nullptr, nullptr, false, false));
    VQCAssetSource* first = SourceNamed(theme, u"first.swf");
    ASSERT_NE(first, nullptr);
    design.told.clear();
    const VQAppOutputLineList& errors = design.doc.GetOutput(2);
    const int before = errors.GetCount();
    EXPECT_FALSE(VQAssetSourceUpdate::RemoveSource(theme, first));
    EXPECT_NE(SourceNamed(theme, u"first.swf"), nullptr);
    const std::string heading =
        "*** ERROR: Cannot remove source asset \"first.swf\" due to the following dependencies:";
    EXPECT_EQ(LinesFrom(errors, heading),
              (std::vector<std::string>{heading, "***          Dependent asset: \"second.swf\"", "", ""}));
    // The line before the heading was the current (empty) line the heading closed.
    ASSERT_GE(errors.GetCount(), before + 3);
    EXPECT_EQ(errors.GetLine(errors.GetCount() - 2).colour, VQOutput::kColourWarning);
    EXPECT_FALSE(design.Raised());
}

// A source read again that now defines names another source holds: the update heading
// and one line a name, and the names stay the other source's.
TEST(DesignerAssetReports, AnUpdateOfKnownNamesListsTheDuplicates) {
    const std::string folder = TestFolder("asset-reports");
    ImportedDesign design(folder);
    const std::string other = folder + "other.swf";
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/cycle_next.swf", other);
    VQCAssetTheme& theme = *design.doc.GetTheme();
    ASSERT_TRUE(theme.ImportSourceFile(Path(other), 2, nullptr, nullptr, false, false));
    VQCAssetSource* source = SourceNamed(theme, u"other.swf");
    ASSERT_NE(source, nullptr);
    std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", other,
                               std::filesystem::copy_options::overwrite_existing);
    design.told.clear();
    EXPECT_TRUE(VQAssetSourceUpdate::UpdateAssetFromSource(true, source, theme));
    const std::vector<std::string> lines =
        LinesFrom(design.doc.GetOutput(2), "*** WARNING: Duplicate assets ignored during asset file update:");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "***          Duplicate asset: \"PlainPanel\""), lines.end());
    EXPECT_FALSE(design.Raised());
}

// A movie with a tag no class takes, imported into a design: the warning as the product
// words it, on the design's Errors and Warnings.
TEST(DesignerAssetReports, AnImportedMoviesUnsupportedTagIsWarnedAbout) {
    const std::string folder = TestFolder("asset-reports");
    Bytes movie = ReadAll(std::string(VQ_THEME_MOVIES_DIR) + "/cycle_next.swf");
    ASSERT_GT(movie.size(), 21u);
    ASSERT_EQ(movie[0], 'F');
    const size_t bits = 5 + 4 * size_t(movie[8] >> 3);
    const size_t firstTag = 8 + (bits + 7) / 8 + 4;
    const uint8_t tag[] = {0x44, 0x11, 0, 0, 0, 0};  // FileAttributes (69), four bytes
    movie.insert(movie.begin() + std::ptrdiff_t(firstTag), std::begin(tag), std::end(tag));
    const uint32_t length = uint32_t(movie.size());
    for (size_t i = 0; i < 4; ++i) movie[4 + i] = uint8_t(length >> (8 * i));
    WriteAll(folder + "tagged.swf", movie);
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetPathName(Path(folder + "a.vqcd"));
    ASSERT_TRUE(doc.GetTheme()->ImportSourceFile(Path(folder + "tagged.swf"), 2, nullptr, nullptr, false, false));
    std::string all;
    for (int i = 0; i < doc.GetOutput(2).GetCount(); ++i) all += doc.GetOutput(2).GetText(i).ToUtf8() + "|";
    EXPECT_TRUE(
        HasLine(doc.GetOutput(2),
                "*** WARNING: Unsupported Tag Found:   Tag ID = 69   Tag Length = 4   Tag Name = tagFileAttributes "))
        << all;
}
