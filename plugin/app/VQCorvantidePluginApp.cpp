/*
 * Gives the plug-in one shared object for its host table, actor record and settings, and works out
 * its version texts, setting keys and folders. The setting getters go through LoadSettings, which
 * reads the store once and then answers from the members until Reset. SetWarningFlags is the one
 * method here that writes to the store.
 */
#include "plugin/app/VQCorvantidePluginApp.h"

#include <dlfcn.h>

#include <atomic>

#include "platform/settings/VQSettingsStore.h"

namespace {

// Kept outside the object so that Exists can answer without creating it.
std::atomic<bool> s_exists{false};

VQString Ascii(const std::string& text) { return VQString::FromUtf8(text); }

}  // namespace

VQCorvantidePluginApp& VQCorvantidePluginApp::Get() {
    static VQCorvantidePluginApp app;
    s_exists = true;
    return app;
}

bool VQCorvantidePluginApp::Exists() { return s_exists; }

VQString VQCorvantidePluginApp::GetMajorVersion() {
    std::string product = kProductVersion;
    // "2011.5" gives "2011"; without a dot, find returns npos and the whole text is taken.
    return Ascii(product.substr(0, product.find('.')));
}

VQString VQCorvantidePluginApp::GetBuild() {
    std::string file = kFileVersion;
    return Ascii(file.size() <= 3 ? file : file.substr(file.size() - 3));
}

VQString VQCorvantidePluginApp::GetDesignerKey() {
    // The key ends in a backslash so that subkeys can be appended directly; a caller that needs
    // the section itself must cut it off.
    return u"Software\\Velquar\\Corvantide\\" + GetMajorVersion() + u"\\Designer\\";
}

VQString VQCorvantidePluginApp::GetPluginKey() { return GetDesignerKey() + u"Plugin\\"; }

const VQString& VQCorvantidePluginApp::GetPluginFolder() {
    if (m_pluginFolder.IsEmpty()) {
        Dl_info info{};
        // Looking up the address of a function in this module yields the library's own path rather
        // than the host program's. "/opt/tool/plugin.so" becomes "/opt/tool/". If the lookup fails
        // the folder stays empty and the next call tries again.
        if (dladdr(reinterpret_cast<void*>(&VQCorvantidePluginApp::Exists), &info) && info.dli_fname) {
            std::string path = info.dli_fname;
            size_t slash = path.rfind('/');
            m_pluginFolder = Ascii(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
        }
    }
    return m_pluginFolder;
}

void VQCorvantidePluginApp::LoadSettings() {
    if (m_settingsLoaded) return;
    // Set before reading, so a store that yields nothing is not read again at each getter; the
    // defaults below then stand.
    m_settingsLoaded = true;
    VQSettingsStore store(VQSettingsStore::DefaultFilePath());
    store.Load();
    // The empty section: directly under the Designer's key.
    VQString designer = GetDesignerKey();
    m_installPath = store.GetText(designer.Left(designer.GetLength() - 1), u"InstallPath");
    const VQString settings = GetPluginKey() + u"Settings";
    m_warningFlags = store.GetNumber(settings, u"Warning Flags", 0xFFFFFFFFu);
    m_warningAnswerFlags = store.GetNumber(settings, u"Warning Answer Flags", 0);
    const VQString folders = settings + u"\\Folders";
    m_exportFolder = store.GetText(folders, u"Export");
    m_filesFolder = store.GetText(folders, u"Files");
    m_importFolder = store.GetText(folders, u"Import");
}

const VQString& VQCorvantidePluginApp::GetInstallPath() {
    LoadSettings();
    return m_installPath;
}

const VQString& VQCorvantidePluginApp::GetExportFolder() {
    LoadSettings();
    return m_exportFolder;
}

const VQString& VQCorvantidePluginApp::GetFilesFolder() {
    LoadSettings();
    return m_filesFolder;
}

const VQString& VQCorvantidePluginApp::GetImportFolder() {
    LoadSettings();
    return m_importFolder;
}

// The install path is joined as stored, so it must bring its own trailing slash: "/opt/tool/"
// gives "/opt/tool/Help/Designer".
VQString VQCorvantidePluginApp::GetHelpFolder() { return GetInstallPath() + u"Help/Designer"; }

VQString VQCorvantidePluginApp::GetTutorialsFolder() { return GetInstallPath() + u"Tutorials/Designer"; }

uint32_t VQCorvantidePluginApp::GetWarningFlags() {
    LoadSettings();
    return m_warningFlags;
}

uint32_t VQCorvantidePluginApp::GetWarningAnswerFlags() {
    LoadSettings();
    return m_warningAnswerFlags;
}

void VQCorvantidePluginApp::SetWarningFlags(uint32_t flags) {
    // Loading first matters: otherwise the next getter would run LoadSettings and replace the
    // whole set of members. The store is then read afresh so that saving keeps its other entries.
    LoadSettings();
    m_warningFlags = flags;
    VQSettingsStore store(VQSettingsStore::DefaultFilePath());
    store.Load();
    store.SetNumber(GetPluginKey() + u"Settings", u"Warning Flags", flags);
    store.Save();
}

// Puts back the same defaults the class declares. The host table, the plug-in folder and the
// Exists flag are kept.
void VQCorvantidePluginApp::Reset() {
    m_record = PluginActorRecord();
    m_settingsLoaded = false;
    m_installPath.Empty();
    m_exportFolder.Empty();
    m_filesFolder.Empty();
    m_importFolder.Empty();
    m_warningFlags = 0xFFFFFFFFu;
    m_warningAnswerFlags = 0;
}
