// The document's import flows (the Open dialog, files dropped from the desktop), the
// repair of the presentation after the theme's assets went, and theme fonts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "assets/core/VQAssetHost.h"
#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/design/VQCAssetDesignElement.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "document_test_support.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationAspect.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQCPresentationPointAction.h"
#include "studio/document/document/VQAppThemeDoc.h"

namespace {

using namespace doc_test;
using R = VQDocumentReaction;

// A gradient picture (ImageMagick); false when it could not be made.
bool MakePicture(const std::string& path, int width = 24, int height = 16) {
    std::string tool = "convert";
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (std::filesystem::exists(candidate)) tool = candidate;
    const std::string command = tool + " -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:red-blue '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// Answers the Open dialog with chosen files and records the texts shown.
class ImportHost : public RecordingHost {
public:
    std::vector<VQString> chosen;
    bool confirm = true;
    int dialogs = 0;
    VQString filter, extension, importFolder;
    std::vector<VQString> statusTexts;
    std::vector<VQString> messageTexts;

    bool ChooseImportFiles(const VQString& f, const VQString& e, std::vector<VQString>& paths) override {
        ++dialogs;
        filter = f;
        extension = e;
        if (!confirm) return false;
        paths = chosen;
        return true;
    }
    void SetImportFolder(const VQString& folder) override { importFolder = folder; }
    void SetProgressText(const VQString& text, int32_t) override { statusTexts.push_back(text); }
    Answer ShowMessage(uint32_t id, const VQString& text, Icon icon, Buttons buttons) override {
        messageTexts.push_back(text);
        return RecordingHost::ShowMessage(id, text, icon, buttons);
    }
};

// What the library tells the author of a refused file.
class LibraryMessages : public VQAssetHost {
public:
    LibraryMessages() : m_previous(VQSetAssetHost(this)) {}
    ~LibraryMessages() override { VQSetAssetHost(m_previous); }
    LibraryMessages(const LibraryMessages&) = delete;
    LibraryMessages& operator=(const LibraryMessages&) = delete;
    void ShowOneTimeNotice(uint32_t, const VQString& text, const VQString&, VQMessageButtons, VQMessageIcon) override {
        texts.push_back(text);
    }
    void ShowMessage(const VQString& text, VQMessageIcon) override { texts.push_back(text); }
    std::vector<VQString> texts;

private:
    VQAssetHost* m_previous;
};

// The sample presentation on its theme, in a folder of its own beside the files to import.
struct ImportDocument : ::testing::Test {
    ImportHost host;
    LibraryMessages library;
    std::unique_ptr<VQAppThemeDoc> doc;
    std::string folder;

    void SetUp() override {
        folder = TestFolder("import");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder + "sample.vqct");
        doc = std::make_unique<VQAppThemeDoc>(host);
        ASSERT_TRUE(doc->LoadThemeFile(Path(folder + "sample.vqct"), true, true));
        ASSERT_NE(doc->GetTheme(), nullptr);
    }
    void TearDown() override { doc.reset(); }
    VQCAsset* Asset(const char16_t* name) const { return doc->GetTheme()->FindByName(VQString(name)); }
    // The category of the asset imported from a file (the folder holding it), or null.
    static VQCAsset* CategoryOf(const std::string& file, VQCAsset* folder) {
        VQCAssetList* categories = folder->GetChildren();
        for (VQPosition c = categories->GetHeadPosition(); c;) {
            auto* category = dynamic_cast<VQCAsset*>(categories->GetNext(c));
            VQCAssetList* assets = category ? category->GetChildren() : nullptr;
            for (VQPosition a = assets ? assets->GetHeadPosition() : nullptr; a;) {
                auto* asset = dynamic_cast<VQCAsset*>(assets->GetNext(a));
                if (asset && asset->GetSource() && asset->GetSource()->GetNativePath() == file) return category;
            }
        }
        return nullptr;
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(folder + name) << text;
        return folder + name;
    }
};

TEST_F(ImportDocument, TheDialogsFilesAreImportedInItsOrder) {
    ASSERT_TRUE(MakePicture(folder + "first.png"));
    ASSERT_TRUE(MakePicture(folder + "second.png", 10, 30));
    host.chosen = {Path(folder + "first.png"), Path(folder + "second.png")};
    const size_t stepsBefore = doc->GetUndoNames().size();

    EXPECT_FALSE(doc->ImportAssets(VQAppThemeDoc::kImportMedia, nullptr));

    EXPECT_NE(Asset(u"first.png"), nullptr);
    EXPECT_NE(Asset(u"second.png"), nullptr);
    EXPECT_EQ(doc->GetUndoNames().size(), stepsBefore + 2);
    // The dialog offers the supported kinds, starting on the last pair, and remembers the folder.
    EXPECT_TRUE(
        host.filter.ToUtf8().ends_with("|All Supported Formats|*.wmv;*.avi;*.wma;*.mp3;*.wav;*.swf;*.bmp;"
                                       "*.dib;*.gif;*.jpg;*.png;*.tga;*.tif"));
    EXPECT_EQ(host.extension, VQString(u"swf"));
    EXPECT_EQ(host.importFolder.ToUtf8() + "/", folder);
    const std::vector<VQString> expectedStatus = {VQString(u"Loading Asset: \"first.png\""),
                                                  VQString(u"Loading Asset: \"second.png\"")};
    EXPECT_EQ(host.statusTexts, expectedStatus);
    // The views let go of the theme and take it back once.
    EXPECT_EQ(host.Count(R::kBeginAssetImport), 1);
    EXPECT_EQ(host.Count(R::kEndAssetImport), 1);
}

TEST_F(ImportDocument, ACancelledDialogImportsNothing) {
    ASSERT_TRUE(MakePicture(folder + "first.png"));
    host.chosen = {Path(folder + "first.png")};
    host.confirm = false;
    const std::vector<VQString> steps = doc->GetUndoNames();
    EXPECT_FALSE(doc->ImportAssets(VQAppThemeDoc::kImportMedia, nullptr));
    EXPECT_EQ(host.dialogs, 1);
    EXPECT_EQ(Asset(u"first.png"), nullptr);
    EXPECT_EQ(doc->GetUndoNames(), steps);
    EXPECT_EQ(host.Count(R::kBeginAssetImport), 0);
}

// Unreadable, unsupported and damaged files: each is reported, nothing of the theme or
// of the author's earlier steps is lost. Without the mend the drop's empty step (dropped
// by the undo manager) was "undone", taking back the author's previous import.
TEST_F(ImportDocument, ADropOfNothingImportableLeavesTheStepsAsTheyWere) {
    ASSERT_TRUE(MakePicture(folder + "kept.png"));
    ASSERT_TRUE(doc->ImportAssetFile(folder + "kept.png", VQAppThemeDoc::kImportMedia, nullptr));
    const std::vector<VQString> steps = doc->GetUndoNames();
    ASSERT_FALSE(steps.empty());
    const std::vector<std::string> dropped = {
        folder + "missing.png",
        Write("notes.txt", "nothing any reader knows"),
        Write("damaged.png", "\x89PNG\r\n\x1a\n but nothing after the signature"),
    };
    library.texts.clear();

    EXPECT_TRUE(doc->ImportDroppedFiles(dropped, nullptr));

    ASSERT_EQ(library.texts.size(), dropped.size());
    for (const VQString& text : library.texts) EXPECT_FALSE(text.IsEmpty());
    EXPECT_EQ(doc->GetUndoNames(), steps);
    EXPECT_TRUE(doc->GetRedoNames().empty());
    EXPECT_NE(Asset(u"kept.png"), nullptr);
}

TEST_F(ImportDocument, ADropIsOneStepNamingItsFileCount) {
    ASSERT_TRUE(MakePicture(folder + "good.png"));
    const std::vector<VQString> steps = doc->GetUndoNames();
    const std::vector<std::string> dropped = {folder + "good.png", Write("bad.png", "not a picture")};

    EXPECT_TRUE(doc->ImportDroppedFiles(dropped, nullptr));

    std::vector<VQString> expected = steps;
    expected.insert(expected.begin(), VQString(u"Import 2 Dropped Theme Asset Files."));
    EXPECT_EQ(doc->GetUndoNames(), expected);
    EXPECT_NE(Asset(u"good.png"), nullptr);
    doc->OnUndo(-1);
    EXPECT_EQ(Asset(u"good.png"), nullptr);
    EXPECT_EQ(doc->GetUndoNames(), steps);
}

// Dropped paths have no length limit of their own: a file 12 folders of 100 characters
// deep, with a name of 200, is imported like any other.
TEST_F(ImportDocument, AFileDroppedFromADeepFolderUnderALongNameIsImported) {
    std::string deep = folder;
    for (int i = 0; i < 12; ++i) deep += std::string(100, char('a' + i)) + "/";
    std::filesystem::create_directories(deep);
    const std::string name = std::string(200, 'p') + ".png";
    ASSERT_TRUE(MakePicture(deep + name));
    ASSERT_GT(deep.size() + name.size(), size_t(1400));

    EXPECT_TRUE(doc->ImportDroppedFiles({deep + name}, nullptr));

    VQCAsset* asset = doc->GetTheme()->FindByName(VQString::FromUtf8(name));
    ASSERT_NE(asset, nullptr);
    ASSERT_NE(asset->GetSource(), nullptr);
    EXPECT_EQ(asset->GetSource()->GetNativePath(), deep + name);
    EXPECT_TRUE(library.texts.empty());
}

// Files imported with no category (dropped on the frame, the ribbon's import) went to the
// theme's own media folders, which no gallery tab shows: the author never saw them, and
// dropping the file again on a tab was refused as a file already used. They now land in
// the author's Presentation Media category of their kind.
TEST_F(ImportDocument, MediaWithoutACategoryLandInTheAuthorsCategoryOfTheirKind) {
    VQCAsset* displayed = doc->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
    VQCAsset* pictures = displayed->FindChildByName(VQString(u"Pictures"));
    VQCAsset* sounds = displayed->FindChildByName(VQString(u"Sounds"));
    ASSERT_NE(pictures, nullptr);
    ASSERT_NE(sounds, nullptr);
    const std::string corpus = VQ_CORPUS_DIR;
    const struct {
        std::string file;
        VQCAsset* category;
    } cases[] = {
        {corpus + "/visual/blend_modes/multiply/expected.png", pictures},
        {corpus + "/avm1/sound_start_stop/sound.mp3", sounds},
        // A movie is kept whole, as one dropped on a tab.
        {corpus + "/avm1/sound_start_stop/test.swf", pictures},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(doc->DefaultMediaCategory(c.file), c.category);
        EXPECT_TRUE(doc->ImportDroppedFiles({c.file}, nullptr));
        ASSERT_FALSE(doc->GetUndoNames().empty());
        EXPECT_EQ(doc->GetUndoNames().front(), VQString(u"Import 1 Dropped Theme Asset Files."));
        EXPECT_EQ(CategoryOf(c.file, displayed), c.category);
    }
    for (const VQString& text : library.texts) ADD_FAILURE() << text.ToUtf8();

    // The ribbon's import: a picture chosen in the dialog goes to Pictures too.
    ASSERT_TRUE(MakePicture(folder + "chosen.png"));
    host.chosen = {Path(folder + "chosen.png")};
    doc->ImportAssets(VQAppThemeDoc::kImportMedia, nullptr);
    EXPECT_EQ(CategoryOf(folder + "chosen.png", displayed), pictures);
    // A chosen category still counts.
    ASSERT_TRUE(MakePicture(folder + "placed.png"));
    EXPECT_TRUE(doc->ImportDroppedFiles({folder + "placed.png"}, sounds));
    EXPECT_EQ(CategoryOf(folder + "placed.png", displayed), sounds);
}

// Without a category of the file's kind (removed by the author), the first one takes it.
TEST_F(ImportDocument, MediaWithoutACategoryOfTheirKindLandInTheFirstCategory) {
    VQCAsset* displayed = doc->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
    VQCAsset* sounds = displayed->FindChildByName(VQString(u"Sounds"));
    ASSERT_NE(sounds, nullptr);
    {
        VQUndoTransaction step(u"Delete Asset Folder");
        ASSERT_TRUE(displayed->RemoveChild(sounds));
    }
    const std::string sound = std::string(VQ_CORPUS_DIR) + "/avm1/sound_start_stop/sound.mp3";
    VQPosition position = displayed->GetChildren()->GetHeadPosition();
    VQCAsset* first = position ? dynamic_cast<VQCAsset*>(displayed->GetChildren()->GetNext(position)) : nullptr;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(doc->DefaultMediaCategory(sound), first);
    EXPECT_TRUE(doc->ImportDroppedFiles({sound}, nullptr));
    EXPECT_EQ(CategoryOf(sound, displayed), first);
}

TEST(BrokenActionList, ListsElevenNamesAtMost) {
    std::vector<VQString> names;
    for (int i = 1; i <= 15; ++i) names.push_back(VQString::FromUtf8("Actor" + std::to_string(i)));
    const struct {
        size_t count;
        std::string expected;
    } cases[] = {
        {0, ""},
        {1, "\tActor1\n"},
        {11,
         "\tActor1\n\tActor2\n\tActor3\n\tActor4\n\tActor5\n\tActor6\n\tActor7\n\tActor8\n\tActor9\n\tActor10\n"
         "\tActor11\n"},
        {15,
         "\tActor1\n\tActor2\n\tActor3\n\tActor4\n\tActor5\n\tActor6\n\tActor7\n\tActor8\n\tActor9\n\tActor10\n"
         "\tActor11\n\t(more)...\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<VQString> some(names.begin(), names.begin() + long(c.count));
        EXPECT_EQ(VQAppThemeDoc::FormatBrokenActionList(some).ToUtf8(), c.expected);
    }
}

// The Studio's actions of the presentation's scenes (the layouts' points).
std::vector<VQCPresentationPointAction*> StudioActions(VQCPresentation& p) {
    std::vector<VQCPresentationPointAction*> found;
    for (VQUndoObject* object : *p.GetLayouts()) {
        auto* layout = static_cast<VQPresentationLayout*>(object);
        for (int i = 0; i < layout->GetPointCount(); ++i)
            for (VQUndoObject* a : *layout->GetPointByIndex(i)->GetActions())
                if (auto* action = VQDynamicCast<VQCPresentationPointAction>(static_cast<VQObject*>(a)))
                    found.push_back(action);
    }
    return found;
}

// A design element "Slide" among the theme's actors with one sequence action,
// "VQAddActor" of 1500 ms, and actions on it in the first scene.
struct BrokenActions : ImportDocument {
    VQCAssetDesignElement* element = nullptr;

    void SetUp() override {
        ImportDocument::SetUp();
        VQCAsset* actors = doc->GetTheme()->FindChildByName(VQString(u"Actors"));
        ASSERT_NE(actors, nullptr);
        VQUndoRecordingSuspender quiet;
        element = VQNewHeld<VQCAssetDesignElement>();
        element->SetName(u"Slide");
        ASSERT_TRUE(actors->AddChild(element));
        element->Release();
        ASSERT_NE(element->GetSequenceActionsFolder(), nullptr);
        auto* sequence = VQNewHeld<VQCAssetSequenceAction>();
        sequence->SetName(u"VQAddActor");
        sequence->SetDuration(1500);
        ASSERT_TRUE(element->GetSequenceActionsFolder()->AddChild(sequence));
        sequence->Release();
    }
    // An action of the element in the first scene; the stored asset name is assetName.
    VQCPresentationPointAction* AddAction(const char16_t* actionName, const char16_t* assetName = u"Slide") {
        VQUndoRecordingSuspender quiet;
        VQPresentationLayout* layout = doc->GetPresentation()->GetRootLayout();
        auto* action = new VQCPresentationPointAction(element, 900, 1, VQString(actionName), VQString(), 0);
        action->SetRefCounted();
        action->AddRef();
        action->SetSymbolName(VQString(assetName));
        layout->GetPointByIndex(1)->AddAction(action);
        action->Release();
        return action;
    }
};

// An action whose actor asset is gone is listed by the asset's name (once however many
// actions named it); one whose asset stays but whose sequence went, as "asset.sequence".
// Both leave their scene in the step that changed the assets, and undo brings them back.
// An action whose sequence is there takes its duration.
TEST_F(BrokenActions, ActionsThatLostTheirAssetsAreListedAndRemoved) {
    VQCPresentation* p = doc->GetPresentation();
    AddAction(u"VQAddActor", u"Gone Actor");
    AddAction(u"VQRemoveActor", u"Gone Actor");
    AddAction(u"VQNoSuchAction");
    VQCPresentationPointAction* kept = AddAction(u"VQAddActor");
    {
        VQUndoRecordingSuspender quiet;
        kept->SetDuration(10);
    }
    const size_t countBefore = StudioActions(*p).size();
    host.messages.clear();
    {
        VQUndoTransaction step(u"Update");
        doc->CollectBrokenActions();
    }
    // In the order the scene holds its actions (a point keeps the newest first).
    const std::vector<VQString> expected = {VQString(u"Slide.VQNoSuchAction"), VQString(u"Gone Actor")};
    EXPECT_EQ(doc->GetLastBrokenActions(), expected);
    EXPECT_EQ(StudioActions(*p), std::vector<VQCPresentationPointAction*>{kept});
    EXPECT_EQ(kept->GetDuration(), 1500);
    ASSERT_EQ(host.messages, std::vector<uint32_t>{VQAppThemeDoc::kStringBrokenActions});
    EXPECT_NE(host.messageTexts.back().ToUtf8().find("deleted:\r\n\tSlide.VQNoSuchAction\n\tGone Actor\n\r\n"),
              std::string::npos)
        << host.messageTexts.back().ToUtf8();

    doc->OnUndo(-1);
    EXPECT_EQ(StudioActions(*p).size(), countBefore);
}

TEST_F(BrokenActions, AnIntactPresentationReportsNothing) {
    AddAction(u"VQAddActor");
    host.messages.clear();
    doc->CollectBrokenActions();
    EXPECT_TRUE(doc->GetLastBrokenActions().empty());
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(StudioActions(*doc->GetPresentation()).size(), 1u);
}

}  // namespace

namespace {

// The bounding box of the pixels that differ from the top-left one.
struct Content {
    int left = 0, top = 0, right = -1, bottom = -1;
};
Content ContentOf(const VQMemoryDIB& picture) {
    const int w = picture.GetWidth(), h = std::abs(picture.GetHeight()), bytes = picture.GetBitsPerPixel() / 8;
    auto colour = [&](int x, int y) {
        const uint8_t* p = picture.GetRow(y) + size_t(x) * size_t(bytes);
        return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
    };
    const uint32_t background = colour(0, 0);
    Content c{w, h, -1, -1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (colour(x, y) != background) {
                c.left = std::min(c.left, x), c.right = std::max(c.right, x);
                c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
            }
    return c;
}

}  // namespace

// A picture smaller than the stage keeps its stage size in the thumbnail: the thumbnail
// shows the whole stage, so a 200-pixel picture on an 800-pixel stage fills a quarter
// of the thumbnail's width, centred; it is never enlarged to fill the cell.
TEST_F(ImportDocument, ADroppedPicturesThumbnailShowsItAtItsSizeOnTheStage) {
    ASSERT_TRUE(MakePicture(folder + "picture.png", 200, 150));
    VQCAsset* media = doc->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(doc->ImportDroppedFiles({folder + "picture.png"}, media));
    VQCAsset* picture = nullptr;
    for (VQUndoObject* element : *media->GetChildren())
        if (static_cast<VQCAsset*>(element)->GetSymbolName() == VQString(u"picture.png"))
            picture = static_cast<VQCAsset*>(element);
    ASSERT_NE(picture, nullptr);
    const VQPresentationAspect* aspect = doc->GetTheme()->GetDefaultAspect();
    ASSERT_NE(aspect, nullptr);
    const int stageWidth = aspect->GetWidth() / 20, stageHeight = aspect->GetHeight() / 20;
    ASSERT_GT(stageWidth, 200);

    const int width = 260, height = width * stageHeight / stageWidth;
    picture->SetPreviewSize(width, height);
    ASSERT_NE(picture->GetPreviewImage(), nullptr);
    const Content c = ContentOf(*picture->GetPreviewImage());
    const int expected = width * 200 / stageWidth;
    EXPECT_NEAR(c.right - c.left + 1, expected, 3);
    EXPECT_NEAR(c.left, (width - expected) / 2.0, 3);
    EXPECT_NEAR(c.top + c.bottom, height - 1, 4);
}
