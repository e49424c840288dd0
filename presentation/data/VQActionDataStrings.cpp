/*
 * Supplies the undo descriptions as a table of ids and texts, built once and shared by all
 * callers.
 */
#include "presentation/data/VQActionDataStrings.h"

const VQResourceModule& VQActionDataStrings() {
    // Static because the module below points to this table and is returned by reference.
    static const VQStringTableEntry strings[] = {
        {12300, u"Change Actor General Media"},
        {12301, u"Change Actor Text"},
        {12302, u"Change Sound Loops"},
        {12303, u"Change Sound Balance"},
        {12304, u"Change Sound Volume"},
        {12305, u"Change Effect Duration"},
        {12330, u"Change Transform Opacity"},
        {12331, u"Change Transform Rotation"},
        {12332, u"Change Transform Scale Horizontal"},
        {12333, u"Change Transform Scale Vertical"},
        {12334, u"Change Transform Horizontal"},
        {12335, u"Change Transform Vertical"},
        {12336, u"Change Transform Duration"},
        {12341, u"Change Pivot X Location"},
        {12342, u"Change Pivot Y Location"},
    };
    // The entry count comes from the table's size, so an added row is counted without another
    // edit.
    static const VQResourceModule module = {"action data", strings, int(sizeof strings / sizeof strings[0])};
    return module;
}
