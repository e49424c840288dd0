// The clip operations that make children for scripts and for the programs that drive a
// player (attachMovie, createEmptyMovieClip, duplicateMovieClip, attaching a character by
// name or id), and the dotted-path lookup they use.

#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// A script placement: character and matrix, the name when there is one.
VQRenderPlaceObject ScriptPlacement(int32_t characterId, int32_t depth, const VQString& name) {
    // The flags tell which fields of the placement count, so they must match what is filled in
    // here.
    VQRenderPlaceObject placement(characterId, depth, VQRenderMatrix());
    uint32_t flags = VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix;
    // An empty name leaves flagHasName off, which marks the instance as placed without a name.
    if (!name.IsEmpty()) {
        placement.SetInstanceName(name);
        flags |= VQRenderPlaceObject::flagHasName;
    }
    placement.SetPlaceFlags(flags);
    return placement;
}

// The characters a program may attach: sprites, shapes, text fields, videos, bitmaps.
bool IsAttachableCharacter(const VQRenderDefinition* definition) {
    // A null definition is refused here, so callers can pass the outcome of a lookup directly.
    if (!definition) return false;
    // The choice is made by the SWF tag that defined the character: 39 or 37 passes, while a code
    // outside the list, such as 34, does not.
    switch (definition->GetTagCode()) {
    case 39:                                     // sprite
    case 2: case 22: case 32: case 83:           // shapes
    case 46: case 84:                            // morph shapes
    case 37:                                     // text field
    case 60:                                     // video stream
    case 6: case 21: case 35: case 20: case 36: case 90:  // bitmaps
        return true;
    default:
        return false;
    }
}

// Clears a depth before a new child is placed there. An empty depth, or an entry without an
// instance, is left alone.
void RemoveChildAt(VQRenderActionButton& parent, int32_t depth) {
    if (VQRenderDisplayList::Entry* entry = parent.GetChildren().FindDepth(depth))
        if (entry->instance) entry->instance->Remove(false, true);
}
}  // namespace

VQPlayerMovieClip* VQPlayerMovieClip::AttachMovie(const VQString& linkageName, const VQString& name, int32_t depth,
                                                  VQRenderActionObject* init) {
    // The standard player's highest script depth; above it nothing is attached.
    constexpr int32_t kHighestAttachDepth = 2130690044;
    if (!m_player || IsRemoved() || depth > kHighestAttachDepth) return nullptr;
    // Only sprites can be attached this way; a name that belongs to another kind of character
    // gives null.
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(FindCharacterByName(linkageName));
    // The placement carries just the id, so name and id must lead to the same definition.
    // Otherwise a different character with that id would be placed.
    if (!sprite || FindCharacterById(sprite->GetId()) != sprite) return nullptr;
    VQRenderActionObject hold(this);
    // The init object is held too: removing the old child could drop the last other reference to
    // it before the new clip reads it.
    VQRenderActionObject holdInit;
    if (init) holdInit.SetReference(init->Dereference());
    // A new clip every time: what stood at the depth leaves, even a clip of the same symbol.
    RemoveChildAt(*this, depth);
    const VQRenderPlaceObject placement = ScriptPlacement(sprite->GetId(), depth, name);
    return dynamic_cast<VQPlayerMovieClip*>(PlaceChild(placement, true, true, nullptr, init));
}

// Attaches through the script method looked up by name, not by calling AttachMovie directly, so a
// method that a script has put in its place is the one that runs.
VQPlayerMovieClip* VQPlayerMovieClip::ScriptAttachMovie(VQRenderActionContext& context, const VQString& linkageName,
                                                        const VQString& name, int32_t depth,
                                                        VQRenderActionObject* init) {
    VQRenderActionObject hold(this);
    VQActionValueList& stack = context.GetStack();
    // The height to return to: whatever the call leaves above it is popped on both ways out.
    const int base = stack.GetCount();
    // Pushed last argument first, which puts the linkage name on top where the callee takes it
    // first. The count passed below, 4 or 3, must match these pushes.
    if (init) stack.PushValue(VQRenderActionObject(init->Dereference()));
    stack.PushValue(VQRenderActionObject(depth));
    stack.PushValue(VQRenderActionObject(name));
    stack.PushValue(VQRenderActionObject(linkageName));
    if (!CallMethodByName(context, VQString(u"attachMovie"), this, init ? 4 : 3)) {
        while (stack.GetCount() > base) stack.Pop();
        return nullptr;
    }
    VQRenderActionObject result;
    // The result has to be taken before the cleanup, which would otherwise pop it with the rest.
    stack.PopInto(result);
    while (stack.GetCount() > base) stack.Pop();
    // A replaced method may return anything; what is not a clip becomes null.
    return dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(result.Dereference()));
}

VQPlayerDisplayObject* VQPlayerMovieClip::AttachSymbol(const VQString& characterName, int32_t depth) {
    VQRenderDefinition* definition = FindCharacterByName(characterName);
    // The same agreement of name and id as in AttachMovie is needed, since only the id is passed
    // on.
    if (!definition || !IsAttachableCharacter(definition) || FindCharacterById(definition->GetId()) != definition)
        return nullptr;
    return AttachSymbolByValue(definition->GetId(), VQRenderActionObject(depth));
}

// Unlike AttachMovie, this does not clear the depth first and gives the instance no name. The
// depth comes as a script value and is made an integer here.
VQPlayerDisplayObject* VQPlayerMovieClip::AttachSymbolByValue(int32_t characterId, const VQRenderActionObject& depth) {
    if (!m_player || IsRemoved() || !IsAttachableCharacter(FindCharacterById(characterId))) return nullptr;
    VQRenderActionObject hold(this);
    const VQRenderPlaceObject placement = ScriptPlacement(characterId, depth.Dereference()->GetInteger(), VQString());
    VQPlayerDisplayObject* instance = PlaceChild(placement, true, true);
    if (!instance) return nullptr;
    instance->SetVisible(true);
    return instance;
}

VQPlayerMovieClip* VQPlayerMovieClip::CreateEmptyMovieClip(const VQString& name, int32_t depth) {
    if (!m_player || IsRemoved()) return nullptr;
    VQRenderActionObject hold(this);
    RemoveChildAt(*this, depth);
    // No symbol lies behind an empty clip, so it is placed under the fixed id -4 instead of one
    // that was looked up.
    const VQRenderPlaceObject placement = ScriptPlacement(-4, depth, name);
    auto* clip = dynamic_cast<VQPlayerMovieClip*>(PlaceChild(placement, true, true));
    if (!clip) return nullptr;
    // It runs on this clip's clock: its onLoad comes with the first frame due after now.
    clip->SetFrameClock(m_frameClock);
    clip->m_displayFlags |= kScriptControlled;
    return clip;
}

// Places the copy beside this clip, in the same parent, with its present matrix, color and ratio.
// Without a parent there is nowhere to put it, and the answer is null.
VQPlayerDisplayObject* VQPlayerMovieClip::Duplicate(const VQString& name, int32_t depth, VQRenderActionObject* init) {
    VQRenderActionButton* parent = m_parent;
    if (!parent || IsRemoved()) return nullptr;
    VQRenderActionObject hold(this);
    VQRenderActionObject holdInit;
    if (init) holdInit.SetReference(init->Dereference());
    RemoveChildAt(*parent, depth);
    if (IsRemoved()) return nullptr;  // it stood at that depth itself
    VQRenderPlaceObject placement;
    placement.Assign(GetEventPlacement());
    // The copy is a new placement, so it must name its character and matrix, and the move flag,
    // which means changing what already stands at a depth, has to go.
    placement.SetPlaceFlags((m_placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasCharacter |
                             VQRenderPlaceObject::flagHasMatrix) &
                            ~VQRenderPlaceObject::flagMove);
    placement.SetCharacterId(m_placement.GetCharacterId());
    placement.SetMatrix(m_placement.GetMatrix());
    placement.SetColorTransform(m_colorTransform);
    placement.SetRatio(m_placement.GetRatio());
    // The offset is added to the clip depth only; the depth set below is the caller's number
    // unchanged.
    placement.SetClipDepth(GetClipDepth() + kDepthOffset);
    placement.SetDepth(depth);
    placement.SetInstanceName(name);
    VQPlayerDisplayObject* copy = parent->PlaceChild(placement, true, true, nullptr, init);
    if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(copy); clip && !clip->GetSprite()) {
        // A copy of an empty clip runs on the clock of the original.
        clip->SetFrameClock(m_frameClock);
        clip->m_displayFlags |= kScriptControlled;
    }
    return copy;
}

// The same operation for callers that have the name as a script value and need no copy back.
void VQPlayerMovieClip::DuplicateMovieClip(const VQRenderActionObject& name, int depth, VQRenderActionObject* init) {
    Duplicate(name.Dereference()->ToText(), depth, init);
}

// Walks the path one member at a time: "a.b.c" reads a from start, b from that, then c. If a step
// is missing, the result is null and so is out.
VQPlayerMovieClip* ResolveDottedPath(VQRenderActionObject* start, const VQString& path, VQPlayerDisplayObject** out) {
    if (out) *out = nullptr;
    if (!start) return nullptr;
    VQRenderActionObject current(start->Dereference());
    int begin = 0;
    const int length = path.GetLength();
    for (;;) {
        int end = path.Find(u'.', begin);
        // Without a further dot the segment runs to the end of the path, which also ends the loop
        // after this lookup.
        if (end < 0) end = length;
        VQRenderActionObject member;
        if (!current.Dereference()->GetMember(VQRenderActionObject(path.Mid(begin, end - begin)), member)) return nullptr;
        current = member;
        if (end >= length) break;
        begin = end + 1;
    }
    VQPlayerDisplayObject* last = VQAsPlayerObject(current.Dereference());
    // Set for any display object at the end of the path, while the return value is for movie clips
    // alone. A path to a text field therefore returns null but fills out.
    if (out) *out = last;
    return last && last->GetType() == kActionMovieClip ? dynamic_cast<VQPlayerMovieClip*>(last) : nullptr;
}
