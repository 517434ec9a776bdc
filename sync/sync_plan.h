// SPDX-License-Identifier: Apache-2.0
#pragma once
// Which rows of a player's log go to the server, as one pure function. The log only
// grows, so what the server is known to hold is a checkpoint: how many of the log's
// rows, and a digest of them. While the log still begins with those rows, only the
// rows after them are sent; when it does not (a backup put back, the log replaced),
// every row is sent again, which changes nothing on the server for the rows it has,
// since each row is always the same document.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/sync_documents.h"

namespace boramsol {

// The most rows one request carries.
inline constexpr std::size_t SYNC_BATCH_ROWS = 200;

struct SyncCheckpoint {
    std::size_t rows = 0;  // the log's first `rows` rows are on the server
    std::string digest;    // SHA-256 of the device, the player and those rows ("" with none)
    friend bool operator==(const SyncCheckpoint&, const SyncCheckpoint&) = default;
};

// "ROWS DIGEST" as the device keeps it, and read back strictly.
std::string checkpoint_text(const SyncCheckpoint& c);
std::optional<SyncCheckpoint> read_checkpoint(std::string_view text);

struct SyncBatch {
    std::vector<RowDocument> docs;
    SyncCheckpoint checkpoint;  // the new checkpoint once this batch and those before it are on the server
    friend bool operator==(const SyncBatch&, const SyncBatch&) = default;
};

struct SyncPlan {
    std::vector<SyncBatch> batches;  // in the log's order
    bool from_start = false;         // the checkpoint did not match the log: everything goes again
    std::size_t rows = 0;            // the rows of the log that are sent at all
    std::size_t passed_over = 0;     // lines that are no row as the game writes it (the header not counted)
    // The id of the last row the checkpoint says the server has ("" when it says none
    // or did not match). The server may have been put back from an older backup since:
    // a sender asks for this document first and, when the server lacks it, plans again
    // from an empty checkpoint.
    std::string last_known_id;
    friend bool operator==(const SyncPlan&, const SyncPlan&) = default;
};

// What the server's answer to one batch (a `_bulk_docs` request with "new_edits":
// false) says, read strictly: anything but an answer about exactly the batch's
// documents counts as FAILED, and the checkpoint moves only when every document of
// the batch is stored.
enum class SyncReplyKind {
    STORED,        // every document is on the server: the batch's checkpoint holds
    UNAUTHORIZED,  // 401: the device's code is wrong or was revoked
    REFUSED,       // 403, or a document the database's rules refused: the database is not set up for this game
    FULL,          // 507, 413: the server has no room, or takes no request this large
    FAILED,        // any other answer (a server error, junk): try again later
};

struct SyncReply {
    SyncReplyKind kind = SyncReplyKind::FAILED;
    SyncCheckpoint checkpoint;          // the checkpoint after this answer
    std::vector<std::string> refused;   // ids the database's rules refused, in the batch's order
    friend bool operator==(const SyncReply&, const SyncReply&) = default;
};

SyncReply read_batch_reply(int http_status, std::string_view body, const SyncBatch& batch,
                           const SyncCheckpoint& before);

// The log's rows are its lines that end in a line end and are a row exactly as the
// game writes it; the last line without its line end may be a write cut off, so it
// waits until it is whole. Each row's ordinal counts the identical rows before it.
SyncPlan plan_sync(std::string_view log_text, std::string_view device, std::string_view player,
                   const SyncCheckpoint& known, std::size_t batch_rows = SYNC_BATCH_ROWS);

}  // namespace boramsol
