/*
 * Turns the numeric ids of the act map's texts into strings, either as plain templates or with
 * their "%s" places filled from up to two names.
 */
#include "studio/document/actmap/VQActMapStrings.h"

#include "studio/document/document/VQTextFill.h"

VQString VQActMapString(uint32_t id) {
    switch (id) {
    case VQActMapText::kAddAct: return VQString(u"Add Act: \"%s\"");
    case VQActMapText::kAddNextAct: return VQString(u"Add Next Act \"%s\" to Act \"%s\"");
    case VQActMapText::kMoveAct: return VQString(u"Move Act \"%s\"");
    case VQActMapText::kDeleteAct: return VQString(u"Delete Act: \"%s\"");
    case VQActMapText::kCopyOwnAct: return VQString(u"Copy Act: \"%s\"");
    case VQActMapText::kCloneOwnAct: return VQString(u"Clone Act: \"%s\"");
    case VQActMapText::kCopyAct: return VQString(u"Copy Act: \"%s\"");
    case VQActMapText::kCloneAct: return VQString(u"Clone Act: \"%s\"");
    case VQActMapText::kChangeScene: return VQString(u"Change Scene");
    case VQActMapText::kErrorCaption: return VQString(u"Error");
    case VQActMapText::kNoticeAutoPlayBranch:
        return VQString(
            u"Corvantide cannot allow a branch in the presentation at a Point that is set to  Auto Play because you "
            u"will not be able to take that branch during playback.  Please set the Point to Stop or Pause play, then "
            u"you will be able to create the desired branch.");
    // An id without a case gives a default string rather than an error, so a new constant in
    // VQActMapText needs its own case here.
    default: return VQString();
    }
}

// Arguments go in by position: for kAddNextAct, first "Intro" and second "Main" give Add Next Act
// "Intro" to Act "Main".
VQString VQActMapStringWith(uint32_t id, const VQString& first, const VQString& second) {
    return VQFillInTurn(VQActMapString(id), first, second);
}
