/*
 * Sends a form over HTTPS and keeps an FTPS session for storing and deleting files, both through
 * libcurl's easy interface. ApplyTrust puts the same TLS and timeout rules on each handle, and the
 * static callbacks carry reply bytes, upload bytes and the caller's wish to stop between libcurl
 * and the caller. The form POST uses a fresh handle per call, while a session holds one handle in
 * m_state, whose options and live connection last from Login to Quit. Login therefore has to come
 * before Store and Delete, and each of those puts back the options it changed.
 */
#include "platform/network/VQSecureTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// curl_easy_init would set up the library by itself, but that is not dependable when several
// worker threads start at once. The once_flag makes one thread do it while the others wait.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns one easy handle. The handle is null when libcurl could not create it, so users test curl
// before setting options. Copying is deleted because two owners would clean up the same handle.
struct CurlHandle {
    CURL* curl = nullptr;
    CurlHandle() : curl(curl_easy_init()) {}
    ~CurlHandle() {
        if (curl) curl_easy_cleanup(curl);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
};

// Owns a list of command lines; libcurl copies each line but not the list, so this object must
// outlive the transfer that uses it.
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Verified TLS, the time limits, no signals (the calls run on worker threads) and the
// one scheme the transfer may use.
void ApplyTrust(CURL* curl, const VQTlsTrust& trust, const char* scheme) {
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme);
    // Redirects get the same limit, so a reply cannot lead the transfer to another scheme.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host connected to; VERIFYPEER alone
    // checks only the chain of issuers.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // This is the lowest version accepted, so TLS 1.3 is still negotiated where both ends have it.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!trust.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trust.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, trust.connectTimeoutSeconds);
    // Together with the next option this ends a transfer that stays below 1 byte per second for
    // stallTimeoutSeconds. There is no limit on total time, so a slow but moving transfer may run
    // as long as it needs.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, trust.stallTimeoutSeconds);
}

struct ReplySink {
    std::string* body;
    size_t limit;
};

// libcurl calls this for each block received and takes a return value other than the block's size
// as failure. A reply of exactly limit bytes still passes: with a limit of 1000 and 900 held, a
// block of 100 is appended and one of 101 is refused whole.
size_t AppendReply(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<ReplySink*>(context);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) return 0;  // ends the transfer with a write error
    sink->body->append(data, bytes);
    return bytes;
}

// A non-zero return makes libcurl give up with CURLE_ABORTED_BY_CALLBACK, so the caller's "go on"
// (true) is turned into 0.
int AskToGoOn(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* keepGoing = static_cast<const std::function<bool()>*>(context);
    return (*keepGoing)() ? 0 : 1;
}

int ReportUpload(void* context, curl_off_t, curl_off_t, curl_off_t totalUp, curl_off_t sentUp) {
    (void)totalUp;
    const auto* progress = static_cast<const VQTransferProgress*>(context);
    return (*progress)(sentUp > 0 ? static_cast<uint64_t>(sentUp) : 0) ? 0 : 1;
}

// Read position in the caller's bytes, which are not copied and so must stay unchanged until the
// transfer ends.
struct UploadSource {
    const std::vector<uint8_t>* bytes;
    size_t offset = 0;
};

// Hands out the next piece, at most what libcurl's buffer holds; returning 0 tells libcurl the
// data is finished. With 100000 bytes and a buffer of 65536 the calls return 65536, 34464 and then
// 0.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* context) {
    auto* source = static_cast<UploadSource*>(context);
    const size_t left = source->bytes->size() - source->offset;
    const size_t chunk = std::min(left, size * count);
    if (chunk > 0) std::memcpy(buffer, source->bytes->data() + source->offset, chunk);
    source->offset += chunk;
    return chunk;
}

// Percent-escapes text for a form or an address. The result is copied into a string because
// libcurl's buffer has to be released with curl_free.
std::string Escape(CURL* curl, const std::string& text) {
    char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

}  // namespace

// Both progress callbacks stop a transfer by returning 1, which libcurl reports under this number.
int VQTransferStoppedError() { return CURLE_ABORTED_BY_CALLBACK; }

VQHttpsReply VQHttpsPostForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                             const VQTlsTrust& trust, const std::function<bool()>& keepGoing, size_t maxReplyBytes) {
    VQHttpsReply reply;
    if (url.rfind("https://", 0) != 0) {
        reply.error = CURLE_UNSUPPORTED_PROTOCOL;
        return reply;
    }
    InitialiseCurlOnce();
    CurlHandle handle;
    if (!handle.curl) {
        reply.error = CURLE_FAILED_INIT;
        return reply;
    }
    CURL* curl = handle.curl;
    ApplyTrust(curl, trust, "https");
    // Names and values are escaped separately, so a '&' or '=' inside a value cannot split a
    // field: {"a","1"} and {"b","x&y"} give "a=1&b=x%26y". libcurl does not copy POSTFIELDS, so
    // form must live until the request is done.
    std::string form;
    for (const auto& [name, value] : fields) {
        if (!form.empty()) form += '&';
        form += Escape(curl, name) + '=' + Escape(curl, value);
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(form.size()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    ReplySink sink{&reply.body, maxReplyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Stands in for a missing keepGoing. Only its address is given to libcurl, so it is declared
    // here to outlive the request.
    const std::function<bool()> always = [] { return true; };
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AskToGoOn);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, keepGoing ? &keepGoing : &always);
    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        reply.error = result;
        reply.body.clear();
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // A finished exchange can still be a refusal. Status 404 gives error 404, while a redirect
    // such as 302, which is not followed, gives CURLE_WEIRD_SERVER_REPLY. libcurl's own numbers
    // lie well below 400, so the two kinds do not collide.
    if (status < 200 || status >= 300) {
        reply.error = status >= 400 ? static_cast<int>(status) : CURLE_WEIRD_SERVER_REPLY;
        reply.body.clear();
    }
    return reply;
}

struct VQFtpsSession::State {
    CurlHandle handle;
};

VQFtpsSession::VQFtpsSession(std::string host, uint16_t port, Tls tls, std::string user, std::string password,
                             VQTlsTrust trust)
    : m_host(std::move(host)),
      m_port(port),
      m_tls(tls),
      m_user(std::move(user)),
      m_password(std::move(password)),
      m_trust(std::move(trust)) {}

VQFtpsSession::~VQFtpsSession() { Quit(); }

bool VQFtpsSession::IsUsableName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    // Plain char may be signed; without the cast to unsigned, UTF-8 bytes from 0x80 up would
    // compare as negative and be refused as control characters.
    for (const char ch : name)
        if (ch == '/' || static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) return false;
    return true;
}

std::string VQFtpsSession::UrlFor(const std::string& name) const {
    std::string url =
        std::string(m_tls == Tls::kImplicit ? "ftps://" : "ftp://") + m_host + ':' + std::to_string(m_port) + '/';
    if (!name.empty()) url += Escape(m_state->handle.curl, name);
    return url;
}

bool VQFtpsSession::IsPlainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (const char ch : host)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
              ch == '-'))
            return false;
    return true;
}

int VQFtpsSession::Login() {
    // The host goes into the address as it is: nothing in it may read as a user, port,
    // path or escape.
    if (!IsPlainHost(m_host)) return CURLE_URL_MALFORMAT;
    InitialiseCurlOnce();
    // A repeated Login drops the former handle and its connection and starts with default options.
    m_state = std::make_unique<State>();
    CURL* curl = m_state->handle.curl;
    if (!curl) return CURLE_FAILED_INIT;
    // ftp:// with TLS required for everything is explicit FTPS: the login fails unless
    // AUTH TLS succeeds first.
    ApplyTrust(curl, m_trust, m_tls == Tls::kImplicit ? "ftps" : "ftp");
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_DISALLOW_USERNAME_IN_URL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
    // Files are addressed by path in the command itself, with no change of folder, so the
    // connection stays in the login folder from call to call.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // The login folder itself, without a listing: connects, logs in and stays connected.
    curl_easy_setopt(curl, CURLOPT_URL, UrlFor({}).c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    const CURLcode result = curl_easy_perform(curl);
    // Options stay on the handle, so the no-transfer mode is taken back for the calls that follow.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    return result;
}

int VQFtpsSession::Store(const std::string& name, const std::vector<uint8_t>& bytes,
                         const VQTransferProgress& progress) {
    if (!m_state || !m_state->handle.curl) return CURLE_FAILED_INIT;
    if (!IsUsableName(name)) return CURLE_URL_MALFORMAT;
    CURL* curl = m_state->handle.curl;
    UploadSource source{&bytes};
    curl_easy_setopt(curl, CURLOPT_URL, UrlFor(name).c_str());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
    const VQTransferProgress always = [](uint64_t) { return true; };
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, ReportUpload);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progress ? &progress : &always);
    const CURLcode result = curl_easy_perform(curl);
    // source and always end with this call and progress belongs to the caller, so the handle must
    // not keep pointers to them for the next transfer.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(curl, CURLOPT_READDATA, nullptr);
    return result;
}

// Runs DELE as a quote command, sent after login and before any transfer; NOBODY keeps the folder
// from being listed. The name goes in unescaped, since it is part of an FTP command and not of an
// address.
int VQFtpsSession::Delete(const std::string& name) {
    if (!m_state || !m_state->handle.curl) return CURLE_FAILED_INIT;
    if (!IsUsableName(name)) return CURLE_URL_MALFORMAT;
    CURL* curl = m_state->handle.curl;
    CurlList commands;
    commands.Add("DELE " + name);
    curl_easy_setopt(curl, CURLOPT_URL, UrlFor({}).c_str());
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_QUOTE, commands.list);
    const CURLcode result = curl_easy_perform(curl);
    // The list is freed on return, so the handle has to let go of it first.
    curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
    curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
    return result;
}

// Store and Delete return CURLE_FAILED_INIT after this until Login is called again.
void VQFtpsSession::Quit() {
    m_state.reset();  // the cleanup sends QUIT on a live connection
}
