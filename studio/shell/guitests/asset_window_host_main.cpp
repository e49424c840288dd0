// A test program of the theme asset window: a presentation document on the theme file
// named by the first argument, its asset window in a window of its own, and the toolbar's
// Import Media Asset running the document's import through the toolkit's Open dialog
// (starting in the folder named by the second argument). It writes its state to the file
// named by VQ_TEST_ASSET_WINDOW_STATE_FILE whenever it changes: the import button's
// point in the window and the picture files' assets of the theme.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQCAsset.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/shell/assetwindows/VQAppThemeAssetWindow.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/window/VQAppIntegratedToolBar.h"

namespace {

constexpr int32_t kWidth = 480, kHeight = 360;

// The document's Open dialog is the toolkit's, in the folder the test names.
class HostDocument : public VQDocumentHost {
public:
    std::string folder;
    bool ChooseImportFiles(const VQString& filter, const VQString&, std::vector<VQString>& paths) override {
        std::vector<std::string> chosen;
        if (!VQToolkitChooseOpenFiles(nullptr, "Open", filter.ToUtf8(), folder, -1, chosen)) return false;
        for (const std::string& path : chosen) paths.push_back(VQString::FromUtf8(path));
        return true;
    }
};

class AssetWindowHost {
public:
    AssetWindowHost(std::string theme, std::string folder) : m_themePath(std::move(theme)) {
        m_documentHost.folder = std::move(folder);
    }
    bool Start() {
        const char* state = std::getenv("VQ_TEST_ASSET_WINDOW_STATE_FILE");
        m_stateFile = state ? state : "";
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        m_engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId,
                                                     VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType);
        m_document = std::make_unique<VQAppThemeDoc>(m_documentHost);
        if (!m_document->LoadThemeFile(VQString::FromUtf8(m_themePath), true, true)) return false;
        m_window = std::make_unique<VQToolkitDialog>(static_cast<VQToolkitFrame*>(nullptr), "Theme Asset", kWidth,
                                                     kHeight, true);
        m_assets = std::make_unique<VQAppThemeAssetWindow>(*m_window, VQToolkitRect{0, 0, kWidth, kHeight});
        m_assets->SetTheme(m_document->GetTheme());
        m_assets->SetImportHandler([this] {
            m_document->ImportAssets(VQAppThemeDoc::kImportMedia, nullptr);
            WriteState();
        });
        m_assets->GetToolBar().OnIdleUpdate();
        m_window->ShowModeless([this] { VQToolkitCallAfter([this] { Close(); }); });
        VQToolkitCallAfter([this] { WriteState(); });
        return true;
    }
    int Exit() {
        m_assets.reset();
        m_window.reset();
        m_document.reset();
        m_engine.reset();
        return 0;
    }

private:
    void Close() {
        m_assets.reset();
        m_window.reset();
    }
    void WriteState() {
        if (m_stateFile.empty() || !m_assets) return;
        std::ostringstream out;
        VQAppIntegratedToolBar& toolbar = m_assets->GetToolBar();
        const int32_t index = toolbar.GetToolBar().FindButton(VQPreviewCommands::kImportMedia);
        const VQToolButton* button = index >= 0 ? toolbar.GetToolBar().GetButton(size_t(index)) : nullptr;
        // In the window's client pixels (the toolbar starts 7 pixels left of its edge).
        const VQToolkitRect bar = m_window->GetRect(VQAppThemeAssetWindow::kToolbarId);
        if (button)
            out << "import-button " << bar.x + button->x + button->laidWidth / 2 << " "
                << bar.y + button->y + button->laidHeight / 2 << "\n";
        // The picture files' assets of the theme and of the presentation's own media.
        out << "pictures";
        std::function<void(VQCAsset*)> walk = [&](VQCAsset* asset) {
            if (!asset || !asset->GetChildren()) return;
            for (VQUndoObject* child : *asset->GetChildren()) {
                auto* each = static_cast<VQCAsset*>(child);
                const std::string name = each->GetName().ToUtf8();
                if (each->GetType() == VQAssetType::kImage && name.size() > 4 &&
                    name.compare(name.size() - 4, 4, ".png") == 0)
                    out << " " << name;
                walk(each);
            }
        };
        walk(m_document->GetTheme());
        walk(m_document->GetPresentationAsset());
        out << "\n";
        out << "imports " << ++m_writes << "\n";
        std::ofstream(m_stateFile + ".tmp") << out.str();
        std::rename((m_stateFile + ".tmp").c_str(), m_stateFile.c_str());
    }

    std::string m_themePath, m_stateFile;
    int m_writes = 0;
    HostDocument m_documentHost;
    std::unique_ptr<VQEngineSession> m_engine;
    std::unique_ptr<VQAppThemeDoc> m_document;
    std::unique_ptr<VQToolkitDialog> m_window;
    std::unique_ptr<VQAppThemeAssetWindow> m_assets;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    AssetWindowHost host(argv[1], argv[2]);
    return VQToolkitRun(
        1, argv, "studio-asset-window-host", [&host] { return host.Start(); }, [&host] { return host.Exit(); });
}
