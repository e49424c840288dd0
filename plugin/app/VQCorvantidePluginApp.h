#pragma once
// VQCorvantidePluginApp: the plug-in's application object. It holds the host table,
// the actor record and the plug-in's settings. Nothing of it runs when the host loads
// the library: the object is made by the first call that needs it, and the settings
// (the Designer's install path, the remembered folders, the one-time notice flags) are
// read the first time one of them is asked for. The version texts are the build's.
//
// Settings live under the Designer's key, subkey "Plugin":
//   Software\Velquar\Corvantide\<major>\Designer               "InstallPath" (read only)
//   ...\Designer\Plugin\Settings                                 "Warning Flags", "Warning Answer Flags"
//   ...\Designer\Plugin\Settings\Folders                         "Export", "Files", "Import"

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/text/VQString.h"
#include "plugin/host/PluginActorRecord.h"
#include "plugin/host/VQHostTable.h"

class VQSettingsStore;

class VQCorvantidePluginApp {
public:
    static constexpr const char* kFileVersion = VQ_PLUGIN_FILE_VERSION;
    static constexpr const char* kProductVersion = VQ_PLUGIN_PRODUCT_VERSION;

    // The process's application object, made on first use.
    static VQCorvantidePluginApp& Get();
    // Whether Get() was ever called (for the check that loading runs nothing).
    static bool Exists();

    VQHostTable& GetHostTable() { return m_hostTable; }
    PluginActorRecord& GetActorRecord() { return m_record; }

    // The product version up to its first "." ("2011") and the file version's last three
    // characters ("272").
    static VQString GetMajorVersion();
    static VQString GetBuild();
    // "Software\Velquar\Corvantide\<major>\Designer\" and the plug-in's own key below it.
    static VQString GetDesignerKey();
    static VQString GetPluginKey();

    // The folder of the plug-in module, with a trailing "/".
    const VQString& GetPluginFolder();

    // ---- settings, read on first use ----
    bool SettingsLoaded() const { return m_settingsLoaded; }
    const VQString& GetInstallPath();
    const VQString& GetExportFolder();
    const VQString& GetFilesFolder();
    const VQString& GetImportFolder();
    VQString GetHelpFolder();
    VQString GetTutorialsFolder();
    uint32_t GetWarningFlags();
    uint32_t GetWarningAnswerFlags();
    // A one-time notice turned off: the flags change and are kept in the settings at once.
    void SetWarningFlags(uint32_t flags);

    // For tests: forgets the actor and the settings, as a fresh load would.
    void Reset();

private:
    VQCorvantidePluginApp() = default;
    void LoadSettings();

    VQHostTable m_hostTable;
    PluginActorRecord m_record;
    VQString m_pluginFolder;
    bool m_settingsLoaded = false;
    VQString m_installPath, m_exportFolder, m_filesFolder, m_importFolder;
    uint32_t m_warningFlags = 0xFFFFFFFFu;
    uint32_t m_warningAnswerFlags = 0;
};
