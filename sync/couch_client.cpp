// SPDX-License-Identifier: Apache-2.0
#include "sync/couch_client.h"

#include <charconv>

#include "sync/sync_json.h"

namespace boramsol {

namespace {

// Checks and normalizes a database address, then sends one player's rows to it in batches through
// an HttpTransport. A sending first confirms that the server still holds the last known row, then
// posts the planned batches in order, moving the checkpoint after each stored one. Transport
// failures, HTTP statuses and batch replies are all reduced to one SyncFailure, which also decides
// whether a later retry makes sense.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// Only `s` is lowered, so `prefix` has to be given in lower case.
bool starts_with_nocase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && lowered(s.substr(0, prefix.size())) == prefix;
}

bool alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool host_name_ok(std::string_view host) {
    // 253 characters is the longest name DNS allows.
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {
        // An IPv6 literal: hex digits, ':' and '.' between the brackets.
        if (host.size() < 4 || host.back() != ']') return false;
        for (char c : host.substr(1, host.size() - 2))
            if (!(alnum(c) || c == ':' || c == '.')) return false;
        return true;
    }
    // A colon is not allowed here, so a host with two colons outside brackets fails once its last
    // part has been split off as the port.
    for (char c : host)
        if (!(alnum(c) || c == '-' || c == '.')) return false;
    return host.front() != '.' && host.front() != '-';
}

bool port_ok(std::string_view port) {
    // Five digits at most keep the value within 99999, so the range test below sees the real
    // number.
    if (port.empty() || port.size() > 5) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The end test refuses trailing characters such as "80a"; from_chars itself takes no sign or
    // leading space for an unsigned value.
    return error == std::errc{} && end == port.data() + port.size() && value >= 1 && value <= 65535;
}

// A database's path: segments of what CouchDB allows in a database name (and '%'
// for an escaped '/'), nothing that could be read as a query or climb up.
bool database_path_ok(std::string_view path) {
    if (path.size() < 2 || path.front() != '/' || path.size() > 1024) return false;
    std::size_t segment_start = 1;
    // Runs one step past the end so that the last segment is checked like the others. "/a//b"
    // fails on the empty segment between its slashes.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string_view segment = path.substr(segment_start, i - segment_start);
            // Dots are allowed as characters, so the segments "." and ".." have to be refused as a
            // whole.
            if (segment.empty() || segment == "." || segment == "..") return false;
            segment_start = i + 1;
            continue;
        }
        const char c = path[i];
        if (!(alnum(c) || c == '_' || c == '-' || c == '$' || c == '(' || c == ')' || c == '+' || c == '%' ||
              c == '.'))
            return false;
    }
    return true;
}

}  // namespace

SyncFailure sync_failure_of_status(int status) {
    if (status == 401) return SyncFailure::UNAUTHORIZED;
    if (status == 403) return SyncFailure::REFUSED;
    if (status == 413 || status == 507) return SyncFailure::FULL;
    // A 404 lands here too; send_player_rows handles the one for its row lookup before calling
    // this.
    return SyncFailure::SERVER_ERROR;
}

namespace {

SyncFailure failure_of_reply(SyncReplyKind kind) {
    switch (kind) {
        case SyncReplyKind::STORED: return SyncFailure::NONE;
        case SyncReplyKind::UNAUTHORIZED: return SyncFailure::UNAUTHORIZED;
        case SyncReplyKind::REFUSED: return SyncFailure::REFUSED;
        case SyncReplyKind::FULL: return SyncFailure::FULL;
        case SyncReplyKind::FAILED: break;
    }
    // FAILED leaves the switch and is reported as SERVER_ERROR.
    return SyncFailure::SERVER_ERROR;
}

}  // namespace

std::string_view sync_failure_name(SyncFailure f) {
    switch (f) {
        case SyncFailure::NONE: return "NONE";
        case SyncFailure::ADDRESS_REFUSED: return "ADDRESS_REFUSED";
        case SyncFailure::UNREACHABLE: return "UNREACHABLE";
        case SyncFailure::TIMEOUT: return "TIMEOUT";
        case SyncFailure::CERTIFICATE: return "CERTIFICATE";
        case SyncFailure::NETWORK: return "NETWORK";
        case SyncFailure::UNAUTHORIZED: return "UNAUTHORIZED";
        case SyncFailure::REFUSED: return "REFUSED";
        case SyncFailure::FULL: return "FULL";
        case SyncFailure::SERVER_ERROR: return "SERVER_ERROR";
        case SyncFailure::CANCELLED: return "CANCELLED";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// FULL and SERVER_ERROR count as passing conditions of the server. CERTIFICATE, UNAUTHORIZED,
// REFUSED and ADDRESS_REFUSED would meet the same answer until something is changed.
bool sync_failure_retries(SyncFailure f) {
    switch (f) {
        case SyncFailure::UNREACHABLE:
        case SyncFailure::TIMEOUT:
        case SyncFailure::NETWORK:
        case SyncFailure::FULL:
        case SyncFailure::SERVER_ERROR:
            return true;
        default:
            return false;
    }
}

std::optional<ServerAddress> read_server_address(std::string_view url, AddressProblem& problem) {
    // Every early return below carries this reason; only the plain http test and success replace
    // it.
    problem = AddressProblem::MALFORMED;
    if (url.size() > 2048) return std::nullopt;
    // Refuses spaces, control characters and all non-ASCII bytes; the casts keep bytes from 0x80
    // up from comparing as negative.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return std::nullopt;
    ServerAddress address;
    std::string_view rest;
    if (starts_with_nocase(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_nocase(url, "http://")) {
        address.tls = false;
        rest = url.substr(7);
    } else {
        return std::nullopt;
    }
    // Without a slash the whole rest is the authority and the path stays empty, which
    // database_path_ok refuses.
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Credentials come apart from the address; a query or a fragment names no database.
    if (authority.find('@') != std::string_view::npos || url.find_first_of("?#\\") != std::string_view::npos)
        return std::nullopt;

    std::string_view host = authority;
    std::string_view port;
    const std::size_t bracket = authority.rfind(']');
    const std::size_t colon = authority.rfind(':');
    // A colon inside the brackets belongs to the IPv6 literal, so only one after the closing
    // bracket starts a port. A colon with nothing behind it gives an empty port, which port_ok
    // refuses.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (!port_ok(port)) return std::nullopt;
    }
    if (!host_name_ok(host) || !database_path_ok(path)) return std::nullopt;

    const std::string host_lower = lowered(host);
    const bool local = host_lower == "localhost" || host_lower == "127.0.0.1" || host_lower == "[::1]";
    // Tested after host, port and path, so PLAIN_HTTP is reported only for an otherwise
    // well-formed address.
    if (!address.tls && !local) {
        problem = AddressProblem::PLAIN_HTTP;
        return std::nullopt;
    }
    // Scheme and host are put in lower case while the path keeps its case. Reading origin +
    // database again gives an equal ServerAddress, which send_player_rows relies on.
    address.origin = (address.tls ? "https://" : "http://") + host_lower;
    if (!port.empty()) address.origin += ":" + std::string(port);
    address.database = std::string(path);
    problem = AddressProblem::NONE;
    return address;
}

std::string escape_path_segment(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte: '/' (0x2F) becomes "%2F", and a UTF-8 character becomes one escape for
    // each of its bytes.
    for (char c : text) {
        if (alnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            // Without the cast a negative char would index outside HEX.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += HEX[b >> 4];
            out += HEX[b & 15];
        }
    }
    return out;
}

std::string bulk_docs_body(const SyncBatch& batch) {
    // With new_edits false CouchDB stores the revisions as given instead of making new ones, so
    // posting the same batch twice adds no second revision.
    std::string body = "{\"new_edits\":false,\"docs\":[";
    for (std::size_t i = 0; i < batch.docs.size(); ++i) {
        if (i) body += ',';
        body += row_document_json(batch.docs[i]);
    }
    body += "]}";
    return body;
}

SendResult send_player_rows(HttpTransport& transport, const CouchAccount& account, std::string_view device,
                            std::string_view player, std::string_view log_text, const SyncCheckpoint& known,
                            const std::function<void(const SyncCheckpoint&)>& save, StopSignal stop) {
    SendResult result;
    // A pass that fails before storing anything hands back the checkpoint it was given.
    result.checkpoint = known;
    AddressProblem problem;
    // The account may not have come from read_server_address. Joining and reading its parts again
    // catches a refused address, a spelling not normalized, or a tls flag that contradicts the
    // scheme.
    const std::optional<ServerAddress> checked =
        read_server_address(account.server.origin + account.server.database, problem);
    if (!checked || *checked != account.server) {
        result.failure = SyncFailure::ADDRESS_REFUSED;
        return result;
    }

    SyncPlan plan = plan_sync(log_text, device, player, known);
    // With no last known row there is nothing to ask, and sending starts at once.
    if (!plan.last_known_id.empty()) {
        const HttpResult asked = transport.get(account, "/" + escape_path_segment(plan.last_known_id), stop);
        if (asked.failure != SyncFailure::NONE) {
            result.failure = asked.failure;
            return result;
        }
        if (asked.status == 404) {
            // The server lost what it had (put back from a backup): send everything again.
            result.checkpoint = {};
            plan = plan_sync(log_text, device, player, {});
        } else if (asked.status != 200) {
            result.failure = sync_failure_of_status(asked.status);
            return result;
        } else {
            const std::optional<RowDocument> held = read_row_document(asked.body);
            // A 200 alone does not prove the row is there: the body has to be a row document with
            // the same id, or nothing is sent.
            if (!held || held->id != plan.last_known_id) {
                result.failure = SyncFailure::SERVER_ERROR;
                return result;
            }
        }
    }

    for (const SyncBatch& batch : plan.batches) {
        if (stop.stop_requested()) {
            result.failure = SyncFailure::CANCELLED;
            return result;
        }
        const HttpResult answer = transport.post_json(account, "/_bulk_docs", bulk_docs_body(batch), stop);
        // The server may have stored the batch although no answer arrived; the checkpoint stays
        // where it was.
        if (answer.failure != SyncFailure::NONE) {
            result.failure = answer.failure;
            return result;
        }
        const SyncReply reply = read_batch_reply(answer.status, answer.body, batch, result.checkpoint);
        if (reply.kind != SyncReplyKind::STORED) {
            result.failure = failure_of_reply(reply.kind);
            result.refused = reply.refused;
            return result;
        }
        // Each reply builds on the checkpoint of the batch before it, so the order of the batches
        // matters. If the third of three fails, `save` has run twice and rows_stored counts the
        // first two.
        result.checkpoint = reply.checkpoint;
        result.rows_stored += batch.docs.size();
        if (save) save(result.checkpoint);
    }
    return result;
}

}  // namespace boramsol
