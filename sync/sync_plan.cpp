// SPDX-License-Identifier: Apache-2.0
#include "sync/sync_plan.h"

#include <map>

#include "sync/sha256.h"

namespace boramsol {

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
    if (batch_rows == 0) batch_rows = 1;
    const std::string header = session_log_header_line();
    const std::string_view header_line = std::string_view(header).substr(0, header.size() - 2);

    // Every whole row, with its ordinal, and the digest after each.
    std::vector<RowDocument> rows;
    std::vector<std::string> digests;  // digests[i]: after the first i + 1 rows
    std::map<std::string_view, std::size_t> seen;
    Sha256 hash;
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
        if (known.rows <= rows.size() && digests[known.rows - 1] == known.digest) {
            from = known.rows;
            plan.last_known_id = rows[known.rows - 1].id;
        } else {
            plan.from_start = true;
        }
    }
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

}  // namespace boramsol
