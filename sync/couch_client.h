// SPDX-License-Identifier: Apache-2.0
#pragma once
// Sending a player's rows to the family's database over CouchDB's HTTP API, through a
// small transport that a test replaces with a fake. The address is checked before
// anything is sent: https:// always, plain http:// only to this computer itself.
// Whatever the server answers is untrusted: bodies are bounded, answers are read
// strictly, and the checkpoint moves only when a batch is stored as a whole.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sync/sync_plan.h"

namespace boramsol {

// Whether the game is closing: a pass and its requests give up soon after it says so.
class StopSignal {
public:
    StopSignal() = default;  // one that never says so
    explicit StopSignal(const std::atomic<bool>& flag) : _flag(&flag) {}
    bool stop_requested() const { return _flag && _flag->load(); }

private:
    const std::atomic<bool>* _flag = nullptr;
};

// Why a sending did not get through, for the player's status line.
enum class SyncFailure {
    NONE,
    ADDRESS_REFUSED,  // not an address the game sends to (plain http:// to another computer, malformed)
    UNREACHABLE,      // no such server, or it does not answer its door
    TIMEOUT,          // the server did not answer in time
    CERTIFICATE,      // the server's certificate is not valid for its name
    NETWORK,          // the connection broke off, or TLS could not be agreed
    UNAUTHORIZED,     // 401: the device's code is wrong or was revoked
    REFUSED,          // 403, or the database's rules refused a document
    FULL,             // 507, 413: the server has no room
    SERVER_ERROR,     // any other answer: an error, junk, an answer too large
    CANCELLED,        // the game is closing
};

// The failure's name in upper case ("TIMEOUT"), for logs and test programs.
std::string_view sync_failure_name(SyncFailure f);
// Whether trying again later can help; a wrong code or a refused address waits until
// the player is asked or the next game ends.
bool sync_failure_retries(SyncFailure f);
// The failure an HTTP status other than success stands for (401, 403, 413 and 507; any
// other is SERVER_ERROR).
SyncFailure sync_failure_of_status(int status);

// A database's address: "https://host[:port]/path-of-the-database".
struct ServerAddress {
    std::string origin;    // "https://couch.example.org:6984", scheme and host in lower case
    std::string database;  // "/boramsol-family": the database's path, no '/' at its end
    bool tls = true;
    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

enum class AddressProblem {
    NONE,
    MALFORMED,   // not an http(s) address of a database (credentials, query or odd characters in it)
    PLAIN_HTTP,  // http:// to a host other than localhost, 127.0.0.1 or [::1]
};

// The address, or nullopt with the reason in `problem`.
std::optional<ServerAddress> read_server_address(std::string_view url, AddressProblem& problem);

struct CouchAccount {
    ServerAddress server;
    std::string user;  // the device's id
    std::string password;
};

struct HttpResult {
    SyncFailure failure = SyncFailure::NONE;  // NONE when an answer came, whatever its status
    int status = 0;
    std::string body;
};

// One request to the database's server; `path` begins at the database ("/_bulk_docs"),
// already escaped. A transport sends only to an address read_server_address accepts,
// with the account's name and password as HTTP basic authentication, bounds the time
// and the body it takes, and gives up at once when `stop` is requested.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResult get(const CouchAccount& account, std::string_view path, StopSignal stop) = 0;
    virtual HttpResult post_json(const CouchAccount& account, std::string_view path, std::string_view body,
                                 StopSignal stop) = 0;
};

// The largest answer taken: the reply to a batch of 200 rows is some 30 KB, a row's
// document a few hundred bytes.
inline constexpr std::size_t SYNC_MAX_ANSWER_BYTES = 1 << 20;

// A document id as one path segment (everything but A-Z a-z 0-9 - _ . ~ as %XX).
std::string escape_path_segment(std::string_view text);

// The `_bulk_docs` request's body for a batch: its documents as their one revision.
std::string bulk_docs_body(const SyncBatch& batch);

struct SendResult {
    SyncFailure failure = SyncFailure::NONE;
    SyncCheckpoint checkpoint;      // what the server holds now, as far as this pass knows
    std::size_t rows_stored = 0;    // rows of the batches stored in this pass
    std::vector<std::string> refused;  // ids the database's rules refused
};

// Sends one player's log: asks first whether the server still has the last row the
// checkpoint names (a server put back from an older backup may not: then everything
// goes again), then each batch in order. After every stored batch `save` is given the
// new checkpoint (to keep on the device); the first batch that is not stored ends the pass.
SendResult send_player_rows(HttpTransport& transport, const CouchAccount& account, std::string_view device,
                            std::string_view player, std::string_view log_text, const SyncCheckpoint& known,
                            const std::function<void(const SyncCheckpoint&)>& save, StopSignal stop = {});

}  // namespace boramsol
