/*
 * Holds the stage's texts in a fixed table and hands them out by numeric id, filling their
 * placeholders on request. VQStageString does the lookup and VQStageStringWith builds on it, so an
 * id missing from the table comes out of both as an empty string. Nothing here changes at run
 * time: the constant table is all the two functions share.
 */
#include "studio/document/stage/VQStageStrings.h"

namespace {

struct StageStringEntry {
    uint32_t id;
    const char16_t* text;
};

// The ids must match the constants in VQStageText, because nothing ties the two lists together at
// compile time. The order of the rows has no effect on the lookup, but if an id stood here twice
// the earlier row would win.
constexpr StageStringEntry kStageStrings[] = {
    {1606, u"%s (Custom)"},
    {1620, u"New Aspect"},
    {12004, u"Presentation Background Color"},
    {12005, u"Operating Mode"},
    {12028, u"Change Name From \"%s\" to \"%s\""},
    {12201, u"Move Actor: %s"},
    {12202, u"Delete Actor: %s"},
    {12203, u"Remove Actor: %s"},
    {12204, u"Transform Actor: %s"},
    {12206, u"Cut Actor: %s"},
    {12212, u"Create Add Content Action"},
    {12220, u"Add Scene"},
    {12221, u"Delete Scene"},
    {12222, u"Go to Next Scene"},
    {12223, u"Go to Previous Scene"},
    {12224, u"Change Scene"},
    {12225, u"Go to Beginning of Presentation"},
    {12226, u"Go to End of Presentation"},
    {12227, u"Go to Next Act"},
    {12228, u"Go to Previous Act"},
    {12231, u"Remove Sound: %s"},
    {12232, u"Add Sound Volume Action"},
    {12233, u"Add Sound Balance Action"},
    {12234, u"Modify Sound Volume: %s"},
    {12235, u"Modify Sound Balance: %s"},
    {12236, u"Modify Sound Loops: %s"},
    {12240, u"Add Actor Transformation Action"},
    {12350, u"Change Actor Transform"},
    {12370, u"Add Presentation Act"},
    {12380, u"Add Aspect \"%s\""},
    {12381, u"Edit Aspect \"%s\""},
    {12382, u"Delete Aspect \"%s\""},
    {12383, u"Change Default Aspect From \"%s\"  to \"%s\""},
    {12387, u"Customize Presentation Aspect \"%s\""},
    {12388, u"Change Presentation Aspect From \"%s\"  to \"%s\""},
    {22021,
     u"You can only apply a Remove Actor Action to a Point after the Point on which the Actor was added.  Since the "
     u"Actor's Add Actor Action exists on the current Point, the Remove Actor Action cannot be applied.\r\n\r\nCreate "
     u"a new Point or add a new one then apply the Remove Actor Action to that point."},
    {22022,
     u"You can only apply a Remove Sound Action to a Point after the point on which the Actor was added.  Since the "
     u"sounds's Add Sound Action exists on the current Point, the Remove Sound Action cannot be applied.\r\n\r\n"
     u"Create a new Point or add a new one then apply the Remove Sound Action to that point."},
    {22040,
     u"Corvantide cannot add a Transform Actor action for a particular Actor on the same Scene as the Add Actor "
     u"action.  The Add Actor action should be used for the initial placement of the Actor.\r\n\r\nTransform Actor "
     u"Actions can only be applied to subsequent Scenes."},
    {22041,
     u"Corvantide cannot add more than one Transform Actor action to any one Scene within the presentation.  Please "
     u"use the current transform that is currently applied to the Actor or add an Auto-Play Scene after the current "
     u"Scene, then add the new Transform action on that Scene."},
    {22070,
     u"You cannot delete video or SWF actors that are contained within other actors.  Only top level actors can be "
     u"deleted.\r\n\r\nVideo and SWF contained media types can only be replaced or exchanged with another media "
     u"element from the gallery."},
};

}  // namespace

VQString VQStageString(uint32_t id) {
    for (const StageStringEntry& entry : kStageStrings)
        if (entry.id == id) return VQString(entry.text);
    return VQString();
}

// For id 12028 with the names A and B, the first "%s" is found at 18 and the second at 26, and the
// result is: Change Name From "A" to "B".
VQString VQStageStringWith(uint32_t id, const VQString& first, const VQString& second) {
    // Filled in turn, never re-scanning what was put in (a name may hold "%s" itself).
    const VQString format = VQStageString(id);
    VQString text;
    int start = 0, filled = 0;
    for (;;) {
        const int at = format.Find(u"%s", start);
        if (at < 0) break;
        text += format.Mid(start, at - start);
        // The first placeholder takes first and every later one takes second, so a third would
        // repeat second. A text with a single placeholder ignores second.
        text += filled++ == 0 ? first : second;
        // Steps over the two characters of the placeholder in the format; the length of the
        // inserted name plays no part.
        start = at + 2;
    }
    // Adds what follows the last placeholder, which is the whole text when it has none.
    text += format.Mid(start);
    return text;
}
