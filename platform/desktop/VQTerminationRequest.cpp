/*
 * Turns SIGTERM into bytes in a non-blocking pipe. The constructor installs the handler, which
 * writes to gWriteEnd; the program's loop watches the other end and calls Take; the destructor
 * undoes it all.
 */
#include "platform/desktop/VQTerminationRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The pipe's writing end, for the handler.
volatile sig_atomic_t gWriteEnd = -1;

void OnTerminate(int) {
    const int savedErrno = errno;
    const char byte = 1;
    if (gWriteEnd >= 0) (void)!write(gWriteEnd, &byte, 1);  // a full pipe already says it
    errno = savedErrno;
}

}  // namespace

VQTerminationRequest::VQTerminationRequest() {
    // A second object stays inactive: its m_readEnd remains -1, so its destructor leaves the first
    // one's handler alone.
    if (gWriteEnd >= 0) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Set before sigaction, so the handler has a descriptor from its first call.
    gWriteEnd = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, &m_before) != 0) {
        gWriteEnd = -1;
        close(ends[0]);
        close(ends[1]);
        return;
    }
    m_readEnd = ends[0];
}

VQTerminationRequest::~VQTerminationRequest() {
    if (m_readEnd < 0) return;
    // The earlier action returns before the pipe closes, or a late signal could write to a closed
    // descriptor.
    sigaction(SIGTERM, &m_before, nullptr);
    const int writeEnd = gWriteEnd;
    gWriteEnd = -1;
    close(writeEnd);
    close(m_readEnd);
}

bool VQTerminationRequest::Take() {
    if (m_readEnd < 0) return false;
    bool taken = false;
    char bytes[64];
    // Reads until the pipe is empty, or the descriptor would stay readable and keep waking the
    // loop. Several requests give one true.
    for (;;) {
        const ssize_t got = read(m_readEnd, bytes, sizeof bytes);
        if (got > 0) {
            taken = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return taken;
    }
}
