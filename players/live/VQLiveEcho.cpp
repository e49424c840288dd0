#include "players/live/VQLiveEcho.h"

#include "platform/network/VQUdpSocket.h"

VQLiveLocalAddressCheck VQLiveSystemLocalAddressCheck() {
    return [](uint32_t ipv4) { return VQUdpIsLocalAddress(ipv4); };
}

bool VQLiveIsOwnEcho(const VQLivePacket& packet, uint32_t processId, uint32_t sourceIpv4,
                     const VQLiveLocalAddressCheck& isLocal) {
    return packet.IsValid() && packet.GetSender() == processId && isLocal && isLocal(sourceIpv4);
}
