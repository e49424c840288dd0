#pragma once
// A request to end the program sent as SIGTERM (a session ending, `kill`, a service
// manager), turned into a readable descriptor the program's loop watches, so that the
// program closes its window as if the user had closed it instead of dying where it
// stands.
//
// Make it first in main, before any thread starts: the signal is blocked in the thread
// that makes it and in every thread started afterwards, and is then only read here.

class VQTerminationRequest {
public:
    VQTerminationRequest();
    ~VQTerminationRequest();  // the signal's earlier mask comes back
    VQTerminationRequest(const VQTerminationRequest&) = delete;
    VQTerminationRequest& operator=(const VQTerminationRequest&) = delete;

    // Readable once a request came; -1 when none can be watched (the signal then keeps
    // its default action).
    int GetDescriptor() const { return m_descriptor; }
    // Reads the requests that came; true when there was one.
    bool Take();

private:
    int m_descriptor = -1;
    bool m_wasBlocked = false;
};
