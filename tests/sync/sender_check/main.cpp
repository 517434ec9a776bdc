// SPDX-License-Identifier: Apache-2.0
// The desktop's sending over libcurl, driven by tests/sync/sender.test.mjs against a
// test server. One line of "key=value" words on stdout says what happened.
//   boramsol_sync_sender_check send URL USER PASSWORD DEVICE PLAYER LOG CHECKPOINT_FILE
//       one pass over the log; the checkpoint read from and written to the file
//   boramsol_sync_sender_check get URL PATH TIMEOUT_MS
//       one request, its failure and status
//   boramsol_sync_sender_check stop URL PATH WAIT_MS
//       a sending thread whose request hangs, stopped after WAIT_MS: how long stopping took
//   boramsol_sync_sender_check code URL DEVICE PASSWORD
//       the connection code of that account (the line "code=BRS1-..."), or "code=refused"
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sync/connect_code.h"
#include "sync/http_curl.h"
#include "sync/sync_sender.h"

using namespace boramsol;

namespace {

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<CouchAccount> account_of(const std::string& url, const std::string& user, const std::string& password) {
    AddressProblem problem;
    std::optional<ServerAddress> server = read_server_address(url, problem);
    if (!server) {
        std::cout << "failure=ADDRESS_REFUSED problem=" << (problem == AddressProblem::PLAIN_HTTP ? "PLAIN_HTTP" : "MALFORMED")
                  << "\n";
        return std::nullopt;
    }
    return CouchAccount{*server, user, password};
}

int usage() {
    std::cerr << "usage: boramsol_sync_sender_check send URL USER PASSWORD DEVICE PLAYER LOG CHECKPOINT_FILE\n"
                 "       boramsol_sync_sender_check get URL PATH TIMEOUT_MS\n"
                 "       boramsol_sync_sender_check stop URL PATH WAIT_MS\n"
                 "       boramsol_sync_sender_check code URL DEVICE PASSWORD\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    if (args[0] == "send" && args.size() == 8) {
        const std::optional<CouchAccount> account = account_of(args[1], args[2], args[3]);
        if (!account) return 0;
        const std::optional<std::string> log = read_file(args[6]);
        if (!log) {
            std::cerr << "cannot read " << args[6] << "\n";
            return 2;
        }
        SyncCheckpoint known;
        if (const std::optional<std::string> text = read_file(args[7])) {
            const std::optional<SyncCheckpoint> read = read_checkpoint(*text);
            if (!read) {
                std::cerr << "not a checkpoint: " << args[7] << "\n";
                return 2;
            }
            known = *read;
        }
        CurlTransport transport;
        const SendResult result = send_player_rows(
            transport, *account, args[4], args[5], *log, known, [&](const SyncCheckpoint& c) {
                std::ofstream out(args[7], std::ios::binary | std::ios::trunc);
                out << checkpoint_text(c);
            });
        std::cout << "failure=" << sync_failure_name(result.failure) << " stored=" << result.rows_stored
                  << " checkpoint=" << result.checkpoint.rows << " refused=" << result.refused.size() << "\n";
        return 0;
    }
    if (args[0] == "code" && args.size() == 4) {
        std::cout << "code=" << write_connect_code({args[1], args[2], args[3]}).value_or("refused") << "\n";
        return 0;
    }
    if (args[0] == "get" && args.size() == 4) {
        const std::optional<CouchAccount> account = account_of(args[1], "", "");
        if (!account) return 0;
        CurlOptions options;
        options.timeout = std::chrono::milliseconds(std::stoi(args[3]));
        options.connect_timeout = options.timeout;
        CurlTransport transport(options);
        const HttpResult r = transport.get(*account, args[2], {});
        std::cout << "failure=" << sync_failure_name(r.failure) << " status=" << r.status << "\n";
        return 0;
    }
    if (args[0] == "stop" && args.size() == 4) {
        const std::optional<CouchAccount> account = account_of(args[1], "", "");
        if (!account) return 0;
        CurlOptions options;
        options.timeout = std::chrono::seconds(60);
        CurlTransport transport(options);
        SyncFailure seen = SyncFailure::NONE;
        RealSenderWaits waits;
        std::chrono::steady_clock::time_point asked_to_stop;
        {
            SyncSender sender(
                [&](StopSignal stop) {
                    seen = transport.get(*account, args[2], stop).failure;
                    return seen;
                },
                [] { return local_now(); }, waits);
            sender.request();
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(args[3])));
            asked_to_stop = std::chrono::steady_clock::now();
        }  // the sender stops here
        const auto stopped = std::chrono::steady_clock::now();
        std::cout << "failure=" << sync_failure_name(seen) << " stop_ms="
                  << std::chrono::duration_cast<std::chrono::milliseconds>(stopped - asked_to_stop).count() << "\n";
        return 0;
    }
    return usage();
}
