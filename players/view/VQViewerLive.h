#pragma once
// The presenting side of a player that is not in take-away mode: while a show plays,
// its presentation sends each point it reaches to the audience through the view's
// sender, and this presenter endpoint keeps those points and answers the audiences'
// count and item requests on the presenter's port. The ports and the destination
// address are the sender's settings (a test points them at loopback ports of its own);
// a port of 0 sends nothing, and a listening port of 0 listens nowhere. The program's
// loop calls Poll when the socket has something to read; the socket never blocks.

#include <cstdint>
#include <memory>

#include "players/live/VQLiveListener.h"
#include "players/live/VQLivePresenter.h"
#include "presentation/live/VQLiveSender.h"

class VQPresentation;
class VQSettingsStore;
class VQString;

class VQViewerLive : private VQLivePresenterShow {
public:
    // Listens to the sender's point datagrams and on its settings' own port; the sender
    // must outlive this endpoint.
    explicit VQViewerLive(VQLiveSender& sender, uint32_t processId = VQLiveProcessId());
    ~VQViewerLive() override;
    VQViewerLive(const VQViewerLive&) = delete;
    VQViewerLive& operator=(const VQViewerLive&) = delete;

    // The presenter's settings of a program: "Live Presenter Port" (where it listens,
    // 8889 unless set), "Live Audience Port" (where it sends, 8888 unless set) and
    // "Live Destination" (the broadcast address unless set) of the section. For the
    // audience (a take-away) the two ports change roles.
    static VQLiveSettings ReadSettings(const VQSettingsStore& store, const VQString& section, bool audience = false);

    // A show of this presentation starts: its points go to the audience through the
    // sender from now on. Call before the show reaches its first point. A presentation
    // attached before is let go first (as by Detach).
    void Attach(VQPresentation* presentation);
    // The show closes (call while its presentation still exists): the audience is told
    // (code 102) and the presentation sends nothing more.
    void Detach();
    // Answers the requests that arrived.
    void Poll();

    bool IsListening() const { return m_listener.IsOpen(); }
    // The listening socket, for the program's loop to watch (Poll when readable); -1
    // when not listening.
    int GetDescriptor() const { return m_listener.GetDescriptor(); }
    uint16_t GetListeningPort() const { return m_listener.GetPort(); }
    const VQLivePresenter& GetPresenter() const { return m_presenter; }

private:
    const VQUniqueID& GetPresentationID() const override;
    VQUniqueID GetCurrentPointID() const override;

    VQLiveSender& m_sender;
    VQLiveListener m_listener;
    VQLivePresenter m_presenter;
    VQPresentation* m_presentation = nullptr;
    VQUniqueID m_nullId;
};
