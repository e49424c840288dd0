#pragma once
// VQActionEventQueue: the player's queue of pending calls, first in first out. While the
// display list advances, timelines queue their frame scripts and clip actions (target
// and action block) and the handler functions of clip events (target and function); the
// player runs them afterwards, so that every timeline has moved before any script sees
// it. A record holds a count on its target, its block and its function until it is
// taken, so a target removed in between stays valid until its call has run.

#include <cstddef>
#include <deque>

#include "script/value/VQRenderActionObject.h"

class VQRenderDoAction;

// One pending call: an action block run with the target as its clip, or a function
// called with the target as this. An empty record has neither.
class VQActionPendingCall {
public:
    VQActionPendingCall() = default;
    VQActionPendingCall(VQRenderActionObject* target, VQRenderDoAction* actions, const VQRenderActionObject& function);
    VQActionPendingCall(VQActionPendingCall&& other) noexcept;
    VQActionPendingCall& operator=(VQActionPendingCall&& other) noexcept;
    VQActionPendingCall(const VQActionPendingCall&) = delete;
    VQActionPendingCall& operator=(const VQActionPendingCall&) = delete;
    ~VQActionPendingCall();

    bool IsEmpty() const { return !m_actions && m_function.IsUndefined(); }
    VQRenderActionObject* GetTarget() const { return m_target.GetTarget(); }
    VQRenderDoAction* GetActions() const { return m_actions; }
    const VQRenderActionObject& GetFunction() const { return m_function; }

private:
    VQRenderActionObject m_target;    // reference to the target
    VQRenderDoAction* m_actions = nullptr;  // referenced
    VQRenderActionObject m_function;  // the handler, or undefined
};

class VQActionEventQueue {
public:
    // Appends a record; a null target or a record with neither block nor function is
    // not queued.
    void AddTail(VQRenderActionObject* target, VQRenderDoAction* actions, const VQRenderActionObject& function);
    // The oldest record, taken off the queue (an empty record when there is none).
    VQActionPendingCall RemoveHead();
    // Drops every record whose target is the object.
    void Remove(const VQRenderActionObject* target);
    void RemoveAll();
    size_t GetCount() const { return m_records.size(); }
    bool IsEmpty() const { return m_records.empty(); }

private:
    std::deque<VQActionPendingCall> m_records;
};
