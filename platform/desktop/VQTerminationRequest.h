#pragma once
// A request to end the program sent as SIGTERM (a session ending, `kill`, a service
// manager), turned into a readable descriptor the program's loop watches, so that the
// program closes its window as if the user had closed it instead of dying where it
// stands.
//
// The signal's handler only writes a byte into a pipe of its own (the one thing a handler
// may safely do); no signal mask changes, so the programs the toolkit starts get the
// usual SIGTERM. One at a time per process.

#include <csignal>

class VQTerminationRequest {
public:
    VQTerminationRequest();
    ~VQTerminationRequest();  // the signal's earlier action comes back
    VQTerminationRequest(const VQTerminationRequest&) = delete;
    VQTerminationRequest& operator=(const VQTerminationRequest&) = delete;

    // Readable once a request came; -1 when none can be watched (the signal then keeps
    // its default action).
    int GetDescriptor() const { return m_readEnd; }
    // Reads the requests that came; true when there was one.
    bool Take();

private:
    int m_readEnd = -1;
    struct sigaction m_before {};
};
