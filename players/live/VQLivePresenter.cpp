#include "players/live/VQLivePresenter.h"

VQLivePresenter::VQLivePresenter(VQLivePresenterShow& show, VQLiveSender& sender, uint32_t processId)
    : m_show(show), m_sender(sender), m_processId(processId) {
    m_sender.SetPointListener([this](const VQLivePacket& packet) { OnPointSent(packet); });
}

VQLivePresenter::~VQLivePresenter() { m_sender.SetPointListener(nullptr); }

void VQLivePresenter::OnPointSent(const VQLivePacket& packet) {
    if (!packet.IsValid() || packet.GetPointID().IsNull()) return;
    if (packet.GetCode() == VQLiveCode::kFirstPoint) {
        m_visited.clear();
    } else if (packet.GetCode() != VQLiveCode::kPoint) {
        return;
    }
    if (m_visited.size() < kMaxVisited) m_visited.push_back(packet.GetPointID());
}

void VQLivePresenter::OnDatagram(const uint8_t* bytes, size_t size, const VQUdpAddress& source) {
    VQLivePacket request(m_show.GetPresentationID(), m_processId);
    if (request.Parse(bytes, size) != VQLiveParse::kValid) return;
    // Its own datagrams were recorded when they were sent.
    if (VQLiveIsOwnEcho(request, m_processId, source.ipv4, m_isLocal)) return;
    // Requests name no point; a datagram with one is somebody's reply, not a question.
    if (!request.GetPointID().IsNull() || !VQLiveIsPlausibleSource(source) || request.GetSender() == 0) return;
    // A request names its own sender as the one to answer (a count request may name
    // nobody), never another program; a count request carries no index.
    const bool forSender = request.GetValue() == request.GetSender();
    if (request.GetCode() == VQLiveCode::kCount && (forSender || request.GetValue() == 0) && request.GetIndex() == 0)
        AnswerCount(request, source);
    else if (request.GetCode() == VQLiveCode::kItem && forSender)
        AnswerItem(request, source);
}

void VQLivePresenter::AnswerCount(const VQLivePacket& request, const VQUdpAddress& source) {
    // Nothing to tell before the first point: the audience keeps asking.
    if (m_visited.empty() || !m_budget.Allow(source.ipv4, m_clock->NowNanoseconds())) return;
    VQLivePacket reply(m_show.GetPresentationID(), m_processId);
    // The reply names its requester, so the other audiences waiting do not take it.
    reply.Set(VQLiveCode::kCount, m_show.GetCurrentPointID(), request.GetSender(),
              static_cast<uint16_t>(m_visited.size()));
    m_sender.Broadcast(reply);
}

void VQLivePresenter::AnswerItem(const VQLivePacket& request, const VQUdpAddress& source) {
    if (!m_budget.Allow(source.ipv4, m_clock->NowNanoseconds())) return;
    size_t index = request.GetIndex();
    VQUniqueID point;
    point.SetNull();
    if (index < m_visited.size()) point = m_visited[index];
    VQLivePacket reply(m_show.GetPresentationID(), m_processId);
    reply.Set(VQLiveCode::kItem, point, request.GetValue(), request.GetIndex());
    m_sender.Broadcast(reply);
}

void VQLivePresenter::Close() {
    VQLivePacket closing(m_show.GetPresentationID(), m_processId);
    closing.Set(VQLiveCode::kClosed, 0);
    m_sender.Broadcast(closing);
}
