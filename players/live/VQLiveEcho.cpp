/*
 * Backs the checks that both live ends make on a datagram's source before acting on it.
 */
#include "players/live/VQLiveEcho.h"

VQLiveLocalAddressCheck VQLiveSystemLocalAddressCheck() {
    return [](uint32_t ipv4) { return VQUdpIsLocalAddress(ipv4); };
}

bool VQLiveIsOwnEcho(const VQLivePacket& packet, uint32_t processId, uint32_t sourceIpv4,
                     const VQLiveLocalAddressCheck& isLocal) {
    // Calling an empty check would throw, so without one nothing counts as an echo.
    return packet.IsValid() && packet.GetSender() == processId && isLocal && isLocal(sourceIpv4);
}

bool VQLiveIsPlausibleSource(const VQUdpAddress& source) {
    const bool multicast = (source.ipv4 & 0xF0000000u) == 0xE0000000u;
    return source.ipv4 != VQUdpAddress::kAny && source.ipv4 != VQUdpAddress::kBroadcast && !multicast &&
           source.port != 0;
}
