/*
 * Maps numeric string ids to the timeline's English texts through two switches. The first holds
 * command names, status formats, tips and the placeholder, and hands any other id on to the
 * second, which holds the captions of the action kinds. An id known to neither ends as an empty
 * string.
 */
#include "studio/document/timeline/VQTimelineStrings.h"

// Format texts come back with their placeholders unfilled, so the caller must supply arguments of
// matching type and order.
VQString VQTimelineString(uint32_t id) {
    switch (id) {
    case 12249: return VQString(u"Change Action Animation");
    case 12250: return VQString(u"Change Actor Depth");
    case 12251: return VQString(u"Delete %s Action on %s Actor");
    case 12430: return VQString(u"Toggle Actor Visibility");
    // Takes the action's text first and the actor's second.
    case 12431: return VQString(u"Toggle Actor Lock");
    case 12432: return VQString(u"Toggle Actor Master Layout");
    case 15000: return VQString(u"Scene: %u");
    case 15001: return VQString(u"Start: %.2f sec.  End: %.2f sec.  Duration: %.2f sec.");
    case 15002: return VQString(u"Current Time: %.2f sec.");
    case 412: return VQString(u"No Presentation Available");
    // From here to 27609 the ids run in pairs: an even id is a tip's title and the next odd id its
    // body.
    case 27600: return VQString(u"Action Timing");
    case 27601:
        return VQString(u"Click and drag the action timing horizontally to adjust when the action begins to play.");
    case 27602: return VQString(u"Actor Stacking");
    case 27603:
        return VQString(
            u"Click and drag the selected actor vertically to change the front to back stacking order of actors on the "
            u"stage.");
    case 27604: return VQString(u"Hide Actor");
    case 27605: return VQString(u"Click this button to hide the selected actor to help aid editing.");
    case 27606: return VQString(u"Lock Actor");
    case 27607: return VQString(u"Click this button to lock this actor from accidental editing on the stage.");
    case 27608: return VQString(u"Master Layout Actor");
    case 27609:
        return VQString(
            u"Click this button to set this actor as a Master Layout actor that will stay on the stage throughout the "
            u"presentation - or until removed.");
    // So 803 passed here still gives "Emphasize Content", while 999 gives an empty string.
    default: return VQTimelineKindCaption(id);
    }
}

// The painter calls this directly for an action without a title of its own, and skips the call
// when the kind's caption id is 0.
VQString VQTimelineKindCaption(uint32_t id) {
    switch (id) {
    case 801: return VQString(u"Add Actor");
    case 802: return VQString(u"Remove Actor");
    case 803: return VQString(u"Emphasize Content");
    case 804: return VQString(u"De-emphasize Content");
    case 805: return VQString(u"Exchange Content");
    case 806: return VQString(u"Add Content");
    case 807: return VQString(u"Remove Content");
    case 808: return VQString(u"Transform Actor");
    case 820: return VQString(u"Add Sound");
    case 821: return VQString(u"Apply Remove Sound Action");
    case 822: return VQString(u"Apply Modify Sound Volume Action");
    case 823: return VQString(u"Apply Modify Sound Balance Action");
    case 824: return VQString(u"Apply Modify Sound Transform Action");
    default: return VQString();
    }
}
