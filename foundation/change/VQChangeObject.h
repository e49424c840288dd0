#pragma once
// The observable side of change notification. An object keeps its listeners in
// insertion order and calls each with (sender, change code, parameter) when one of its
// properties or its contents changed. Every notification of every object then also
// reaches the global listener list (the active document's), after the object's own.
//
// Change codes are plain integers: a setter sends the property id under which it
// records its undo entry, containers send their edit codes, the undo manager sends
// 90 (entry undone), 91 (entry redone), 92 (after 90 or 91) and 93 (outermost
// transaction ended; global, sender null).

#include <cstdint>

#include "foundation/collections/VQLitePtrList.h"
#include "foundation/object/VQObject.h"

class VQChangeListener;

// Change codes the foundation library sends.
enum VQChangeCode : int {
    VQChangeUndone = 90,
    VQChangeRedone = 91,
    VQChangeRestored = 92,
    VQChangeTransactionEnded = 93,
};

class VQChangeObject : public VQObject {
    VQ_DECLARE_CLASS(VQChangeObject)
public:
    VQChangeObject();
    // A copy starts without listeners and with notifications on.
    VQChangeObject(const VQChangeObject& other);
    VQChangeObject& operator=(const VQChangeObject& other);
    // Empties the listener list without telling anybody.
    ~VQChangeObject() override;

    // Appends the listener; false when it is already in the list (then only a removal
    // of it pending in a running broadcast is cancelled, so it is called again).
    bool AddListener(VQChangeListener* listener);
    // False when the listener is not in the list. During a broadcast of this object
    // the listener is skipped at once and leaves the list when the broadcast ends.
    bool RemoveListener(VQChangeListener* listener);
    void RemoveAllListeners();
    bool HasListener(VQChangeListener* listener) const;
    int GetListenerCount() const { return m_listeners.GetCount(); }
    VQLitePtrList& GetListeners() { return m_listeners; }

    // Tells the listeners, then the global list, unless this object's notifications
    // are off or notifications are suppressed globally.
    void NotifyChange(int code, void* parameter = nullptr);

    // While off, this object sends nothing.
    void SetNotificationsOff(bool off) { m_notificationsOff = off ? 1 : 0; }
    bool AreNotificationsOff() const { return m_notificationsOff != 0; }

private:
    VQLitePtrList m_listeners;
    int32_t m_notificationsOff = 0;
};

// Calls OnChange(sender, code, parameter) on every enabled listener of the list in
// insertion order, then on the global list when one is installed and it is not the
// list just walked. Listeners may add and remove listeners and notify again meanwhile:
// one removed during the walk is not called later in it, one appended is reached.
void VQBroadcastChange(VQLitePtrList* list, int code, VQChangeObject* sender, void* parameter);

// A sender-less notification to the global list (when installed and not suppressed).
void VQNotifyGlobalChange(int code, void* parameter = nullptr);

// The global listener list: the active document's list, or null.
void VQSetGlobalListenerList(VQLitePtrList* list);
VQLitePtrList* VQGetGlobalListenerList();

// Global notification suppression: while the count is above 0 no notification of any
// kind is sent. Callers raise it before and lower it after a piece of work whose
// notifications must not be seen; it never drops below 0.
void VQSuspendChangeNotifications();
void VQResumeChangeNotifications();
uint32_t VQGetChangeNotificationSuppression();

// Suspends notifications for the lifetime of the guard.
// While one lives on a thread, changes made on that thread reach only the listeners of
// the objects changed, never the process's global listeners, which belong to the
// user-interface thread: a worker thread that fills objects of its own uses it.
class VQChangeThreadIsolation {
public:
    VQChangeThreadIsolation();
    ~VQChangeThreadIsolation();
    VQChangeThreadIsolation(const VQChangeThreadIsolation&) = delete;
    VQChangeThreadIsolation& operator=(const VQChangeThreadIsolation&) = delete;
    static bool IsActive();
};

class VQChangeNotificationSuspender {
public:
    VQChangeNotificationSuspender() { VQSuspendChangeNotifications(); }
    ~VQChangeNotificationSuspender() { VQResumeChangeNotifications(); }
    VQChangeNotificationSuspender(const VQChangeNotificationSuspender&) = delete;
    VQChangeNotificationSuspender& operator=(const VQChangeNotificationSuspender&) = delete;
};
