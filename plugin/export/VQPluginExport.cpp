// The library's one export. The host calls it once, after loading the library.
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/editor/VQPluginEditor.h"
#include "plugin/host/VQPluginFunctions.h"

extern "C" __attribute__((visibility("default"))) void MM_InitWrapper(const VQHostSlot* table, uint32_t tableSize) {
    VQHostTable& host = VQCorvantidePluginApp::Get().GetHostTable();
    host.Fill(table, tableSize);
    VQPluginFunctions::RegisterHostFunctions(host);
    // The editor object is made here, empty: the toolkit and everything it needs start
    // with the first editing run.
    VQSetActorEditorSeam(&VQPluginEditor::Get());
}

// The host unloads the library: the font worker is stopped (a bounded wait), so that no
// thread runs on in code that is about to go.
__attribute__((destructor)) static void VQPluginUnload() { VQPluginEditor::Shutdown(); }
