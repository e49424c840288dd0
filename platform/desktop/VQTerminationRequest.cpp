#include "platform/desktop/VQTerminationRequest.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

VQTerminationRequest::VQTerminationRequest() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t before;
    if (pthread_sigmask(SIG_BLOCK, &term, &before) != 0) return;
    m_wasBlocked = sigismember(&before, SIGTERM) == 1;
    m_descriptor = signalfd(-1, &term, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_descriptor < 0 && !m_wasBlocked) pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
}

VQTerminationRequest::~VQTerminationRequest() {
    if (m_descriptor < 0) return;
    // A request that came meanwhile is taken here, not delivered when the mask opens.
    Take();
    close(m_descriptor);
    if (m_wasBlocked) return;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
}

bool VQTerminationRequest::Take() {
    if (m_descriptor < 0) return false;
    bool taken = false;
    signalfd_siginfo info{};
    for (;;) {
        const ssize_t got = read(m_descriptor, &info, sizeof info);
        if (got == ssize_t(sizeof info)) {
            taken = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return taken;
    }
}
