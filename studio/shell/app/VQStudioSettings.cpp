/*
 * Derives the program's folders from one path, and keeps settings in step with a store it only
 * refers to, which must outlive it. Load fills the members from the store and has to run before
 * SaveAtExit, which otherwise writes the defaults over the stored flags and folders. Integers
 * written singly wait in the store until Save, and each Save also passes on the store's problem
 * report.
 */
#include "studio/shell/app/VQStudioSettings.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "studio/shell/app/VQOneTimeNotices.h"

VQStudioFolders VQStudioFolders::FromProgramFolder(const std::string& programFolder) {
    VQStudioFolders folders;
    folders.program = programFolder;
    while (folders.program.size() > 1 && folders.program.back() == '/') folders.program.pop_back();
    // The root keeps its slash in program but gives an empty base, so "/" yields "/Themes" and not
    // "//Themes"; "/opt/app//" yields "/opt/app/Themes".
    const std::string base = folders.program == "/" ? std::string() : folders.program;
    folders.themes = base + "/Themes";
    folders.documents = base + "/Documents";
    folders.help = base + "/Help/Studio";
    return folders;
}

std::string VQStudioFolders::ProgramFolderOf(const std::string& executablePath) {
    // "/opt/app/studio" gives "/opt/app", "/studio" gives "/", and a bare "studio" gives the
    // current folder.
    size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return executablePath.substr(0, slash);
}

void VQStudioFolders::CreateMissing() const {
    std::error_code ignored;
    std::filesystem::create_directories(themes, ignored);
    std::filesystem::create_directories(documents, ignored);
}

VQStudioSettings::VQStudioSettings(VQSettingsStore& store, const VQStudioVersion& version, const std::string& program)
    : m_store(store), m_adoptsEarlier(program == "Studio") {
    m_profileKey = VQString::FromUtf8("Software\\Velquar\\Corvantide\\" + version.ProductMajorText() + "\\" + program);
    m_settingsKey = m_profileKey + u"\\Settings";
    m_foldersKey = m_profileKey + u"\\Settings\\Folders";
}

// The store holds unsigned numbers, so a negative value makes the round trip by casts: -1 is kept
// as 0xFFFFFFFF, every flag bit set.
int32_t VQStudioSettings::GetSettingsInt(const VQString& name, int32_t defaultValue) const {
    return int32_t(m_store.GetNumber(m_settingsKey, name, uint32_t(defaultValue)));
}

void VQStudioSettings::WriteSettingsInt(const VQString& name, int32_t value) {
    m_store.SetNumber(m_settingsKey, name, uint32_t(value));
}

void VQStudioSettings::AdoptEarlierSettings() {
    const VQString earlier(kEarlierProfileKey);
    if (!m_adoptsEarlier || m_profileKey == earlier) return;
    const char16_t* const keys[] = {u"", u"\\Settings", u"\\Settings\\Folders", u"\\Settings\\Web"};
    // One value in any of the four sections ends the adoption, so settings already made under this
    // profile are never overwritten.
    for (const char16_t* key : keys)
        if (!m_store.GetValueNames(m_profileKey + key).empty()) return;
    bool adopted = false;
    for (const char16_t* key : keys) {
        for (const VQString& name : m_store.GetValueNames(earlier + key)) {
            VQSettingsStore::Value value;
            if (!m_store.GetValue(earlier + key, name, value)) continue;
            m_store.SetValue(m_profileKey + key, name, value);
            adopted = true;
        }
    }
    if (adopted) Save();
}

void VQStudioSettings::Load() {
    // Adoption comes before the reads below, so that they already see the copied values.
    AdoptEarlierSettings();
    exportFolder = m_store.GetText(m_foldersKey, u"Export");
    filesFolder = m_store.GetText(m_foldersKey, u"Files");
    importFolder = m_store.GetText(m_foldersKey, u"Import");
    // The marker goes along with the flags because both saving methods set it to 1 whenever they
    // write them; a missing marker reads as 0.
    m_warningFlags =
        int32_t(VQOneTimeNotices::AdoptStoredFlags(uint32_t(GetSettingsInt(u"Warning Flags", kDefaultWarningFlags)),
                                                   GetSettingsInt(VQOneTimeNotices::kSplitMarkerName, 0) != 0));
    m_warningAnswerFlags = GetSettingsInt(u"Warning Answer Flags", 0);
    m_look = GetSettingsInt(u"ApplicationLook", kDefaultLook);
    const VQString webKey = m_settingsKey + u"\\Web";
    m_web.home = m_store.GetText(webKey, u"Home").ToUtf8();
    m_web.themes = m_store.GetText(webKey, u"Themes").ToUtf8();
    m_web.customerSite = m_store.GetText(webKey, u"CustomerSite").ToUtf8();
    m_web.support = m_store.GetText(webKey, u"Support").ToUtf8();
    m_web.tutorials = m_store.GetText(webKey, u"Tutorials").ToUtf8();
    m_web.server = m_store.GetText(webKey, u"Server").ToUtf8();
}

// The look is not written here, since SetApplicationLook stored it when it changed.
void VQStudioSettings::SaveAtExit() {
    WriteSettingsInt(u"Warning Flags", m_warningFlags);
    WriteSettingsInt(VQOneTimeNotices::kSplitMarkerName, 1);
    WriteSettingsInt(u"Warning Answer Flags", m_warningAnswerFlags);
    m_store.SetText(m_foldersKey, u"Export", exportFolder);
    m_store.SetText(m_foldersKey, u"Files", filesFolder);
    m_store.SetText(m_foldersKey, u"Import", importFolder);
    Save();
}

void VQStudioSettings::SetApplicationLook(int32_t look) {
    m_look = look;
    WriteSettingsInt(u"ApplicationLook", look);
    Save();
}

bool VQStudioSettings::SaveWarningFlags() {
    WriteSettingsInt(u"Warning Flags", m_warningFlags);
    WriteSettingsInt(VQOneTimeNotices::kSplitMarkerName, 1);
    WriteSettingsInt(u"Warning Answer Flags", m_warningAnswerFlags);
    return Save();
}

bool VQStudioSettings::Save() {
    // With nothing unsaved the store is not written and the result is still true.
    const bool saved = !m_store.HasUnsavedChanges() || m_store.Save();
    ReportProblems();
    return saved;
}

void VQStudioSettings::SetProblemReporter(std::function<void(const std::string&)> reporter) {
    m_reporter = std::move(reporter);
    ReportProblems();
}

void VQStudioSettings::ReportProblems() {
    // Without a reporter the report is left in the store, to be taken once SetProblemReporter
    // calls here again.
    if (!m_reporter) return;
    const std::string report = m_store.TakeProblemReport();
    if (!report.empty()) m_reporter(report);
}
