#pragma once
// Judging where a datagram came from: a source that no program can have, and a
// program's own datagrams. A presenter sends each point datagram to its
// own listening port too, so it hears itself; a datagram is its own only when it carries
// this process's id and came from an address of this machine (another machine's
// program may well have the same process id).

#include <cstdint>
#include <functional>

#include "platform/network/VQUdpSocket.h"
#include "presentation/live/VQLivePacket.h"

using VQLiveLocalAddressCheck = std::function<bool(uint32_t ipv4)>;

// Whether the address belongs to this machine (the UDP module's check).
VQLiveLocalAddressCheck VQLiveSystemLocalAddressCheck();

// Whether a datagram's source can be a program at all: not the unspecified, broadcast
// or a multicast address, and not port 0 (such sources are forged).
bool VQLiveIsPlausibleSource(const VQUdpAddress& source);

bool VQLiveIsOwnEcho(const VQLivePacket& packet, uint32_t processId, uint32_t sourceIpv4,
                     const VQLiveLocalAddressCheck& isLocal);
