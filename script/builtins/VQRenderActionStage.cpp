/*
 * Holds the state behind a script's Stage object. Scale mode and alignment are kept as text, which
 * is what scripts read back, and the Parse methods turn that text into codes on every call, so
 * there is no second copy to keep in step. A script's change to either text makes the owning
 * player invalidate its stage. Width and height flow the other way: a script read computes them
 * from one of the player's rectangles, picked by the current scale mode.
 */
#include "script/builtins/VQRenderActionStage.h"

#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

int VQRenderActionStage::ParseScaleMode() const {
    if (m_scaleMode.CompareNoCase(u"exactFit") == 0) return kExactFit;
    if (m_scaleMode.CompareNoCase(u"noBorder") == 0) return kNoBorder;
    if (m_scaleMode.CompareNoCase(u"noScale") == 0) return kNoScale;
    return kShowAll;
}

// Only capitals are looked for, which is enough because SetAlign stores what NormalizeAlign
// returns. L wins over R. The text "RB" gives 32 here and 128 from ParseVerticalAlign; an empty
// text gives 256 from both.
int VQRenderActionStage::ParseHorizontalAlign() const {
    if (m_align.Find(u'L') >= 0) return 16;
    if (m_align.Find(u'R') >= 0) return 32;
    return 256;
}

int VQRenderActionStage::ParseVerticalAlign() const {
    if (m_align.Find(u'T') >= 0) return 64;
    if (m_align.Find(u'B') >= 0) return 128;
    return 256;
}

void VQRenderActionStage::SetScaleModeName(int mode) {
    // Indexed by ScaleMode, so the order must follow the enum, from 0 for showAll to 3 for
    // noScale. A mode outside that range keeps the old name, yet the player is still told to
    // invalidate.
    static const char16_t* const names[] = {u"showAll", u"exactFit", u"noBorder", u"noScale"};
    if (mode >= 0 && mode <= 3) m_scaleMode = names[mode];
    if (VQActionPlayer* player = GetOwner()) player->InvalidateStage();
}

void VQRenderActionStage::BroadcastResize(bool quiet) {
    // Only under noScale does ComputeSize follow the view; in the other modes a resized view
    // leaves the script's width and height as they were.
    if (GetListenerCount() == 0 || ParseScaleMode() != kNoScale || quiet) return;
    BroadcastEvent(u"onResize");
}

// Letters count wherever they stand and in either case, and the horizontal one is written first:
// "br" becomes "RB".
VQString VQRenderActionStage::NormalizeAlign(const VQString& text) {
    VQString align;
    if (text.FindOneOf(u"Ll") >= 0) align = u"L";
    else if (text.FindOneOf(u"Rr") >= 0) align = u"R";
    if (text.FindOneOf(u"Tt") >= 0) align += u"T";
    else if (text.FindOneOf(u"Bb") >= 0) align += u"B";
    return align;
}

int32_t VQRenderActionStage::ComputeSize(bool height) {
    VQActionPlayer* player = GetOwner();
    if (!player) return 0;
    // Rectangles may come from a movie's header: subtract in 64 bits.
    bool noScale = ParseScaleMode() == kNoScale;
    VQRect rect = noScale ? player->GetViewRect() : player->GetMovieFrameRect();
    if (rect.IsEmpty()) return 0;
    int64_t size = height ? int64_t(rect.bottom) - rect.top : int64_t(rect.right) - rect.left;
    // The view rectangle is used as pixels, the movie frame as twips, 20 to a pixel: a frame from
    // 0 to 11000 gives 550.
    return int32_t(noScale ? size : size / 20);
}

struct VQRenderActionStageAccessors {
    // Getters answer nothing for another object or a Stage without a player.
    static VQRenderActionStage* Owned(VQRenderActionObject* object) {
        VQRenderActionStage* stage = VQRenderActionStage::From(object);
        return stage && stage->GetOwner() ? stage : nullptr;
    }

    static void GetAlign(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionStage* stage = Owned(object)) result.SetString(stage->m_align);
    }
    static bool SetAlign(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
        // From is used here rather than Owned, so a Stage without a player still stores the value
        // and only the invalidation is skipped.
        VQRenderActionStage* stage = VQRenderActionStage::From(object);
        if (!stage) return false;
        stage->m_align = VQRenderActionStage::NormalizeAlign(value.ToText());
        if (VQActionPlayer* player = stage->GetOwner()) player->InvalidateStage();
        return true;
    }

    static void GetScaleMode(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionStage* stage = Owned(object)) result.SetString(stage->m_scaleMode);
    }
    static bool SetScaleMode(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
        VQRenderActionStage* stage = VQRenderActionStage::From(object);
        if (!stage) return false;
        // Kept as the script wrote it: an unknown name reads back unchanged, while ParseScaleMode
        // treats it as showAll.
        stage->m_scaleMode = value.ToText();
        if (VQActionPlayer* player = stage->GetOwner()) player->InvalidateStage();
        return true;
    }

    static void GetShowMenu(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionStage* stage = Owned(object)) result.SetBoolean(stage->m_showMenu);
    }
    static bool SetShowMenu(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
        VQRenderActionStage* stage = VQRenderActionStage::From(object);
        if (!stage) return false;
        stage->m_showMenu = value.ToBoolean();
        return true;
    }

    static void GetWidth(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionStage* stage = Owned(object)) {
            stage->m_width = stage->ComputeSize(false);
            result.SetInteger(stage->m_width);
        }
    }
    static void GetHeight(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionStage* stage = Owned(object)) {
            stage->m_height = stage->ComputeSize(true);
            result.SetInteger(stage->m_height);
        }
    }
};

void VQRenderActionStage::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    using A = VQRenderActionStageAccessors;
    InstallListenerMethods(prototype, kActionStage);
    static const VQRenderActionObjectClass::NativeProperty properties[] = {
        {u"align", kMemberHidden, &A::GetAlign, &A::SetAlign},
        {u"height", kMemberHidden | kMemberReadOnly, &A::GetHeight, nullptr},
        {u"scaleMode", kMemberHidden, &A::GetScaleMode, &A::SetScaleMode},
        {u"showMenu", kMemberHidden, &A::GetShowMenu, &A::SetShowMenu},
        {u"width", kMemberHidden | kMemberReadOnly, &A::GetWidth, nullptr},
    };
    VQRenderActionObjectClass::InstallNativeProperties(prototype, properties);
}
