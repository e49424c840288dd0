/*
 * Supplies the Designer's display texts. A table of id and text pairs is wrapped in a resource
 * module that joins the shared resource search list on first use, and lookups then go through the
 * asset model's string function.
 */
#include "designer/settings/VQDesignerStrings.h"

#include <iterator>

#include "assets/core/VQAssetStrings.h"
#include "foundation/text/VQStringTable.h"

namespace {

// The ids repeat the constants of VQDesignerText by value, so an id must be changed in both
// places.
constexpr VQStringTableEntry kDesignerStrings[] = {
    {157, u"Output"},
    {401, u"Movie Trace"},
    {404, u"Errors and Warnings"},
    {420, u"Theme Assets"},
    {421, u"Display Asset Name"},
    {422, u"Type"},
    {424, u"Unique Asset Name"},
    {513, u"Sample Presentation"},
    {515, u"Theme Asset"},
    {644, u"New Asset Folder"},
    {12028, u"Change Name From \"%s\" to \"%s\""},
    {12029, u"Change Category From \"%s\" to \"%s\""},
    {12041, u"Change Theme Unique ID"},
    {12053, u"Auto-increment Version Build Number"},
    {12320, u"Add New Asset Folder"},
    {12321, u"Delete Asset Folder"},
    {22031, u"An asset category named \"%s\" already exists here.  Please choose another name."},
    {22032, u"The category \"%s\" already holds an asset named \"%s\".  Nothing was moved."},
};

const VQResourceModule kDesignerModule{"Designer", kDesignerStrings, int(std::size(kDesignerStrings))};

}  // namespace

void VQRegisterDesignerStrings() {
    // The static's initialiser runs once, so repeated calls add the module a single time.
    static const bool registered = [] {
        VQAddResourceModule(&kDesignerModule);
        return true;
    }();
    (void)registered;
}

VQString VQDesignerString(uint32_t id) {
    // Registering here lets a caller ask for a text without having registered first.
    VQRegisterDesignerStrings();
    return VQAssetString(id);
}
