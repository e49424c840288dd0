// The library's one export. The host calls it once, after loading the library.
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/host/VQPluginFunctions.h"

extern "C" __attribute__((visibility("default"))) void MM_InitWrapper(const VQHostSlot* table, uint32_t tableSize) {
    VQHostTable& host = VQCorvantidePluginApp::Get().GetHostTable();
    host.Fill(table, tableSize);
    VQPluginFunctions::RegisterHostFunctions(host);
}
