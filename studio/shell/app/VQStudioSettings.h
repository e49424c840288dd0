#pragma once
// The Studio's settings and folders. Values live in the settings store under
// "Software\Velquar\Corvantide\<product major>\Studio": the integers of "Settings"
// (the look, the one-time notice flags and whatever other parts keep there) and the
// three remembered folders of "Settings\Folders". The program's folders (Themes,
// Documents, Help) are made from the program folder.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/text/VQString.h"
#include "platform/settings/VQSettingsStore.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/web/VQWebPages.h"

// The folders of the program.
struct VQStudioFolders {
    std::string program;    // where the program's files are
    std::string themes;     // program/Themes: the installed themes
    std::string documents;  // program/Documents
    std::string help;       // program/Help/Studio
    // The folders made from a program folder (a trailing "/" is dropped).
    static VQStudioFolders FromProgramFolder(const std::string& programFolder);
    // The program folder of an executable's path: up to, not including, its last "/"
    // ("/" for a program at the root).
    static std::string ProgramFolderOf(const std::string& executablePath);
    // Creates the Themes and Documents folders when missing; errors are ignored.
    void CreateMissing() const;
};

class VQStudioSettings {
public:
    static constexpr int32_t kDefaultLook = VQLookIds::kAqua;
    // Every one-time notice shows until its bit is cleared.
    static constexpr int32_t kDefaultWarningFlags = -1;

    // program: the last part of the profile key, the program's own ("Studio", "Designer").
    VQStudioSettings(VQSettingsStore& store, const VQStudioVersion& version, const std::string& program = "Studio");

    // "Software\Velquar\Corvantide\2011\Studio" (the Designer's: "...\Designer").
    const VQString& GetProfileKey() const { return m_profileKey; }
    // An integer of the "Settings" section, and writing one (kept until the next save).
    int32_t GetSettingsInt(const VQString& name, int32_t defaultValue) const;
    void WriteSettingsInt(const VQString& name, int32_t value);

    // Start-up: the look, the notice flags and the remembered folders. A profile that
    // holds nothing yet first takes the values builds before the version resource kept
    // under the earlier key (kEarlierProfileKey), once (the Studio only).
    void Load();
    static constexpr const char16_t* kEarlierProfileKey = u"Software\\Velquar\\Corvantide\\0\\Studio";
    // Exit: the notice flags and the folders, then the store is saved.
    void SaveAtExit();

    int32_t GetApplicationLook() const { return m_look; }
    // Remembers a look change and saves it at once.
    void SetApplicationLook(int32_t look);

    int32_t GetWarningFlags() const { return m_warningFlags; }
    int32_t GetWarningAnswerFlags() const { return m_warningAnswerFlags; }
    void SetWarningFlags(int32_t flags, int32_t answers) {
        m_warningFlags = flags;
        m_warningAnswerFlags = answers;
    }
    // Writes both flag words and saves the store at once, so an answer survives a
    // program that never exits cleanly. False when the store could not be saved.
    bool SaveWarningFlags();

    // Where the user is told, once each, of settings a damaged file lost and of settings
    // that could not be saved; what happened before is told as soon as it is set.
    void SetProblemReporter(std::function<void(const std::string&)> reporter);

    // The maker's web addresses, texts of "Settings\Web" ("Home", "Themes",
    // "CustomerSite", "Support", "Tutorials", "Server"), read at start-up; each is empty
    // unless set, and the program never writes them.
    const VQWebAddresses& GetWebAddresses() const { return m_web; }

    // The remembered folders ("Export", "Files", "Import").
    VQString exportFolder, filesFolder, importFolder;

private:
    bool Save();
    void ReportProblems();
    void AdoptEarlierSettings();

    VQSettingsStore& m_store;
    bool m_adoptsEarlier;
    VQString m_profileKey;
    VQString m_settingsKey;
    VQString m_foldersKey;
    int32_t m_look = kDefaultLook;
    int32_t m_warningFlags = kDefaultWarningFlags;
    int32_t m_warningAnswerFlags = 0;
    VQWebAddresses m_web;
    std::function<void(const std::string&)> m_reporter;
};
