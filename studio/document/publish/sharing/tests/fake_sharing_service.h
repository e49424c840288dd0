#pragma once
// The fake sharing service of fake_sharing_service.py beside this file, started by a test
// with its options and ended with it: an HTTPS server and FTPS servers (implicit and
// explicit TLS) on loopback, with a certificate made for the test.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "studio/document/publish/sharing/VQSharingService.h"

extern char** environ;

namespace sharing_test {

inline const char kServiceScript[] = VQ_SOURCE_DIR "/studio/document/publish/sharing/tests/fake_sharing_service.py";

// The fake service, started with its options and ended (by its process id) with the test.
class FakeSharingService {
public:
    explicit FakeSharingService(const std::vector<std::string>& options) {
        char pattern[] = "/tmp/vq-sharing-XXXXXX";
        m_folder = mkdtemp(pattern);
        // The system's interpreter when there is one: a version manager's wrapper takes seconds.
        const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        std::vector<std::string> args = {python, kServiceScript, m_folder};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // The service's standard input is a pipe whose writing end only this process holds,
        // so the service also ends when a test crashes.
        int pipeEnds[2];
        int lifeline[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        if (::pipe2(lifeline, O_CLOEXEC) != 0) return;
        m_lifeline = lifeline[1];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, lifeline[0], STDIN_FILENO);
        if (posix_spawnp(&m_pid, python.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        ::close(lifeline[0]);
        // Waits for the service's line that says both servers listen.
        std::string line;
        char ch = 0;
        pollfd ready{pipeEnds[0], POLLIN, 0};
        while (m_pid > 0 && ::poll(&ready, 1, 60000) == 1 && ::read(pipeEnds[0], &ch, 1) == 1 && ch != '\n') line += ch;
        ::close(pipeEnds[0]);
        std::istringstream words(line);
        std::string word;
        words >> word >> m_httpsPort >> m_implicitPort >> m_explicitPort;
        m_ready = word == "READY";
    }
    ~FakeSharingService() {
        if (m_lifeline >= 0) ::close(m_lifeline);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove_all(m_folder);
    }

    bool IsReady() const { return m_ready; }
    // Trusts the test certificate and allows loopback uploads.
    VQSharingService Service() const {
        VQSharingService service;
        service.serviceUrl = "https://localhost:" + std::to_string(m_httpsPort);
        service.uploadHosts = {"localhost"};
        service.caFile = m_folder + "/cert.pem";
        service.implicitTlsPort = static_cast<uint16_t>(m_implicitPort);
        return service;
    }
    std::vector<std::string> Events() const {
        std::ifstream file(m_folder + "/events.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }
    bool HasEvent(const std::string& event) const {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    bool HasEventStarting(const std::string& start) const {
        for (const std::string& event : Events())
            if (event.rfind(start, 0) == 0) return true;
        return false;
    }
    std::vector<uint8_t> Stored(const std::string& name) const {
        std::ifstream file(m_folder + "/stored-" + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    }

private:
    std::string m_folder;
    pid_t m_pid = -1;
    int m_lifeline = -1;
    int m_httpsPort = 0;
    int m_implicitPort = 0;
    int m_explicitPort = 0;
    bool m_ready = false;
};

}  // namespace sharing_test
