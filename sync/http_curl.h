// SPDX-License-Identifier: Apache-2.0
#pragma once
// The desktop's transport to the family's database: libcurl, its certificate checks
// on, only http and https, no redirects followed, every request bounded in time and
// in the size of its answer, and given up at once when the game closes. Built into a
// library of its own, which the programs that send link.
//
// On Linux the certificate is checked by OpenSSL against the system's authorities
// (ca-certificates); on Windows by Schannel against the system's store. Wine's
// Schannel does not check it: under Wine a certificate that is not valid gets
// through, so that case is shown on Linux and must be seen on a real Windows.

#include <chrono>
#include <cstddef>

#include "sync/couch_client.h"

namespace boramsol {

struct CurlOptions {
    std::chrono::milliseconds connect_timeout{5000};
    std::chrono::milliseconds timeout{15000};  // the whole request
    std::size_t max_answer_bytes = SYNC_MAX_ANSWER_BYTES;
};

class CurlTransport final : public HttpTransport {
public:
    explicit CurlTransport(CurlOptions options = {});
    HttpResult get(const CouchAccount& account, std::string_view path, StopSignal stop) override;
    HttpResult post_json(const CouchAccount& account, std::string_view path, std::string_view body,
                         StopSignal stop) override;

private:
    HttpResult _request(const CouchAccount& account, std::string_view path, const std::string_view* body,
                        StopSignal stop);
    CurlOptions _options;
};

}  // namespace boramsol
