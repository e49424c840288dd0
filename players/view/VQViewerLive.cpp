/*
 * Connects a playing presentation to the live sender and answers datagrams that reach the
 * listener. Attach and Detach bracket one show, and Poll passes requests to the presenter only
 * between them. The presenter asks back through the two private getters, which give a null id when
 * there is nothing to name.
 */
#include "players/view/VQViewerLive.h"

#include "platform/settings/VQSettingsStore.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"

VQViewerLive::VQViewerLive(VQLiveSender& sender, uint32_t processId)
    : m_sender(sender), m_presenter(*this, m_sender, processId) {
    m_nullId.SetNull();
    // Without a port of its own the presenter hears nobody (port 0 would be any port).
    if (m_sender.GetSettings().ownPort != 0) m_listener.Open(m_sender.GetSettings().ownPort);
}

// A presentation still attached here must still exist, because Detach calls into it.
VQViewerLive::~VQViewerLive() { Detach(); }

VQLiveSettings VQViewerLive::ReadSettings(const VQSettingsStore& store, const VQString& section, bool audience) {
    VQLiveSettings live;
    if (audience) live.SetAudience();
    else live.SetPresenter();
    // Each role listens on the port the other sends to, so the audience reads the same two
    // settings swapped. A setting that is absent keeps the role's default.
    const char16_t* presenterPort = u"Live Presenter Port";
    const char16_t* audiencePort = u"Live Audience Port";
    live.ownPort = uint16_t(store.GetNumber(section, audience ? audiencePort : presenterPort, live.ownPort));
    live.peerPort = uint16_t(store.GetNumber(section, audience ? presenterPort : audiencePort, live.peerPort));
    live.destination = store.GetNumber(section, u"Live Destination", live.destination);
    return live;
}

void VQViewerLive::Attach(VQPresentation* presentation) {
    // Attaching the same presentation again must not close its running show.
    if (presentation == m_presentation) return;
    Detach();
    m_presentation = presentation;
    if (m_presentation && m_presentation->GetLiveSender() != &m_sender) m_presentation->SetLiveSender(&m_sender);
}

void VQViewerLive::Detach() {
    if (!m_presentation) return;
    // Closes while m_presentation is still set, so the getters can still name the show.
    m_presenter.Close();
    // A different sender set in the meantime is left in place.
    if (m_presentation->GetLiveSender() == &m_sender) m_presentation->SetLiveSender(nullptr);
    m_presentation = nullptr;
}

void VQViewerLive::Poll() {
    if (!m_listener.IsOpen()) return;
    m_listener.Pump([this](const uint8_t* bytes, size_t size, const VQUdpAddress& source) {
        // Without a show nobody is answered; what arrived is dropped.
        if (m_presentation) m_presenter.OnDatagram(bytes, size, source);
    });
}

const VQUniqueID& VQViewerLive::GetPresentationID() const {
    return m_presentation ? m_presentation->GetUniqueID() : m_nullId;
}

// The id is also null when a show is attached but has no current point.
VQUniqueID VQViewerLive::GetCurrentPointID() const {
    if (m_presentation)
        if (const VQPresentationPlaybackPoint* point = m_presentation->GetCurrentPlaybackPoint()) return point->GetId();
    return m_nullId;
}
