#include "foundation/undo/VQUndoManager.h"

#include "foundation/change/VQChangeListener.h"
#include "foundation/change/VQChangeObject.h"
#include "foundation/undo/VQUndoObject.h"
#include "foundation/undo/VQUndoStack.h"

VQUndoManager::VQUndoManager() : m_deferredNotifies(16), m_deferredCalls(16), m_deferredChanges(16) {}

VQUndoManager& VQUndoManager::Get() {
    static VQUndoManager manager;
    return manager;
}

void VQUndoManager::ResumePausedListener() {
    if (VQChangeListener* listener = m_pausedListener) {
        m_pausedListener = nullptr;
        listener->SetEnableCount(1);
    }
}

void VQUndoManager::Install(VQUndoStack* undo, VQUndoStack* redo, uint32_t* changeSerial, VQLitePtrList* listeners) {
    // A transaction left open by the previous document ends with it.
    ResumePausedListener();
    m_redo = redo;
    m_undo = undo;
    m_serial = changeSerial;
    m_level = 0;
    m_openLevel = 0;
    m_admitted = false;
    m_suppression = 0;
    m_mergeOff = 0;
    m_lastKept = false;
    if (listeners) VQSetGlobalListenerList(listeners);
}

void VQUndoManager::Uninstall(VQLitePtrList* listeners) {
    m_redo = nullptr;
    m_undo = nullptr;
    m_serial = nullptr;
    m_level = 0;
    m_openLevel = 0;
    m_admitted = false;
    m_suppression = 0;
    m_mergeOff = 0;
    m_lastKept = false;
    ResumePausedListener();
    if (listeners && VQGetGlobalListenerList() == listeners) VQSetGlobalListenerList(nullptr);
}

bool VQUndoManager::MayRecordUndo() const {
    return m_undo && m_serial && m_openLevel > 0 && m_admitted && m_suppression == 0;
}

bool VQUndoManager::MayRecordRedo() const { return m_redo && m_serial && m_suppression == 0; }

bool VQUndoManager::BeginTransaction(const char16_t* description, VQChangeListener* listener) {
    // A replay's own setters may open transactions: they neither count nor record.
    if (m_undoing || m_redoing) return true;
    if (!m_undo || !m_serial) return false;
    m_lastKept = false;
    ++m_level;
    // Nested in an open transaction, or suppressed: the call only counts, so that its
    // end closes nothing but its own level.
    if (m_openLevel > 0 || m_suppression > 0) return true;
    m_openLevel = m_level;
    m_admitted = m_undo->AdmitTransaction();
    if (m_admitted) {
        VQUndoData* top = m_undo->GetTop();
        VQUndoData* marker = (top && top->IsEmpty()) ? top : m_undo->PushNew();
        marker->SetFlags(marker->GetFlags() | VQUndoData::kFirstOfTransaction);
        marker->SetDescription(VQString(description));
        ++*m_serial;
        if (m_redo) {
            ++m_suppression;
            m_redo->RemoveAll();
            if (m_suppression > 0) --m_suppression;
        }
    } else {
        // A maximum of 0 keeps no history at all.
        if (m_redo) m_redo->RemoveAll();
        m_undo->RemoveAll();
    }
    m_pausedListener = listener;
    if (listener) listener->SetEnableCount(0);
    return true;
}

void VQUndoManager::EndTransaction() {
    if (m_undoing || m_redoing) return;
    if (!m_undo || !m_serial || m_level == 0) return;
    bool closes = m_level == m_openLevel;
    --m_level;
    if (!closes) return;
    // The outermost end always closes, whatever the counters say.
    m_openLevel = 0;
    m_suppression = 0;
    m_mergeOff = 0;
    if (m_admitted) {
        VQUndoData* top = m_undo->GetTop();
        if (top && top->IsFirstOfTransaction() && top->IsEmpty()) {
            // The transaction recorded nothing.
            top->Clear();
            m_undo->PopTop();
            m_undo->UncountTransaction();
        } else {
            m_lastKept = true;
        }
    }
    m_admitted = false;
    ResumePausedListener();
    VQNotifyGlobalChange(VQChangeTransactionEnded, nullptr);
}

bool VQUndoManager::UndoLast() {
    if (!m_undo || !m_serial || m_undoing || m_redoing || m_undo->IsEmpty()) return false;
    ++*m_serial;
    m_undoing = true;
    m_undo->Undo(m_redo);
    FlushQueues();
    m_undoing = false;
    return true;
}

bool VQUndoManager::RedoLast() {
    if (!m_redo || !m_undo || !m_serial || m_undoing || m_redoing || m_redo->IsEmpty()) return false;
    ++*m_serial;
    m_redoing = true;
    // The setters that the replay calls record on the undo side, unmerged.
    uint32_t level = m_level, openLevel = m_openLevel;
    bool admitted = m_admitted;
    m_level = 1;
    m_openLevel = 1;
    m_admitted = true;
    m_redo->Redo(m_undo);
    m_level = level;
    m_openLevel = openLevel;
    m_admitted = admitted;
    FlushQueues();
    m_redoing = false;
    return true;
}

bool VQUndoManager::ClearRedoStack() {
    if (!m_redo || m_undoing || m_redoing) return false;
    ++m_suppression;
    m_redo->RemoveAll();
    if (m_suppression > 0) --m_suppression;
    return true;
}

// ---- deferred work ----

bool VQUndoManager::QueueDeferredNotify(VQChangeObject* object, int code, void* parameter) {
    if (!m_undoing && !m_redoing) return false;
    m_deferredNotifies.AddTail(DeferredNotify{object, code, parameter});
    return true;
}

bool VQUndoManager::QueueDeferredCall(VQUndoObject* object, intptr_t first, intptr_t second) {
    if (!m_undoing && !m_redoing) return false;
    m_deferredCalls.AddTail(DeferredCall{object, first, second});
    return true;
}

bool VQUndoManager::QueueDeferredChange(VQChangeListener* listener, VQChangeObject* sender, int code, void* parameter,
                                        int beforeCode, int afterCode) {
    if (!m_undoing && !m_redoing) return false;
    DeferredChange change{listener, sender, code, parameter};
    VQPosition before = nullptr, after = nullptr;
    for (VQPosition pos = m_deferredChanges.GetHeadPosition(); pos;) {
        VQPosition current = pos;
        const DeferredChange& queued = m_deferredChanges.GetNext(pos);
        if (queued == change) return true;
        if (!before && beforeCode >= 0 && queued.code == beforeCode) before = current;
        if (!after && afterCode >= 0 && queued.code == afterCode) after = current;
    }
    if (before) m_deferredChanges.InsertBefore(before, change);
    else if (beforeCode < 0 && after) m_deferredChanges.InsertAfter(after, change);
    else m_deferredChanges.AddTail(change);
    return true;
}

void VQUndoManager::FlushDeferredNotifies() {
    // The next node is read after each call, so entries appended by it are reached.
    for (VQPosition pos = m_deferredNotifies.GetHeadPosition(); pos;) {
        VQPosition current = pos;
        DeferredNotify item = m_deferredNotifies.GetAt(current);
        if (item.object) item.object->NotifyChange(item.code, item.parameter);
        pos = current;
        m_deferredNotifies.GetNext(pos);
    }
    m_deferredNotifies.RemoveAll();
}

void VQUndoManager::FlushDeferredCalls() {
    for (VQPosition pos = m_deferredCalls.GetHeadPosition(); pos;) {
        VQPosition current = pos;
        DeferredCall item = m_deferredCalls.GetAt(current);
        if (item.object) item.object->OnUndoStep(item.first, item.second);
        pos = current;
        m_deferredCalls.GetNext(pos);
    }
    m_deferredCalls.RemoveAll();
}

void VQUndoManager::FlushDeferredChanges() {
    for (VQPosition pos = m_deferredChanges.GetHeadPosition(); pos;) {
        VQPosition current = pos;
        DeferredChange item = m_deferredChanges.GetAt(current);
        if (item.listener) item.listener->OnChange(item.sender, item.code, item.parameter);
        pos = current;
        m_deferredChanges.GetNext(pos);
    }
    m_deferredChanges.RemoveAll();
}

void VQUndoManager::FlushQueues() {
    FlushDeferredNotifies();
    FlushDeferredCalls();
    FlushDeferredChanges();
}

// ---- free functions ----

bool VQBeginUndoTransaction(const char16_t* description, VQChangeListener* listener) {
    return VQUndoManager::Get().BeginTransaction(description, listener);
}

bool VQBeginUndoTransactionRes(uint32_t descriptionId, VQChangeListener* listener) {
    VQString text;
    if (descriptionId != 0) text.LoadString(descriptionId);
    return VQUndoManager::Get().BeginTransaction(text.c_str(), listener);
}

void VQEndUndoTransaction() { VQUndoManager::Get().EndTransaction(); }

bool VQUndoLastTransaction() { return VQUndoManager::Get().UndoLast(); }

bool VQRedoLastTransaction() { return VQUndoManager::Get().RedoLast(); }

bool VQClearRedoStack() { return VQUndoManager::Get().ClearRedoStack(); }

bool IsUndoOrRedoInProgress() {
    const VQUndoManager& manager = VQUndoManager::Get();
    return manager.IsUndoing() || manager.IsRedoing();
}

bool VQQueueDeferredChange(VQChangeListener* listener, VQChangeObject* sender, int code, void* parameter,
                           int beforeCode, int afterCode) {
    return VQUndoManager::Get().QueueDeferredChange(listener, sender, code, parameter, beforeCode, afterCode);
}

void VQFlushDeferredNotifies() { VQUndoManager::Get().FlushDeferredNotifies(); }
void VQFlushDeferredCalls() { VQUndoManager::Get().FlushDeferredCalls(); }
void VQFlushDeferredChanges() { VQUndoManager::Get().FlushDeferredChanges(); }

void VQSuspendUndoRecording() { VQUndoManager::Get().SuspendRecording(); }
void VQResumeUndoRecording() { VQUndoManager::Get().ResumeRecording(); }
void VQDisableUndoMerging() { VQUndoManager::Get().DisableMerging(); }
void VQEnableUndoMerging() { VQUndoManager::Get().EnableMerging(); }

namespace {
thread_local int t_undoExclusions = 0;
}  // namespace

VQUndoThreadExclusion::VQUndoThreadExclusion() { ++t_undoExclusions; }

VQUndoThreadExclusion::~VQUndoThreadExclusion() { --t_undoExclusions; }

bool VQUndoThreadExclusion::IsActive() { return t_undoExclusions > 0; }
