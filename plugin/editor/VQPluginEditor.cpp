#include "plugin/editor/VQPluginEditor.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/text/VQStringTable.h"
#include "platform/timer/VQSystemTimeZone.h"
#include "platform/toolkit/VQToolkit.h"
#include "player/headless/VQEngineSession.h"
#include "players/view/VQPlayerEngine.h"
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/editor/VQPluginEditorFrame.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/app/VQStudioStrings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/fonts/VQFontListThread.h"
#include "studio/shell/window/VQAppSharedFonts.h"

namespace {

VQPluginEditor* s_editor = nullptr;

// The player "Test" runs: the project's viewer beside the plug-in's programs (the
// library in lib/, the programs in bin/), else on the path, unless the environment
// names another.
std::string PlayerProgram() {
    if (const char* program = std::getenv("VQ_PLUGIN_PLAYER")) return program;
    const std::string beside = VQCorvantidePluginApp::Get().GetPluginFolder().ToUtf8() + "../bin/corvantide-viewer";
    return access(beside.c_str(), X_OK) == 0 ? beside : std::string("corvantide-viewer");
}

}  // namespace

VQPluginEditor& VQPluginEditor::Get() {
    // Kept for the life of the process: the toolkit and the engine it started stay.
    if (!s_editor) s_editor = new VQPluginEditor();
    return *s_editor;
}

void VQPluginEditor::Shutdown() {
    if (s_editor && s_editor->m_fonts) s_editor->m_fonts->Stop();
}

bool VQPluginEditor::Start() {
    if (m_started || m_startFailed) return m_started;
    if (!VQToolkitStartInLibrary("corvantide-plugin")) {
        m_startFailed = true;
        std::fprintf(stderr, "Corvantide plug-in: the editor cannot open (no display)\n");
        return false;
    }
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
    VQAddResourceModule(&VQStudioStrings());
    m_engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                 VQBuiltinMovies::kType);
    VQFeedEngineTimeZone(VQReadSystemTimeZone());
    VQMakeSharedFonts();
    m_fonts = std::make_unique<VQFontListThread>();
    m_started = true;
    return true;
}

VQActorEditorSeam::Outcome VQPluginEditor::RunEditor(PluginActorRecord& record) {
    if (!Start()) return Outcome::kCannotOpen;
    m_fonts->Start();
    VQCorvantidePluginApp& app = VQCorvantidePluginApp::Get();
    const std::string title = VQPluginEditorFrame::TitleFor(VQCorvantidePluginApp::GetMajorVersion(), record.actorName);
    bool saved = false;
    {
        VQPluginEditorFrame frame(record, title, app.GetPluginKey(), PlayerProgram(),
                                  VQCurrentStudioVersion().PlayerVersionText(), m_fonts.get());
        frame.LoadActorDocument();
        saved = frame.RunModal();
    }
    // The frame's windows go from the loop: let it take them now.
    VQToolkitYield();
    return saved ? Outcome::kSavedAndClosed : Outcome::kClosed;
}
