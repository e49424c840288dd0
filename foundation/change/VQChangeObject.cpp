#include "foundation/change/VQChangeObject.h"

#include "foundation/change/VQChangeListener.h"

VQ_IMPLEMENT_ABSTRACT_CLASS(VQChangeObject, VQObject)

namespace {

VQLitePtrList* s_globalListeners = nullptr;
uint32_t s_notificationSuppression = 0;
thread_local int t_isolations = 0;

void Walk(VQLitePtrList& list, int code, VQChangeObject* sender, void* parameter) {
    list.Broadcast([&](void* entry) {
        auto* listener = static_cast<VQChangeListener*>(entry);
        if (listener->IsEnabled()) listener->OnChange(sender, code, parameter);
    });
}

}  // namespace

VQChangeObject::VQChangeObject() : m_listeners(16) {}

VQChangeObject::VQChangeObject(const VQChangeObject& other) : VQObject(other), m_listeners(16) {}

VQChangeObject& VQChangeObject::operator=(const VQChangeObject&) { return *this; }

VQChangeObject::~VQChangeObject() { m_listeners.VQListCore<void*>::RemoveAll(); }

bool VQChangeObject::AddListener(VQChangeListener* listener) {
    if (!listener) return false;
    if (m_listeners.Find(listener)) {
        m_listeners.CancelRemove(listener);
        return false;
    }
    m_listeners.AddTail(listener);
    return true;
}

bool VQChangeObject::RemoveListener(VQChangeListener* listener) { return m_listeners.Remove(listener); }

void VQChangeObject::RemoveAllListeners() { m_listeners.RemoveAll(); }

bool VQChangeObject::HasListener(VQChangeListener* listener) const {
    return listener && m_listeners.Find(listener) && !m_listeners.IsPendingRemoval(listener);
}

void VQChangeObject::NotifyChange(int code, void* parameter) {
    if (m_notificationsOff != 0) return;
    if (t_isolations > 0) {
        // The process-wide state belongs to the user-interface thread.
        Walk(m_listeners, code, this, parameter);
        return;
    }
    if (s_notificationSuppression > 0) return;
    VQBroadcastChange(&m_listeners, code, this, parameter);
}

VQChangeThreadIsolation::VQChangeThreadIsolation() { ++t_isolations; }

VQChangeThreadIsolation::~VQChangeThreadIsolation() { --t_isolations; }

bool VQChangeThreadIsolation::IsActive() { return t_isolations > 0; }

void VQBroadcastChange(VQLitePtrList* list, int code, VQChangeObject* sender, void* parameter) {
    if (list) Walk(*list, code, sender, parameter);
    if (t_isolations > 0) return;
    // Read again: a listener may have installed or removed the global list meanwhile.
    VQLitePtrList* global = s_globalListeners;
    if (global && global != list) Walk(*global, code, sender, parameter);
}

void VQNotifyGlobalChange(int code, void* parameter) {
    if (s_globalListeners && s_notificationSuppression == 0)
        VQBroadcastChange(s_globalListeners, code, nullptr, parameter);
}

void VQSetGlobalListenerList(VQLitePtrList* list) { s_globalListeners = list; }

VQLitePtrList* VQGetGlobalListenerList() { return s_globalListeners; }

void VQSuspendChangeNotifications() { ++s_notificationSuppression; }

void VQResumeChangeNotifications() {
    if (s_notificationSuppression > 0) --s_notificationSuppression;
}

uint32_t VQGetChangeNotificationSuppression() { return s_notificationSuppression; }
