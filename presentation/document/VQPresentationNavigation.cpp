// Moving the current point through the playback chain, rebuilding the chain and its
// states. While a show runs the moves follow the show's links (which the theme may have
// rewired, never into a cycle); every walk is bounded by the size of the chain.

#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"

namespace {

size_t NavigationChainSize(VQPresentationPlaybackPoint* head) {
    size_t count = 0;
    if (head) head->ForEach([&count](VQPresentationPlaybackPoint*) { ++count; });
    return count;
}

// The bound of a walk along show links. Most walks take a few steps, so the chain is
// counted (a walk over all of it) only once a walk has gone further than that.
class NavigationWalkBound {
public:
    explicit NavigationWalkBound(VQPresentationPlaybackPoint* head) : m_head(head) {}
    // Whether one more step is allowed.
    bool Step() {
        if (++m_steps <= kUncounted) return true;
        if (m_limit == 0) m_limit = NavigationChainSize(m_head);
        return m_steps <= m_limit;
    }

private:
    static constexpr size_t kUncounted = 1024;
    VQPresentationPlaybackPoint* m_head;
    size_t m_steps = 0;
    size_t m_limit = 0;
};

}  // namespace

bool VQPresentation::TrySetCurrentPlaybackPoint(VQPresentationPlaybackPoint* point) {
    if (point == m_currentPoint) return false;
    SetCurrentPlaybackPoint(point);
    return true;
}

void VQPresentation::SetCurrentById(const VQUniqueID& id) {
    if (!m_headPoint) return;
    if (VQPresentationPlaybackPoint* found = m_headPoint->FindById(id)) SetCurrentPlaybackPoint(found);
}

void VQPresentation::RebuildPlaybackChain(VQPresentationPoint* point, VQPresentationLayout* layout, bool prune) {
    if (m_runFlags & kRunNoChainRebuild) return;
    if (m_currentPoint) {
        point = m_currentPoint->GetPoint();
        layout = m_currentPoint->GetLayout();
    }
    NotifyChange(kChangeChainRebuilding, nullptr);
    ClearChain();
    if (m_rootLayout) m_headPoint = m_rootLayout->BuildPlaybackChain(nullptr);
    m_currentPoint = nullptr;
    if (m_headPoint) {
        VQPresentationPlaybackPoint* found = nullptr;
        if (point && layout) found = m_headPoint->FindByPointAndLayout(point, layout);
        if (!found && m_rootLayout) {
            VQPresentationPoint* first = m_rootLayout->GetPointByIndex(0);
            if (first) found = m_headPoint->FindByPointAndLayout(first, m_rootLayout);
        }
        m_currentPoint = found ? found : m_headPoint;
        m_headPoint->ComputeStates(true, prune);
    }
    NotifyChange(kChangeChainRebuilt, nullptr);
}

void VQPresentation::RefreshPlaybackStates(bool prune) {
    if (m_headPoint) m_headPoint->ComputeStates(true, prune);
}

bool VQPresentation::GoToFirstPoint() {
    if (!m_headPoint) return false;
    return TrySetCurrentPlaybackPoint(m_headPoint);
}

bool VQPresentation::GoToLastPoint() {
    if (!m_headPoint) return false;
    NavigationWalkBound bound(m_headPoint);
    VQPresentationPlaybackPoint* last = m_headPoint;
    while (last->GetShowNext() && bound.Step()) last = last->GetShowNext();
    return TrySetCurrentPlaybackPoint(last);
}

bool VQPresentation::GoToNextPoint() {
    if (!m_currentPoint || !m_currentPoint->GetShowNext()) return false;
    return TrySetCurrentPlaybackPoint(m_currentPoint->GetShowNext());
}

bool VQPresentation::GoToPreviousPoint() {
    if (!m_currentPoint) return false;
    VQPresentationPlaybackPoint* target = m_currentPoint->GetShowPrevious();
    if (!target) return false;
    if (m_runFlags & kRunShowRunning) {
        // Points that moved on by themselves (delay 0) are stepped over, back to the head.
        NavigationWalkBound bound(m_headPoint);
        while (target->GetAutoPlayDelay() == 0 && target->GetShowPrevious() && bound.Step())
            target = target->GetShowPrevious();
    }
    return TrySetCurrentPlaybackPoint(target);
}

bool VQPresentation::GoToFirstBranch() {
    if (!m_currentPoint || !m_currentPoint->GetFirstBranch()) return false;
    return TrySetCurrentPlaybackPoint(m_currentPoint->GetFirstBranch());
}

VQPresentationPlaybackPoint* VQPresentation::FindNextSectionPoint() const {
    if (!m_currentPoint) return nullptr;
    NavigationWalkBound bound(m_headPoint);
    VQPresentationLayout* layout = m_currentPoint->GetLayout();
    for (VQPresentationPlaybackPoint* p = m_currentPoint->GetShowNext(); p && bound.Step(); p = p->GetShowNext())
        if (p->GetLayout() != layout) return p;
    return nullptr;
}

VQPresentationPlaybackPoint* VQPresentation::FindPreviousSectionStart() const {
    if (!m_currentPoint) return nullptr;
    NavigationWalkBound bound(m_headPoint);
    VQPresentationPlaybackPoint* p = m_currentPoint;
    // Back past the points of the current layout.
    while (p && p->GetLayout() == m_currentPoint->GetLayout() && bound.Step()) p = p->GetShowPrevious();
    if (!p) return nullptr;
    // Then back to the first point of the run of the previous layout.
    VQPresentationLayout* previous = p->GetLayout();
    while (p->GetShowPrevious() && p->GetShowPrevious()->GetLayout() == previous && bound.Step())
        p = p->GetShowPrevious();
    return p;
}

bool VQPresentation::GoToNextSection() {
    VQPresentationPlaybackPoint* target = FindNextSectionPoint();
    return target && TrySetCurrentPlaybackPoint(target);
}

bool VQPresentation::GoToPreviousSection() {
    VQPresentationPlaybackPoint* target = FindPreviousSectionStart();
    return target && TrySetCurrentPlaybackPoint(target);
}

bool VQPresentation::IsAtFirstPoint() const { return !m_currentPoint || m_currentPoint == m_headPoint; }

bool VQPresentation::IsAtLastPoint() const { return !m_currentPoint || !m_currentPoint->GetShowNext(); }
