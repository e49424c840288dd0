#include "presentation/state/VQPresentationElementState.h"

#include <cstring>

#include "presentation/action/VQPresentationPointAction.h"

VQPresentationElementState::VQPresentationElementState(const VQPresentationElementState& other)
    : VQObject(other),
      mOwnerWord(other.mOwnerWord),
      mActorID(other.mActorID),
      mDepth(other.mDepth),
      mAssetName(other.mAssetName),
      mSymbolName(other.mSymbolName) {
    for (VQPresentationPointAction* action : other.mActions) mActions.AddTail(action);
    std::memcpy(mElementWords, other.mElementWords, sizeof(mElementWords));
}

void VQPresentationElementState::RemoveAction(VQPresentationPointAction* action) {
    if (VQPosition position = mActions.Find(action)) mActions.RemoveAt(position);
}

VQPresentationPointAction* VQPresentationElementState::GetFirstAction(VQPosition& position) const {
    position = mActions.GetHeadPosition();
    return GetNextAction(position);
}

VQPresentationPointAction* VQPresentationElementState::GetNextAction(VQPosition& position) const {
    return position ? mActions.GetNext(position) : nullptr;
}

bool VQPresentationElementState::IsPresentAt(int32_t actorId) const {
    if (mActorID != actorId) return false;
    for (VQPresentationPointAction* action : mActions) {
        const int32_t kind = action->GetKind();
        if (kind == VQPresentationPointAction::kKindRemoveActor || kind == VQPresentationPointAction::kKindRemoveSound)
            return false;
    }
    return true;
}
