// vqclasses: lists the classes registered for creation by id (the class-id table, as
// far as this build has it), with their schema words; an alias id names
// the id its class is written back under. A quick look at what the libraries contain.
#include <cstdio>
#include <map>

#include "foundation/object/VQClassRegistry.h"

int main() {
    std::map<int, const VQRuntimeClass*> byId;
    VQClassRegistry* registry = VQClassRegistry::Get();
    if (!registry) return 1;
    for (int id = 0; id < 20000; ++id)
        if (const VQRuntimeClass* record = registry->FindById(id)) byId[id] = record;
    std::printf("%-6s %-32s %-10s %s\n", "id", "class", "schema", "base");
    int classes = 0;
    for (const auto& [id, record] : byId) {
        const char* base = record->baseClass ? record->baseClass->className : "-";
        if (record->classId == id) {
            std::printf("%-6d %-32s 0x%08X %s\n", id, record->className, record->schema, base);
            ++classes;
        } else {
            std::printf("%-6d %-32s alias of %d\n", id, record->className, record->classId);
        }
    }
    std::printf("%d classes, %zu ids\n", classes, byId.size());
    return 0;
}
