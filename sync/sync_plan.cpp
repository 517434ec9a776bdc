// SPDX-License-Identifier: Apache-2.0
#include "sync/sync_plan.h"

#include <map>
#include <set>

#include "sync/sha256.h"
#include "sync/sync_json.h"

namespace boramsol {

// Turns a player's log into the batches still to be sent and judges the server's answer to each.
// The only state carried between calls is the checkpoint: read_checkpoint takes it from its kept
// text, plan_sync compares it with the log and gives every batch the checkpoint that follows it,
// read_batch_reply returns the new or the old one, and checkpoint_text writes it down again. A
// checkpoint vouches for all rows from the start of the log, so batches have to be stored in
// order, without skipping one that failed.
std::string checkpoint_text(const SyncCheckpoint& c) {
    return std::to_string(c.rows) + " " + (c.rows == 0 ? std::string("-") : c.digest);
}

std::optional<SyncCheckpoint> read_checkpoint(std::string_view text) {
    const std::size_t space = text.find(' ');
    if (space == std::string_view::npos || space == 0 || space > 10) return std::nullopt;
    SyncCheckpoint c;
    for (char ch : text.substr(0, space)) {
        if (ch < '0' || ch > '9') return std::nullopt;
        c.rows = c.rows * 10 + static_cast<std::size_t>(ch - '0');
    }
    // One spelling for each count: "0 -" passes, "07 ..." does not.
    if (space > 1 && text[0] == '0') return std::nullopt;
    const std::string_view digest = text.substr(space + 1);
    if (c.rows == 0) {
        if (digest != "-") return std::nullopt;
        return c;
    }
    if (digest.size() != 64) return std::nullopt;
    for (char ch : digest)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f'))) return std::nullopt;
    c.digest = digest;
    return c;
}

SyncPlan plan_sync(std::string_view log_text, std::string_view device, std::string_view player,
                   const SyncCheckpoint& known, std::size_t batch_rows) {
    SyncPlan plan;
    // With a step of 0 the batch loop below would never advance.
    if (batch_rows == 0) batch_rows = 1;
    const std::string header = session_log_header_line();
    // Drops the two characters of the line end, since lines are compared without theirs. This is a
    // view into `header`, which has to stay alive beside it.
    const std::string_view header_line = std::string_view(header).substr(0, header.size() - 2);

    // Every whole row, with its ordinal, and the digest after each.
    std::vector<RowDocument> rows;
    std::vector<std::string> digests;  // digests[i]: after the first i + 1 rows
    std::map<std::string_view, std::size_t> seen;
    Sha256 hash;
    // Device and player go in first, so a checkpoint made for another player's log does not match
    // even if the rows are the same.
    hash.update("boramsol-rows\n");
    hash.update(device);
    hash.update("\n");
    hash.update(player);
    hash.update("\n");
    std::size_t at = 0;
    while (at < log_text.size()) {
        const std::size_t end = log_text.find('\n', at);
        if (end == std::string_view::npos) break;  // cut off, or still being written
        std::string_view line = log_text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line == header_line) continue;
        // Two identical lines get ordinals 0 and 1, and so different document ids.
        const std::size_t ordinal = seen[line]++;
        std::optional<RowDocument> doc = make_row_document(device, player, line, ordinal);
        if (!doc) {
            ++plan.passed_over;
            continue;
        }
        hash.update(line);
        hash.update("\n");
        digests.push_back(hash.hex());
        rows.push_back(std::move(*doc));
    }
    plan.rows = rows.size();

    std::size_t from = 0;
    if (known.rows > 0) {
        // The count is tested first because a shorter log has no such digest. With 3 known rows of
        // 5, digests[2] is compared and sending starts at rows[3].
        if (known.rows <= rows.size() && digests[known.rows - 1] == known.digest) {
            from = known.rows;
            plan.last_known_id = rows[known.rows - 1].id;
        } else {
            plan.from_start = true;
        }
    }
    // 450 rows in batches of 200 stop at 200, 400 and 450. When everything is known, no batch is
    // made.
    for (std::size_t i = from; i < rows.size(); i += batch_rows) {
        SyncBatch batch;
        const std::size_t stop = std::min(rows.size(), i + batch_rows);
        batch.docs.assign(std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(i)),
                          std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(stop)));
        batch.checkpoint = {stop, digests[stop - 1]};
        plan.batches.push_back(std::move(batch));
    }
    return plan;
}

SyncReply read_batch_reply(int http_status, std::string_view body, const SyncBatch& batch,
                           const SyncCheckpoint& before) {
    SyncReply reply;
    // The kind starts as FAILED, so every bare `return reply` below means a failure with the
    // checkpoint unmoved.
    reply.checkpoint = before;
    if (http_status == 401) return reply.kind = SyncReplyKind::UNAUTHORIZED, reply;
    if (http_status == 403) return reply.kind = SyncReplyKind::REFUSED, reply;
    if (http_status == 413 || http_status == 507) return reply.kind = SyncReplyKind::FULL, reply;
    if (http_status != 200 && http_status != 201) return reply;

    // One entry at most for each document sent, and a little room for white space.
    const std::optional<JsonValue> parsed =
        parse_json(body, {batch.docs.size() * 1024 + 1024, 3, batch.docs.size() * 8 + 1});
    // Depth 3 is the array, its entries and their plain fields; 8 values a document allow the
    // entry itself and seven fields.
    if (!parsed || parsed->kind != JsonValue::Kind::ARRAY) return reply;
    std::set<std::string_view> sent;
    for (const RowDocument& doc : batch.docs) sent.insert(doc.id);
    std::set<std::string_view> refused, failed;
    bool full = false;
    for (const JsonValue& entry : parsed->items) {
        if (entry.kind != JsonValue::Kind::OBJECT) return reply;
        const JsonValue* id = entry.find("id");
        if (!id || id->kind != JsonValue::Kind::STRING || !sent.count(id->text)) return reply;
        const JsonValue* error = entry.find("error");
        if (!error) {
            const JsonValue* ok = entry.find("ok");
            if (!ok || ok->kind != JsonValue::Kind::BOOLEAN || !ok->boolean) return reply;
            continue;
        }
        if (error->kind != JsonValue::Kind::STRING) return reply;
        const std::string_view what = error->text;
        if (what == "forbidden" || what == "unauthorized") {
            // The id was found in `sent` above, so find cannot miss here.
            refused.insert(*sent.find(id->text));
        } else {
            full = full || what == "insufficient_storage";
            failed.insert(*sent.find(id->text));
        }
    }
    // Goes through the batch because the set is sorted by id, not in sending order.
    for (const RowDocument& doc : batch.docs)
        if (refused.count(doc.id)) reply.refused.push_back(doc.id);
    // A failure outranks a refusal, but the refused ids are still reported.
    if (!failed.empty()) return reply.kind = full ? SyncReplyKind::FULL : SyncReplyKind::FAILED, reply;
    if (!refused.empty()) return reply.kind = SyncReplyKind::REFUSED, reply;
    // Documents the answer does not mention count as stored, so an empty array reaches this point
    // too.
    reply.kind = SyncReplyKind::STORED;
    reply.checkpoint = batch.checkpoint;
    return reply;
}

}  // namespace boramsol
