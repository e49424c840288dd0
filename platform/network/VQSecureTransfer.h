#pragma once
// The network transfers of the Studio's sharing, on libcurl: an HTTPS form POST into
// memory and an implicit-TLS FTP session (FTPS) that stores and deletes files. Every
// connection is TLS with the peer's certificate and host name verified; no request goes
// out in clear text, and nothing here ever writes a user name or password anywhere.
// Calls block; the caller runs them on a worker thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How the peers are trusted.
struct VQTlsTrust {
    // A PEM file of the certificate authorities to trust in place of the system's own
    // (a test's own authority, or a company's); empty: the system's store.
    std::string caFile;
    // Seconds to wait for a connection, and for a transfer that moves no byte at all.
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 60;
};

// The reply to an HTTPS request. error: 0 when a 2xx reply was read whole; else the
// HTTP status of a refused request (400 and up) or libcurl's error number.
struct VQHttpsReply {
    int error = 0;
    std::string body;
};

// Sent bytes of the running transfer; false stops it.
using VQTransferProgress = std::function<bool(uint64_t sentBytes)>;

// POSTs the form fields ("name", "value" pairs, sent as
// application/x-www-form-urlencoded) to an https:// url. Any other scheme, redirects
// and replies over maxReplyBytes fail. keepGoing is asked about once a second and
// between blocks; false stops the request (error is then the callback error number).
VQHttpsReply VQHttpsPostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                             const VQTlsTrust& trust, const std::function<bool()>& keepGoing = {},
                             size_t maxReplyBytes = 1u << 20);

// The libcurl error number a transfer stopped by its caller ends with.
int VQTransferStoppedError();

// An FTP session over TLS, in binary mode with passive data connections: implicit TLS
// (the connections encrypted from their first byte, the usual port 990) or explicit
// (AUTH TLS before the login, required; the data connections encrypted too). Errors are
// libcurl's error numbers, 0 for success.
class VQFtpsSession {
public:
    enum class Tls { kImplicit, kExplicitRequired };
    VQFtpsSession(std::string host, uint16_t port, Tls tls, std::string user, std::string password, VQTlsTrust trust);
    ~VQFtpsSession();  // quits the session
    VQFtpsSession(const VQFtpsSession&) = delete;
    VQFtpsSession& operator=(const VQFtpsSession&) = delete;

    // Connects and logs in (the later calls reuse the connection).
    int Login();
    // Stores the bytes as the named file of the login folder; progress may stop it.
    int Store(const std::string& name, const std::vector<uint8_t>& bytes, const VQTransferProgress& progress);
    // Deletes the named file.
    int Delete(const std::string& name);
    // Ends the session (QUIT); the destructor does it when not done before.
    void Quit();

    // Whether a remote file name can be used: not empty, at most 255 bytes, no '/',
    // no control character (which would end an FTP command early).
    static bool IsUsableName(const std::string& name);
    // Whether a host can go into the address: not empty, at most 253 bytes, ASCII
    // letters, digits, '.' and '-' only. Login refuses any other with
    // CURLE_URL_MALFORMAT (3) before it connects.
    static bool IsPlainHost(const std::string& host);

private:
    struct State;
    std::string UrlFor(const std::string& name) const;
    std::unique_ptr<State> m_state;
    std::string m_host;
    uint16_t m_port;
    Tls m_tls;
    std::string m_user;
    std::string m_password;
    VQTlsTrust m_trust;
};
