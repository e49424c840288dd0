#pragma once
// The window tests' web server on the loopback address (no test reaches outside the machine).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A web server on the loopback address: /ok answers 200 with a page, /missing 404 and
// /bad 400, each with a page of its own that must never be shown; /home answers 200
// as /ok does. It counts the requests of each path.
class LoopbackServer {
public:
    LoopbackServer() {
        // Close-on-exec: a program the test starts must not inherit the listening socket
        // (a web engine's process that holds it takes connections meant for this server).
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 8) != 0 || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        if (m_socket >= 0) close(m_socket);
    }
    std::string Address(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    int Port() const { return m_port; }
    // How often a path was asked for.
    int Requests(const std::string& path) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_requests.find(path);
        return found == m_requests.end() ? 0 : found->second;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (poll(&waiting, 1, 100) <= 0) continue;
            const int client = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            char request[2048] = {};
            const ssize_t got = recv(client, request, sizeof request - 1, 0);
            const std::string text(request, got > 0 ? size_t(got) : 0);
            const size_t pathEnd = text.find(' ', 4);
            if (text.rfind("GET ", 0) == 0 && pathEnd != std::string::npos) {
                const std::lock_guard<std::mutex> lock(m_mutex);
                ++m_requests[text.substr(4, pathEnd - 4)];
            }
            std::string status = "404 Not Found", body = "<html><body>missing page</body></html>";
            if (text.rfind("GET /ok ", 0) == 0 || text.rfind("GET /home ", 0) == 0) status = "200 OK", body = "<html><head><title>ok</title></head><body>ok</body></html>";
            else if (text.rfind("GET /bad ", 0) == 0) status = "400 Bad Request", body = "<html><body>bad</body></html>";
            const std::string answer = "HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(client);
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
    std::thread m_thread;
};
