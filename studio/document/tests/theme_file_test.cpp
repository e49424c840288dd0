// The published theme file: written and read back, the theme information record in
// both versions, missing streams, and applying a theme that cannot be read.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/archive/VQArchive.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"
#include "studio/document/file/VQDocumentStreams.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;
namespace DS = VQDocumentStreams;

namespace {

// Copies a theme file leaving out one stream.
void CopyWithout(const std::string& from, const std::string& to, const char16_t* left) {
    // A failed ASSERT in this void helper returns from the helper only; the calling test records
    // the failure and runs on with an incomplete copy.
    VQStorage in;
    ASSERT_TRUE(in.Open(Path(from), VQStorage::kOpenRead));
    VQStorage out;
    ASSERT_TRUE(out.Open(Path(to), VQStorage::kOpenCreate));
    // Only the four streams named here are carried over, so a stream the format gains must be
    // added to this list, or each cut copy would lack that one too.
    for (const char16_t* name : {DS::kThemeInfo, DS::kThemeAsset, DS::kSampleLibrary, DS::kSamplePresentation}) {
        // Both names are wrapped in VQString so that their text is compared; comparing the bare
        // pointers would compare addresses.
        if (VQString(name) == VQString(left)) continue;
        VQArchive reader(&in, DS::kLoadMode);
        VQStreamFile* stream = reader.OpenStream(VQString(name), VQStorage::kStreamRead);
        ASSERT_NE(stream, nullptr);
        // The whole stream goes through memory in one piece, its length narrowed to 32 bits.
        const Bytes bytes = reader.ReadBytes(uint32_t(stream->GetLength()));
        VQArchive writer(&out, DS::kStoreMode);
        ASSERT_NE(writer.OpenStream(VQString(name), VQStorage::kStreamWrite), nullptr);
        writer.Write(bytes.data(), uint32_t(bytes.size()));
        writer.CloseStream();
    }
    out.Close();
}

}  // namespace

TEST(ThemeFile, WrittenThemeReadsBackWithItsSampleAsAPresentationOfItsOwn) {
    const std::string folder = TestFolder("theme");
    // The 3 and the 1 come back below as the major and minor version.
    VQCAssetTheme* theme = NewSampleTheme(0x10, 3, 1);
    VQCPresentation* sample = NewStudioShow();
    ASSERT_TRUE(VQThemeFile::Write(Path(folder + "t.vqct"), *theme, nullptr, sample));

    VQDocumentContents read;
    // With true the sample's library and presentation are read along with the theme; with false
    // only the theme is.
    VQThemeFile::Read(Path(folder + "t.vqct"), true, read);
    ASSERT_NE(read.theme, nullptr);
    EXPECT_EQ(read.theme->GetThemeId(), theme->GetThemeId());
    EXPECT_EQ(read.theme->GetVersionMajor(), 3u);
    EXPECT_EQ(read.theme->GetDesignerName(), VQString(u"Ada"));
    EXPECT_EQ(read.theme->GetDictionary()->GetDefinitionCount(), theme->GetDictionary()->GetDefinitionCount());
    ASSERT_NE(read.library, nullptr);
    // This compares pointers: the theme must refer to the very library object that the contents
    // hold, not to an equal copy.
    EXPECT_EQ(read.theme->GetPresentationLibrary(), read.library);
    ASSERT_NE(read.presentation, nullptr);
    EXPECT_EQ(read.presentation->GetSections()->GetCount(), sample->GetSections()->GetCount());
    // A sample read from a theme gets a fresh ID, whereas a show saved and reopened keeps its own
    // (see the last test).
    EXPECT_NE(read.presentation->GetUniqueID(), sample->GetUniqueID());
    // The sample is not used after this point, but the theme is kept until the end because the
    // index record is compared with it.
    sample->Release();

    // The installed-theme index reads the information stream the writer made.
    ThemeInfoRecord record;
    ASSERT_TRUE(VQThemeIndex::ReadThemeInfo(folder + "t.vqct", record));
    EXPECT_EQ(record.thinVersion, 2);
    EXPECT_EQ(record.themeId, theme->GetThemeId());
    EXPECT_EQ(record.versionMinor, 1u);
    EXPECT_EQ(record.name, VQString(u"Plain"));
    theme->Release();
}

TEST(ThemeFile, ThemeOnlyReadLeavesTheSampleAlone) {
    const std::string folder = TestFolder("theme");
    WriteSampleThemeFile(folder + "t.vqct");
    VQDocumentContents read;
    VQThemeFile::Read(Path(folder + "t.vqct"), false, read);
    EXPECT_NE(read.theme, nullptr);
    EXPECT_EQ(read.library, nullptr);
    EXPECT_EQ(read.presentation, nullptr);
}

TEST(ThemeFile, AMissingStreamFailsTheReadWithCauseEight) {
    const std::string folder = TestFolder("theme");
    WriteSampleThemeFile(folder + "t.vqct");
    // The asset stream is needed even for a theme-only read. The two sample streams are cut with
    // readSample true, because only such a read hands back a library and a presentation.
    struct Case {
        const char16_t* left;
        bool readSample;
    } cases[] = {{DS::kThemeAsset, false}, {DS::kSampleLibrary, true}, {DS::kSamplePresentation, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(VQString(c.left).ToUtf8());
        // Each pass cuts the complete file afresh, so exactly one stream is absent at a time.
        CopyWithout(folder + "t.vqct", folder + "cut.vqct", c.left);
        VQDocumentContents read;
        // A try block instead of EXPECT_THROW, because the cause inside the exception is checked
        // too. An exception of another type is not caught here and fails the test.
        try {
            VQThemeFile::Read(Path(folder + "cut.vqct"), c.readSample, read);
            ADD_FAILURE() << "read without the stream";
        } catch (const VQArchiveException& e) {
            EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
        }
        // Even where the theme's own streams are intact and just a sample stream is gone, no
        // half-read contents are handed back.
        EXPECT_TRUE(read.IsEmpty());
    }
}

TEST(ThemeFile, AFailedApplyLeavesTheDocumentAsItWasAndSaysWhy) {
    const std::string folder = TestFolder("theme");
    WriteSampleThemeFile(folder + "t.vqct");
    // The theme itself stays readable in this copy; the load fails only because the sample is
    // asked for as well.
    CopyWithout(folder + "t.vqct", folder + "nopr.vqct", DS::kSamplePresentation);
    RecordingHost host;
    VQAppThemeDoc doc(host);
    BindShowToTheme(doc, folder + "t.vqct");
    VQPresentation* before = doc.GetPresentation();
    VQCAssetTheme* themeBefore = doc.GetTheme();

    // Without the mend the document was emptied before the read and stayed empty.
    EXPECT_FALSE(doc.LoadThemeFile(Path(folder + "nopr.vqct"), false, true));
    // Same addresses as before, so the old objects were kept rather than rebuilt.
    EXPECT_EQ(doc.GetPresentation(), before);
    EXPECT_EQ(doc.GetTheme(), themeBefore);
    ASSERT_FALSE(host.messages.empty());
    EXPECT_EQ(host.messages.back(), VQAppThemeDoc::kStringCorrupt);

    // The same document must still accept a good file after the failed one.
    EXPECT_TRUE(doc.LoadThemeFile(Path(folder + "t.vqct"), true, true));
    EXPECT_NE(doc.GetPresentation(), before);
    EXPECT_NE(doc.GetRenderer(), nullptr);
}

TEST(ThemeFile, AFileThatIsNoStorageIsAFileError) {
    const std::string folder = TestFolder("theme");
    WriteAll(folder + "junk.vqct", Bytes(5000, 0x41));
    VQDocumentContents read;
    // Neither junk bytes nor an absent file gets as far as the archive error a missing stream
    // gives, so a caller can tell the two kinds of failure apart.
    EXPECT_THROW(VQThemeFile::Read(Path(folder + "junk.vqct"), true, read), VQFileException);
    EXPECT_THROW(VQThemeFile::Read(Path(folder + "absent.vqct"), true, read), VQFileException);
}

namespace {

// A copy of the installed themes folder in the test's own folder, read in its place: a
// storage file open for reading is locked against other openers, and tests run side by
// side.
std::string CopyOfInstalledThemes(const std::string& folder) {
    const std::string themes = folder + "Themes";
    std::filesystem::create_directories(themes);
    // Overwriting is needed because several tests use the same folder name and a copy may already
    // be there. Copying this one file is also what lets the tests expect exactly one index record.
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", themes + "/sample.vqct",
                               std::filesystem::copy_options::overwrite_existing);
    return themes;
}

}  // namespace

TEST(ThemeFile, TheInstalledSampleThemeIsIndexedAndAppliesWithItsSample) {
    FolderThemes installed(CopyOfInstalledThemes(TestFolder("theme")));
    // ASSERT rather than EXPECT, since the next line takes element 0.
    ASSERT_EQ(installed.GetIndex().GetRecords().size(), 1u) << "vqsample writes it at build time";
    const ThemeInfoRecord& record = installed.GetIndex().GetRecords()[0];
    EXPECT_EQ(record.name, VQString(u"Plain"));
    RecordingHost host;
    VQAppThemeDoc doc(host);
    ASSERT_TRUE(doc.LoadThemeFile(Path(record.filePath), true, true)) << doc.GetLastError().ToUtf8();
    EXPECT_EQ(doc.GetPresentation()->GetSections()->GetCount(), 3);
    EXPECT_NE(doc.GetTheme()->GetDictionary()->FindByName(VQString(u"SamplePicture")), nullptr);
}

namespace {

// The actions of the scenes of every act (a layout's own scene aside).
int SceneActionCount(const VQPresentation& presentation) {
    int count = 0;
    VQPresentationSectionList* acts = presentation.GetSections();
    VQPosition position = acts->GetHeadPosition();
    // GetNext returns the section at the position and moves the position on; it becomes null after
    // the last one, so an empty list gives 0.
    while (position) {
        const auto* act = static_cast<VQPresentationSection*>(acts->GetNext(position));
        for (int i = 0; i < act->GetPointCount(); ++i) count += act->GetPointAt(i)->GetActions()->GetCount();
    }
    return count;
}

}  // namespace

TEST(ThemeFile, AShowStartedFromTheInstalledSampleReopensOnItAndSavesAgainByteForByte) {
    // The sample's acts, scenes and actions of the theme's actors (texts, pictures, the
    // chime, custom actions), saved, found again through the index, saved again.
    const std::string folder = TestFolder("theme");
    FolderThemes installed(CopyOfInstalledThemes(folder));
    ASSERT_EQ(installed.GetIndex().GetRecords().size(), 1u);
    RecordingHost host;
    // Reopening the show finds its theme through this locator. The index is declared before both
    // documents and so outlives them.
    host.locator = &installed;
    VQAppThemeDoc started(host);
    ASSERT_TRUE(started.LoadThemeFile(Path(installed.GetIndex().GetRecords()[0].filePath), true, true));
    const int actions = SceneActionCount(*started.GetPresentation());
    // Guards the later comparison: if the sample had no actions, 0 would equal 0 and prove
    // nothing.
    EXPECT_GT(actions, 10);
    ASSERT_TRUE(started.OnSaveDocument(Path(folder + "talk.vqcs")));

    VQAppThemeDoc reopened(host);
    ASSERT_TRUE(reopened.OnOpenDocument(Path(folder + "talk.vqcs"))) << reopened.GetLastError().ToUtf8();
    // Both documents report to this one host, so this also covers the first load and save.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(reopened.GetPresentation()->GetSections()->GetCount(), 3);
    EXPECT_EQ(SceneActionCount(*reopened.GetPresentation()), actions);
    EXPECT_EQ(reopened.GetPresentation()->GetUniqueID(), started.GetPresentation()->GetUniqueID());
    // Saved under a second name so that the first file remains for the comparison.
    ASSERT_TRUE(reopened.OnSaveDocument(Path(folder + "again.vqcs")));
    // Whole files are compared, so an ID renewed on loading or a list written in another order
    // would show up here.
    EXPECT_EQ(ReadAll(folder + "again.vqcs"), ReadAll(folder + "talk.vqcs"));
}
