#pragma once
// What the document's tests share: files and folders, the sample theme movie, a theme
// file made from it, a document built in code on that theme, and a host that records
// what the document showed and asked.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/tests/document_fixture.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/theme/VQThemeFile.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"

namespace doc_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The folders the tests of this process made, removed when the process ends (a test may
// still read its folder in its own teardown).
class TestFolders {
public:
    static void Add(const std::string& folder) { Instance().m_folders.push_back(folder); }
    ~TestFolders() {
        std::error_code ignored;
        for (const std::string& folder : m_folders) std::filesystem::remove_all(folder, ignored);
    }

private:
    static TestFolders& Instance() {
        static TestFolders folders;
        return folders;
    }
    std::vector<std::string> m_folders;
};

// A fresh folder of the running test (ctest runs tests side by side).
inline std::string TestFolder(const std::string& what) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = ::testing::TempDir() + "doc_" + what + "_" + info->test_suite_name() + "_" + info->name() +
                         "_" + std::to_string(getpid()) + "/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    TestFolders::Add(folder);
    return folder;
}

inline VQString Path(const std::string& path) { return VQString::FromUtf8(path); }

// The sample theme movie in a dictionary (one reference for the holder).
struct MovieDictionary {
    VQRenderDictionary* dictionary = nullptr;
    int32_t frameRate = 0;
    MovieDictionary() {
        const Bytes movie = ReadAll(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf");
        EXPECT_FALSE(movie.empty()) << "the theme movie is built by the theme_movies target";
        dictionary = VQNewMovieDictionary();
        VQRenderSWFFilter reader;
        EXPECT_TRUE(reader.LoadMemory(movie.data(), uint32_t(movie.size()), -1, nullptr, dictionary,
                                      dictionary->GetRootSprite(), false));
        frameRate = reader.GetFrameRate();
    }
    ~MovieDictionary() { dictionary->Release(); }
    MovieDictionary(const MovieDictionary&) = delete;
    MovieDictionary& operator=(const MovieDictionary&) = delete;
};

// A theme of the sample movie with the given id bytes and version.
inline VQCAssetTheme* NewSampleTheme(uint8_t idByte, uint32_t major, uint32_t minor) {
    MovieDictionary movie;
    VQCAssetTheme* theme = VQThemeFile::NewThemeFromMovie(*movie.dictionary, VQString(u"Plain"));
    uint8_t id[VQUniqueID::kSize] = {};
    for (int i = 0; i < 16; ++i) id[i] = uint8_t(idByte + i);
    id[16] = idByte;
    VQUndoRecordingSuspender quiet;
    theme->SetThemeId(id, int(sizeof id));
    theme->SetVersion(major, minor, 7);
    theme->SetDesignerName(VQString(u"Ada"));
    return theme;
}

// A Studio presentation holding a show built with the engine's classes (one reference
// for the caller); the show is left empty.
inline VQCPresentation* NewStudioPresentationOf(VQPresentation& built) {
    VQUndoRecordingSuspender quiet;
    auto* studio = VQNewHeld<VQCPresentation>();
    studio->AdoptContentOf(built);
    return studio;
}

// The shared show of four acts as a Studio presentation.
inline VQCPresentation* NewStudioShow() {
    pres_test::Show show;
    return NewStudioPresentationOf(show.p);
}

// Writes a theme file of the sample theme (with a show as its sample).
inline void WriteSampleThemeFile(const std::string& path, uint8_t idByte = 0x40, uint32_t major = 2,
                                 uint32_t minor = 5) {
    VQCAssetTheme* theme = NewSampleTheme(idByte, major, minor);
    VQCPresentation* sample = NewStudioShow();
    VQFileException error;
    EXPECT_TRUE(VQThemeFile::Write(Path(path), *theme, nullptr, sample, &error)) << error.what();
    sample->Release();
    theme->Release();
}

// The installed themes of one folder, through the shell's index.
class FolderThemes : public VQThemeLocator {
public:
    explicit FolderThemes(const std::string& folder) { m_index.Load(folder); }
    std::string FindThemeFile(const VQUniqueID& id, uint32_t major, uint32_t minor) const override {
        return m_index.FindThemeFile(id, major, minor);
    }
    const VQThemeIndex& GetIndex() const { return m_index; }

private:
    VQThemeIndex m_index;
};

// Records what the document shows and answers as told.
class RecordingHost : public VQDocumentHost {
public:
    std::vector<uint32_t> messages;
    std::vector<VQString> shownTexts;
    std::vector<uint32_t> notices;
    std::vector<VQDocumentReaction> reactions;
    std::vector<int32_t> progress;
    std::map<std::u16string, int32_t> settings;
    const VQThemeLocator* locator = nullptr;
    bool stageEditor = false;
    Answer recoveryAnswer = Answer::kNo;
    Answer saveChangesAnswer = Answer::kNo;
    int saveQuestions = 0;
    int timerRestarts = 0;
    int timerStops = 0;

    Answer ShowMessage(uint32_t id, const VQString& text, Icon, Buttons buttons) override {
        messages.push_back(id);
        shownTexts.push_back(text);
        if (id == VQAppThemeDoc::kStringRecoverNewer || id == VQAppThemeDoc::kStringRecoverOlder) return recoveryAnswer;
        return buttons == Buttons::kYesNo ? Answer::kYes : Answer::kOk;
    }
    void ShowOneTimeNotice(uint32_t id, uint32_t, const VQString&, Icon) override { notices.push_back(id); }
    Answer AskSaveChanges(const VQString&) override {
        ++saveQuestions;
        return saveChangesAnswer;
    }
    int32_t GetSettingsInt(const char16_t* name, int32_t defaultValue) override {
        auto found = settings.find(name);
        return found == settings.end() ? defaultValue : found->second;
    }
    void WriteSettingsInt(const char16_t* name, int32_t value) override { settings[name] = value; }
    const VQThemeLocator* GetThemeLocator() const override { return locator; }
    bool HasStageEditor() const override { return stageEditor; }
    void React(VQDocumentReaction reaction, VQChangeObject*, void*) override { reactions.push_back(reaction); }
    void SetProgress(int32_t percent) override { progress.push_back(percent); }
    // What the status bar's scene and act panes were told, newest last.
    std::vector<std::pair<uint32_t, VQString>> sceneTexts;
    std::vector<VQString> actTexts;
    void SetCurrentSceneText(uint32_t number, const VQString& name) override { sceneTexts.emplace_back(number, name); }
    void SetCurrentActText(const VQString& name) override { actTexts.push_back(name); }
    void RestartAutoSaveTimer() override { ++timerRestarts; }
    void StopAutoSaveTimer() override { ++timerStops; }
    int Count(VQDocumentReaction reaction) const {
        int n = 0;
        for (VQDocumentReaction r : reactions) n += r == reaction;
        return n;
    }
};

// A document holding a show (built in code) bound to the theme read from a theme file.
inline void BindShowToTheme(VQAppThemeDoc& doc, const std::string& themePath) {
    VQDocumentContents contents;
    VQThemeFile::Read(Path(themePath), false, contents);
    contents.library = VQNewHeld<VQCAssetPresentation>();
    contents.presentation = NewStudioShow();
    doc.TakeContents(contents);
}

}  // namespace doc_test
