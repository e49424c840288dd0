// The batch pass "/D2T": in process over a themes folder, and the real program run
// without a display.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "assets/theme/VQCAssetTheme.h"
#include "designer/batch/VQDesignBatch.h"
#include "designer/document/VQDesignerDoc.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;
namespace fs = std::filesystem;

namespace {

// Saves a design of the sample theme at path; with autoSavedDesigner, then auto-saves it
// under that designer's name (the saved streams keep the first one).
void SaveDesign(const std::string& path, uint8_t idByte, const char16_t* autoSavedDesigner = nullptr) {
    RecordingHost host;
    VQDesignerDoc doc(host);
    VQDocumentContents contents;
    contents.theme = NewSampleTheme(idByte, 1, 0);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = NewStudioShow();
    doc.TakeContents(contents);
    fs::create_directories(fs::path(path).parent_path());
    const VQString target = Path(path);
    ASSERT_TRUE(doc.DoSave(&target, true));
    if (!autoSavedDesigner) return;
    {
        VQUndoTransaction step(u"Designer");
        doc.GetTheme()->SetDesignerName(VQString(autoSavedDesigner));
    }
    ASSERT_TRUE(doc.AutoSave());
}

std::string TextOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Three designs, one of them damaged (its storage is cut short).
std::string MakeThemesTree(const std::string& folder) {
    const std::string themes = folder + "Themes/";
    SaveDesign(themes + "alpha.vqcd", 0x31);
    SaveDesign(themes + "nested/deeper/beta.vqcd", 0x32);
    SaveDesign(themes + "gamma.vqcd", 0x33);
    Bytes bytes = ReadAll(themes + "gamma.vqcd");
    bytes.resize(bytes.size() / 3);
    WriteAll(themes + "gamma.vqcd", bytes);
    return themes;
}

}  // namespace

TEST(DesignBatch, PublishesDesignsWithoutAPublishedTheme) {
    const std::string themes = MakeThemesTree(TestFolder("batch"));
    // A design already published is left alone.
    SaveDesign(themes + "done.vqcd", 0x34);
    WriteAll(themes + "done.vqct", Bytes{'o', 'l', 'd'});
    // Auto-saved streams are not recovered: the pass asks nothing and publishes what was
    // saved.
    SaveDesign(themes + "later.vqcd", 0x35, u"Grace");
    std::ostringstream errors;
    const VQDesignBatchResult result = VQDesignBatch::Run(themes, errors);
    EXPECT_EQ(result.found, 5);
    EXPECT_EQ(result.skipped, 1);
    EXPECT_EQ(result.published, 3);
    EXPECT_EQ(result.failed, 1);
    EXPECT_TRUE(fs::exists(themes + "alpha.vqct"));
    EXPECT_TRUE(fs::exists(themes + "nested/deeper/beta.vqct"));
    EXPECT_FALSE(fs::exists(themes + "gamma.vqct"));
    EXPECT_EQ(ReadAll(themes + "done.vqct"), (Bytes{'o', 'l', 'd'}));
    EXPECT_NE(errors.str().find(themes + "gamma.vqcd: "), std::string::npos) << errors.str();
    EXPECT_EQ(errors.str().find("alpha"), std::string::npos);
    // The Studio lists what was published.
    FolderThemes index(themes);
    EXPECT_EQ(index.GetIndex().GetRecords().size(), 3u);
    RecordingHost host;
    VQAppThemeDoc studio(host);
    ASSERT_TRUE(studio.LoadThemeFile(Path(themes + "later.vqct"), true, true));
    EXPECT_EQ(studio.GetTheme()->GetDesignerName(), VQString(u"Ada"));
}

TEST(DesignBatch, EmptyOrMissingFolderDoesNothing) {
    std::ostringstream errors;
    const VQDesignBatchResult result = VQDesignBatch::Run(TestFolder("batch") + "absent", errors);
    EXPECT_EQ(result.found, 0);
    EXPECT_TRUE(errors.str().empty());
}

// The real program with no display: two published themes, the damaged design named on
// the error stream, a failing exit status. The error stream holds that one line and
// nothing else: a program that tried to open a window without a display would say so
// there (and fail even when every design was published).
TEST(DesignerProgram, D2TRunsWithoutAWindow) {
    const std::string folder = TestFolder("program");
    const std::string themes = MakeThemesTree(folder);
    const std::string log = folder + "stderr.txt";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VQ_DESIGNER_PROGRAM_FOLDER='" + folder + "' '" +
                                VQ_DESIGNER_PATH + "' some/file.vqcd /D2T >/dev/null 2>'" + log + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(fs::exists(themes + "alpha.vqct"));
    EXPECT_TRUE(fs::exists(themes + "nested/deeper/beta.vqct"));
    EXPECT_FALSE(fs::exists(themes + "gamma.vqct"));
    const std::string errors = TextOf(ReadAll(log));
    ASSERT_FALSE(errors.empty());
    const std::string prefix = themes + "gamma.vqcd: ";
    EXPECT_EQ(errors.rfind(prefix, 0), 0u) << errors;
    EXPECT_NE(errors.find("\"gamma.vqcd\" is either corrupt"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(errors.back(), '\n');

    // Run again: everything that could be published is, and the damaged one fails again.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    fs::remove(themes + "gamma.vqcd");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    EXPECT_EQ(TextOf(ReadAll(log)), "");
}
