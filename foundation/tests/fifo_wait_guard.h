#pragma once
// Tests of readers that must never wait on a FIFO. A reader that does would hang the
// test program; the guard runs it on a thread and, should it not return, opens both
// ends of the FIFO until it does, so that the test fails instead of hanging.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

// True when work returned on its own; false when it had to be let go.
template <class Work>
bool ReturnsWithoutWaitingOn(const std::string& fifo, Work work) {
    auto done = std::async(std::launch::async, work);
    // Far beyond what an open that does not wait takes: only a hang reaches it.
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return true;
    }
    do {
        // A blocked reader is let go by a writer, a blocked writer by a reader.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0) ::close(reader);
    } while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    done.get();
    return false;
}
