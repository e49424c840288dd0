#pragma once
// The thirteen functions the plug-in registers with its host, in registration order.

#include <cstdint>

#include "plugin/interface/VQPluginInterface.h"

class VQHostTable;

struct VQPluginFunction {
    const char16_t* name;
    VQHostFunction function;
    uint32_t argumentCount;  // as registered
};

namespace VQPluginFunctions {
constexpr int kCount = 13;
extern const VQPluginFunction kTable[kCount];
// Registers every function through the table's slot 1 (nothing without it).
void RegisterHostFunctions(const VQHostTable& table);
}  // namespace VQPluginFunctions

// The class-file functions (VQClassFileFunctions.cpp).
int32_t VQCreateActorClass(void* context, VQHostValue self, int32_t argc, VQHostValue* argv, VQHostValue* result);
int32_t VQCreateMediaContainer(void* context, VQHostValue self, int32_t argc, VQHostValue* argv, VQHostValue* result);
int32_t VQCreateTextContainer(void* context, VQHostValue self, int32_t argc, VQHostValue* argv, VQHostValue* result);
