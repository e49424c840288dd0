/*
 * Holds the panes' texts in one static table and serves them in two ways: the module can be
 * registered with the shared string table, and VQPaneString searches the same module directly, so
 * that lookup does not depend on the registration.
 */
#include "studio/shell/panes/VQPaneStrings.h"

#include <mutex>

#include "foundation/text/VQStringTable.h"

const VQResourceModule& VQPaneStrings() {
    // Static because the module refers to this array and its own address is handed out at
    // registration; both must last as long as the process uses them.
    static const VQStringTableEntry strings[] = {
        {410, u"No Previews Available"},
        {411, u"Unnamed"},
        {412, u"No Presentation Available"},
        {413, u"No Acts Available"},
        {644, u"New Asset Folder"},
        {750, u"Actors"},
        {751, u"Theme Media"},
        {752, u"Presentation Media"},
        {12028, u"Change Name From \"%s\" to \"%s\""},
        {12029, u"Change Category From \"%s\" to \"%s\""},
        {12310, u"Set Presentation Point Auto Play to Stop"},
        {12311, u"Set Presentation Point Auto Play to Play"},
        {12312, u"Set Presentation Point Auto Play to Pause"},
        {12313, u"Change Presentation Point Auto Play Pause Time"},
        {12314, u"Toggle Print Point Setting"},
        {12320, u"Add New Asset Folder"},
        {12321, u"Delete Asset Folder"},
        {12372, u"Delete Act \"%s\""},
        {20006, u"The specified presentation Act name is invalid.  Presentation Act names cannot be empty."},
        {22003, u"Warning"},
        {22010,
         u"You can only drop media to the Presentation Media palette.\r\n\r\nWould you like to add the dropped media "
         u"to the currently selected category within that palette instead?"},
        {22030,
         u"Corvantide cannot delete the Presentation Act you requested because it is still in use in within the "
         u"presentation.  In order to delete the Act you need to delete all instances of it within your "
         u"presentation first."},
        {22031, u"An asset category named \"%s\" already exists here.  Please choose another name."},
    };
    // The count comes from the array, so an added entry is found without another edit.
    static const VQResourceModule module = {"panes", strings, int(sizeof strings / sizeof strings[0])};
    return module;
}

void VQRegisterPaneStrings() {
    // Repeated or simultaneous calls add the module a single time.
    static std::once_flag once;
    std::call_once(once, [] { VQAddResourceModule(&VQPaneStrings()); });
}

// Texts with %s come back with the placeholders unfilled. An id the table lacks gives a
// default-constructed string.
VQString VQPaneString(uint32_t id) {
    const VQResourceModule& module = VQPaneStrings();
    for (int i = 0; i < module.stringCount; ++i)
        if (module.strings[i].id == id) return VQString(module.strings[i].text);
    return VQString();
}
