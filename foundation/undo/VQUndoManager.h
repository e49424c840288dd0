#pragma once
// The process-wide undo manager. It owns no stacks: each open document owns an undo
// stack, a redo stack, a change serial and a listener list (VQUndoHistory bundles
// them) and installs them here while it is the active document. With nothing
// installed every recorder and transaction call does nothing (and reports false).
//
// An edit:
//
//   VQBeginUndoTransaction(u"Rename", myListener);   // myListener hears nothing until the end
//   thing->SetName(u"new");                           // setters record and notify
//   VQEndUndoTransaction();                           // closes; myListener gets change 93
//
// or, scoped: { VQUndoTransaction t(u"Rename", myListener); thing->SetName(u"new"); }
//
// Transactions nest; only the outermost one's description and listener count. An
// outermost transaction that recorded nothing leaves no step on the stack.
// VQUndoLastTransaction and VQRedoLastTransaction replay the newest step of their stack
// and move it to the other one. Everything here belongs to the user-interface thread.

#include <cstdint>

#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQList.h"

class VQChangeListener;
class VQChangeObject;
class VQUndoObject;
class VQUndoStack;

class VQUndoManager {
public:
    static VQUndoManager& Get();

    // Makes a document's state current: its stacks and change serial, the three
    // counters at 0 and, when listeners is given, its list as the global listener list.
    void Install(VQUndoStack* undo, VQUndoStack* redo, uint32_t* changeSerial, VQLitePtrList* listeners = nullptr);
    // Forgets the current state; the global listener list is cleared when it is the
    // given one.
    void Uninstall(VQLitePtrList* listeners = nullptr);

    VQUndoStack* GetUndoStack() const { return m_undo; }
    VQUndoStack* GetRedoStack() const { return m_redo; }
    uint32_t* GetChangeSerialPointer() const { return m_serial; }
    uint32_t GetChangeSerial() const { return m_serial ? *m_serial : 0; }
    // Open Begin calls not yet ended.
    uint32_t GetNestingLevel() const { return m_level; }
    // True while a transaction is open that accepts records.
    bool IsRecording() const { return m_openLevel > 0 && m_admitted; }
    bool IsUndoing() const { return m_undoing; }
    // Whether the transaction that the last outermost End closed kept records (false
    // when it recorded nothing and was dropped, and after a Begin that opened nothing).
    bool DidLastTransactionRecord() const { return m_lastKept; }
    bool IsRedoing() const { return m_redoing; }
    uint32_t GetSuppressionCount() const { return m_suppression; }
    uint32_t GetMergeOffCount() const { return m_mergeOff; }

    // Transactions (see the free functions below).
    bool BeginTransaction(const char16_t* description, VQChangeListener* listener);
    void EndTransaction();
    bool UndoLast();
    bool RedoLast();
    bool ClearRedoStack();

    // Counters callers raise and lower around bulk work; never below 0.
    void SuspendRecording() { ++m_suppression; }
    void ResumeRecording() {
        if (m_suppression > 0) --m_suppression;
    }
    void DisableMerging() { ++m_mergeOff; }
    void EnableMerging() {
        if (m_mergeOff > 0) --m_mergeOff;
    }

    // Deferred work run after a replay, while the undoing or redoing flag is still set:
    // first the notifications, then the calls, then the changes, each queue from its
    // head and including entries appended while it runs. Outside a replay nothing is
    // queued and the functions return false.
    bool QueueDeferredNotify(VQChangeObject* object, int code, void* parameter);
    bool QueueDeferredCall(VQUndoObject* object, intptr_t first, intptr_t second);
    bool QueueDeferredChange(VQChangeListener* listener, VQChangeObject* sender, int code, void* parameter,
                             int beforeCode, int afterCode);
    void FlushDeferredNotifies();
    void FlushDeferredCalls();
    void FlushDeferredChanges();

    // Used by the recorders.
    bool MayRecordUndo() const;
    bool MayRecordRedo() const;

private:
    VQUndoManager();
    void FlushQueues();
    void ResumePausedListener();

    struct DeferredNotify {
        VQChangeObject* object;
        int code;
        void* parameter;
    };
    struct DeferredCall {
        VQUndoObject* object;
        intptr_t first;
        intptr_t second;
    };
    struct DeferredChange {
        VQChangeListener* listener;
        VQChangeObject* sender;
        int code;
        void* parameter;
        bool operator==(const DeferredChange&) const = default;
    };

    uint32_t m_level = 0;
    // The nesting level whose Begin opened the current transaction (0: none open).
    uint32_t m_openLevel = 0;
    // False when the undo stack refused the open transaction (a maximum of 0).
    bool m_admitted = false;
    uint32_t m_mergeOff = 0;
    uint32_t* m_serial = nullptr;
    uint32_t m_suppression = 0;
    VQUndoStack* m_redo = nullptr;
    VQUndoStack* m_undo = nullptr;
    VQChangeListener* m_pausedListener = nullptr;
    bool m_redoing = false;
    bool m_undoing = false;
    bool m_lastKept = false;
    VQListCore<DeferredNotify> m_deferredNotifies;
    VQListCore<DeferredCall> m_deferredCalls;
    VQListCore<DeferredChange> m_deferredChanges;
};

// Opens a transaction (nested calls only count). listener, when given, is the caller's
// own listener: it is disabled until the outermost transaction ends, and then receives
// change 93. False when no document is installed. While an undo or redo replays the
// call is ignored; while recording is suppressed it only counts, opening nothing, and
// its end closes nothing but that count.
bool VQBeginUndoTransaction(const char16_t* description, VQChangeListener* listener = nullptr);
// The same with the description taken from the string table (id 0: empty).
bool VQBeginUndoTransactionRes(uint32_t descriptionId, VQChangeListener* listener = nullptr);
// Closes one level. The outermost end closes the transaction whatever the counters
// say: it drops a transaction that recorded nothing, resets the suppression and
// merge-off counts to 0, enables the paused listener again and sends global change 93.
void VQEndUndoTransaction();
// Undo (redo) the newest transaction. False, changing nothing, when no document is
// installed, when the stack is empty or while a replay runs.
bool VQUndoLastTransaction();
bool VQRedoLastTransaction();
// Empties the redo stack with recording suppressed; false without a redo stack and
// while a replay runs.
bool VQClearRedoStack();
bool IsUndoOrRedoInProgress();
// From a listener's OnChange during a replay: queues a follow-up notification, once,
// delivered after the replay. Placed before the first queued entry whose code is
// beforeCode (when beforeCode >= 0 and such an entry is queued), else after the first
// one whose code is afterCode (when beforeCode < 0, afterCode >= 0 and such an entry is
// queued), else at the end. False (the caller handles the change at once) outside a
// replay.
bool VQQueueDeferredChange(VQChangeListener* listener, VQChangeObject* sender, int code, void* parameter,
                           int beforeCode = -1, int afterCode = -1);
// The three flushes a replay runs after its entries, in this order; each empties its
// queue (see VQUndoManager).
void VQFlushDeferredNotifies();
void VQFlushDeferredCalls();
void VQFlushDeferredChanges();

// The counters, never below 0: recording suppression (nothing is recorded while it is
// above 0) and merge-off (every change is recorded while it is above 0).
void VQSuspendUndoRecording();
void VQResumeUndoRecording();
void VQDisableUndoMerging();
void VQEnableUndoMerging();

// Scoped forms.
class VQUndoTransaction {
public:
    explicit VQUndoTransaction(const char16_t* description, VQChangeListener* listener = nullptr)
        : m_open(VQBeginUndoTransaction(description, listener)) {}
    ~VQUndoTransaction() {
        if (m_open) VQEndUndoTransaction();
    }
    VQUndoTransaction(const VQUndoTransaction&) = delete;
    VQUndoTransaction& operator=(const VQUndoTransaction&) = delete;
    bool IsOpen() const { return m_open; }

private:
    bool m_open;
};

class VQUndoRecordingSuspender {
public:
    VQUndoRecordingSuspender() { VQSuspendUndoRecording(); }
    ~VQUndoRecordingSuspender() { VQResumeUndoRecording(); }
    VQUndoRecordingSuspender(const VQUndoRecordingSuspender&) = delete;
    VQUndoRecordingSuspender& operator=(const VQUndoRecordingSuspender&) = delete;
};

// While one lives on a thread, nothing edited on that thread is recorded and the
// document's history is not read there: a worker thread that fills undoable objects of
// its own (a converter's dictionary) never reaches the history of the user-interface
// thread.
class VQUndoThreadExclusion {
public:
    VQUndoThreadExclusion();
    ~VQUndoThreadExclusion();
    VQUndoThreadExclusion(const VQUndoThreadExclusion&) = delete;
    VQUndoThreadExclusion& operator=(const VQUndoThreadExclusion&) = delete;
    static bool IsActive();
};

class VQUndoMergeDisabler {
public:
    VQUndoMergeDisabler() { VQDisableUndoMerging(); }
    ~VQUndoMergeDisabler() { VQEnableUndoMerging(); }
    VQUndoMergeDisabler(const VQUndoMergeDisabler&) = delete;
    VQUndoMergeDisabler& operator=(const VQUndoMergeDisabler&) = delete;
};
