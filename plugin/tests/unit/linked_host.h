#pragma once
// The plug-in's export for tests that link its code: the test host calls this in place
// of a loaded library's MM_InitWrapper.
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/host/VQPluginFunctions.h"

inline void LinkedInit(const VQHostSlot* table, uint32_t size) {
    VQHostTable& host = VQCorvantidePluginApp::Get().GetHostTable();
    host.Fill(table, size);
    VQPluginFunctions::RegisterHostFunctions(host);
}
