// SPDX-License-Identifier: Apache-2.0
#include "sync/http_curl.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

namespace boramsol {

namespace {

// Carries out one HTTP request per call through libcurl and turns the outcome into an HttpResult.
// get and post_json both end in _request, which checks the address again, sets up a fresh easy
// handle and drives it through a multi handle until it finishes, fails or the stop signal is seen.
// take_body gathers the answer in a Transfer under a size limit, and failure_of reads that
// Transfer together with curl's code to name the failure. The deleters free the handles on every
// way out of _request.
struct EasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiFree {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Lives on the stack of _request while curl holds its address, so it must outlast the transfer.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool too_large = false;
};

std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The body never outgrows the limit, so this subtraction cannot wrap, whereas a sum could.
    // With a limit of 100 and 90 bytes held, a chunk of 10 is taken and one of 11 ends the
    // transfer.
    if (n > t->limit - t->body.size()) {
        t->too_large = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    t->body.append(data, n);
    return n;
}

SyncFailure failure_of(CURLcode code, const Transfer& t) {
    switch (code) {
        case CURLE_OK: return SyncFailure::NONE;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return SyncFailure::UNREACHABLE;
        case CURLE_OPERATION_TIMEDOUT: return SyncFailure::TIMEOUT;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return SyncFailure::CERTIFICATE;
        // No progress callback is registered; _request sets this code itself when it sees the stop
        // signal.
        case CURLE_ABORTED_BY_CALLBACK: return SyncFailure::CANCELLED;
        // curl gives this code for a refused write; too_large tells that take_body refused it for
        // its size.
        case CURLE_WRITE_ERROR: return t.too_large ? SyncFailure::SERVER_ERROR : SyncFailure::NETWORK;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return SyncFailure::ADDRESS_REFUSED;
        default: return SyncFailure::NETWORK;
    }
}

// libcurl's own start, once for the program, before the first request of any thread.
void start_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

CurlTransport::CurlTransport(CurlOptions options) : _options(options) { start_curl_once(); }

HttpResult CurlTransport::get(const CouchAccount& account, std::string_view path, StopSignal stop) {
    return _request(account, path, nullptr, stop);
}

HttpResult CurlTransport::post_json(const CouchAccount& account, std::string_view path, std::string_view body,
                                    StopSignal stop) {
    return _request(account, path, &body, stop);
}

HttpResult CurlTransport::_request(const CouchAccount& account, std::string_view path,
                                   const std::string_view* body, StopSignal stop) {
    HttpResult result;
    // The address once more, as it is sent: nothing but an accepted one leaves here.
    const std::string database = account.server.origin + account.server.database;
    AddressProblem problem;
    const std::optional<ServerAddress> checked = read_server_address(database, problem);
    // The address read back must equal the account's in full. In the path a '#' would cut off what
    // follows ("/a#b" would go out as "/a"), and a space or line break would spoil the request
    // line.
    if (!checked || *checked != account.server || path.empty() || path.front() != '/' ||
        path.find_first_of(" \r\n#") != std::string_view::npos) {
        result.failure = SyncFailure::ADDRESS_REFUSED;
        return result;
    }
    if (stop.stop_requested()) {
        result.failure = SyncFailure::CANCELLED;
        return result;
    }
    const std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
    if (!easy) {
        result.failure = SyncFailure::NETWORK;
        return result;
    }
    CURL* c = easy.get();
    const std::string url = database + std::string(path);
    Transfer transfer;
    transfer.limit = _options.max_answer_bytes;

    curl_slist* raw_headers = curl_slist_append(nullptr, "Accept: application/json");
    if (body && raw_headers) raw_headers = curl_slist_append(raw_headers, "Content-Type: application/json");
    // curl keeps a pointer to the list and does not copy it, so it stays owned here until the
    // transfer is over.
    const std::unique_ptr<curl_slist, ListFree> headers(raw_headers);

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect then comes back as its own status, and the password and the rows go to no address
    // but the one checked above.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the host being called; VERIFYPEER alone checks only who
    // issued it.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    // Schannel asks the certificate's issuer whether it was revoked: a revoked one is
    // refused, but an issuer that cannot be asked (a network that lets through only
    // the server) does not fail the request.
    curl_easy_setopt(c, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
#endif
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // from a thread of its own: no alarm signals
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(_options.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(_options.timeout.count()));
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl does not copy this text, so it must live until the loop below ends. The length is
        // given because a string_view need not end in a zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    // Driven step by step, so that a game closing is seen within a tenth of a second
    // whatever the request is waiting for.
    const std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), c) != CURLM_OK) {
        result.failure = SyncFailure::NETWORK;
        return result;
    }
    CURLcode code = CURLE_OK;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        // Looked at before the stop signal, so an answer that is already complete is still used.
        if (running == 0) {
            int left = 0;
            const CURLMsg* message = curl_multi_info_read(multi.get(), &left);
            code = message && message->msg == CURLMSG_DONE ? message->data.result : CURLE_FAILED_INIT;
            break;
        }
        if (stop.stop_requested()) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
    }
    // Must come before either handle is freed; it also breaks off a transfer that was still
    // running at a stop.
    curl_multi_remove_handle(multi.get(), c);
    result.failure = failure_of(code, transfer);
    if (result.failure != SyncFailure::NONE) return result;
    long status = 0;
    // Answers such as 401 or 500 also get this far, with NONE as the failure: for curl they are
    // complete transfers, and the caller has to judge the status.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.status = static_cast<int>(status);
    result.body = std::move(transfer.body);
    return result;
}

}  // namespace boramsol
