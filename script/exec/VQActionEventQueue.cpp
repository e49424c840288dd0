#include "script/exec/VQActionEventQueue.h"

#include <algorithm>
#include <utility>

#include "swf/action/VQRenderDoAction.h"

VQActionPendingCall::VQActionPendingCall(VQRenderActionObject* target, VQRenderDoAction* actions,
                                         const VQRenderActionObject& function)
    : m_actions(actions) {
    if (target) m_target.SetReference(target->Dereference());
    if (m_actions) m_actions->AddRef();
    m_function.CopyFrom(function, false);
}

VQActionPendingCall::VQActionPendingCall(VQActionPendingCall&& other) noexcept
    : m_target(std::move(other.m_target)), m_actions(std::exchange(other.m_actions, nullptr)),
      m_function(std::move(other.m_function)) {}

VQActionPendingCall& VQActionPendingCall::operator=(VQActionPendingCall&& other) noexcept {
    if (this == &other) return *this;
    if (m_actions) m_actions->Release();
    m_target = std::move(other.m_target);
    m_actions = std::exchange(other.m_actions, nullptr);
    m_function = std::move(other.m_function);
    return *this;
}

VQActionPendingCall::~VQActionPendingCall() {
    if (m_actions) m_actions->Release();
}

void VQActionEventQueue::AddTail(VQRenderActionObject* target, VQRenderDoAction* actions,
                                 const VQRenderActionObject& function) {
    if (!target || (!actions && function.IsUndefined())) return;
    m_records.emplace_back(target, actions, function);
}

VQActionPendingCall VQActionEventQueue::RemoveHead() {
    if (m_records.empty()) return VQActionPendingCall();
    VQActionPendingCall head = std::move(m_records.front());
    m_records.pop_front();
    return head;
}

void VQActionEventQueue::Remove(const VQRenderActionObject* target) {
    if (!target) return;
    const VQRenderActionObject* object = target->Dereference();
    // Taken out first: releasing a record may free objects whose teardown touches the queue.
    std::deque<VQActionPendingCall> dropped;
    auto keep = std::stable_partition(m_records.begin(), m_records.end(),
                                      [object](const VQActionPendingCall& call) { return call.GetTarget() != object; });
    for (auto it = keep; it != m_records.end(); ++it) dropped.push_back(std::move(*it));
    m_records.erase(keep, m_records.end());
}

void VQActionEventQueue::RemoveAll() {
    std::deque<VQActionPendingCall> dropped;
    dropped.swap(m_records);
}
