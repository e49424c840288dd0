/*
 * Supplies the asset model's texts by numeric id. A lookup asks the string's own loader first,
 * then walks two built-in tables, this one before the media one, and returns the first match. The
 * module and its entries are static, so a reference to them stays valid after the call.
 */
#include "assets/core/VQAssetStrings.h"

const VQResourceModule& VQAssetStrings() {
    // The search compares ids and does not index by position, so gaps between ids do no harm.
    // Texts with %s or %u are format strings: a changed or replacing text must keep the number,
    // order and types of these places, or the caller's arguments no longer fit.
    static const VQStringTableEntry strings[] = {
        {601, u"Corvantide Theme"},
        {602, u"Asset Source"},
        {603, u"Image"},
        {604, u"Sound"},
        {605, u"Video"},
        {606, u"Actor"},
        {609, u"Content Container"},
        {612, u"Asset Folder"},
        {613, u"Asset Source Files"},
        {614, u"Pictures"},
        {615, u"Sounds"},
        {616, u"Videos"},
        {618, u"Movie Clips"},
        {619, u"Fonts"},
        {620, u"Content Containers"},
        {621, u"Sequence Actions"},
        {622, u"Custom Sequence Actions"},
        {630, u"Text Content Container"},
        {631, u"Media Content Container"},
        {640, u"Actors"},
        {641, u"Miscellaneous"},
        {642, u"Displayed Media Assets"},
        {643, u"Imported Media Assets"},
        {647, u"Actors - Internal"},
        {701, u"Font"},
        {902, u"Generating Asset Preview: %s"},
        {1600, u"4:3 TV Standard"},
        {12001, u"Default Theme Background Color"},
        {12003, u"Frame Rate"},
        {12005, u"Operating Mode"},
        {12040, u"Change Theme Designer Notes"},
        {12043, u"Change Theme Version"},
        {12044, u"Change Theme Designer Company"},
        {12045, u"Change Theme Designer Contact"},
        {12046, u"Change Theme Designer Name"},
        {12102, u"Add Font: %s"},
        {12383, u"Change Default Aspect From \"%s\"  to \"%s\""},
        {22003, u"Warning"},
        {22050, u"Corvantide encountered errors importing the video file \"%s\".  There were missing video and/or "
                u"sound data.  Corvantide attempted to import as much information as possible but the imported video "
                u"may not play back correctly.\r\n\r\nIf this file plays back correctly in other programs, you may "
                u"need to convert it to another format for Corvantide to be able to import it completely."},
        {22220, u"The image media file \"%s\" that you are importing is greater than Corvantide's maximum allowable "
                u"image size of %u pixels in at least one dimension.\r\n\r\nCorvantide will continue importing the "
                u"media, but will adjust its size so that it will not exceed Corvantide's maximum image size."},
        {27625, u"No Details"},
    };
    // The count is derived from the array, so an added entry is found without another edit.
    static const VQResourceModule module = {"assets", strings, int(sizeof strings / sizeof strings[0])};
    return module;
}

VQString VQAssetString(uint32_t id) {
    VQString text;
    // A text that loads but is empty counts as absent, so the built-in one is used.
    if (text.LoadString(id) && !text.IsEmpty()) return text;
    // An id present in both tables takes its text from the first; an id in neither gives an empty
    // string.
    for (const VQResourceModule* own : {&VQAssetStrings(), &VQAssetMediaStrings()})
        for (int i = 0; i < own->stringCount; ++i)
            if (own->strings[i].id == id) return VQString(own->strings[i].text);
    return VQString();
}
