/*
 * Picks the accelerator table by operating mode: 1 and 11 get the editing table, other values the
 * limited one.
 */
#include "studio/document/document/VQDocumentAccelerators.h"

uint32_t VQDocumentAccelerators::TableForMode(int32_t operatingMode) {
    return operatingMode == 1 || operatingMode == 11 ? kEditingTable : kLimitedTable;
}
