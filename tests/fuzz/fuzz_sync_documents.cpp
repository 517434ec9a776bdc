// SPDX-License-Identifier: Apache-2.0
// What a server hands back, from any bytes: the row and device readers take only
// documents that their writers make again byte for byte, with names that show as
// they are; the same bytes as the server's answer to a batch move the checkpoint only
// when they say every document of that batch is stored; and the same bytes as a
// player's log: the plan sends each row once, as a document that reads back as
// itself, and nothing again once its last checkpoint holds. As a typed connection
// code, the bytes are taken only when they name what the writer makes again; as a
// code's three parts, whatever the writer makes reads back as them.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "sync/connect_code.h"
#include "sync/sync_json.h"
#include "sync/sync_plan.h"
#include "tests/fuzz/fuzz_support.h"

using namespace boramsol;
using fuzz_support::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto row = read_row_document(text)) {
        const std::string json = row_document_json(*row);
        if (read_row_document(json) != row) fail("a row document does not read back from its own text", json);
        if (make_row_document(row->device, row->player, row->row, row->ordinal) != row)
            fail("a row document taken in that its row does not make", json);
    }
    if (const auto device = read_device_document(text)) {
        const auto json = device_document_json(*device);
        if (!json) fail("a device document taken in that cannot be written", text);
        if (read_device_document(*json) != device) fail("a device document does not read back", *json);
        for (const SyncPlayer& p : device->players)
            if (!sync_name_ok(p.name)) fail("a name taken in that does not show as it is", p.name);
    }
    if (const auto value = parse_json(text)) {
        if (value->kind == JsonValue::Kind::STRING && parse_json(json_quote(value->text))->text != value->text)
            fail("a string does not read back from its own quoting", value->text);
    }

    ConnectCodeProblem problem;
    if (const auto code = read_connect_code(text, problem)) {
        const auto again = write_connect_code(*code);
        if (!again) fail("a code taken in whose parts the writer refuses", text);
        if (read_connect_code(*again, problem) != code) fail("a code taken in does not read back", *again);
    }
    if (const std::size_t first = text.find('\n'), second = text.find('\n', first + 1);
        first != std::string_view::npos && second != std::string_view::npos) {
        const ConnectCode parts{std::string(text.substr(0, first)), std::string(text.substr(first + 1, second - first - 1)),
                                std::string(text.substr(second + 1))};
        if (const auto written = write_connect_code(parts)) {
            if (read_connect_code(*written, problem) != parts) fail("a written code does not read back", *written);
            std::string lower;
            for (char c : *written) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
            if (read_connect_code(lower, problem) != parts) fail("a written code in lower case does not read back", lower);
        }
    }

    static const SyncPlan two_rows = plan_sync(
        "kelvory_28_boramsol,stopped,2026-12-18T10:01:00,2026-12-18T10:01:30,30,ko,0,3,1,0,0,3\r\n"
        "kelvory_28_boramsol,stopped,2026-12-18T10:02:00,2026-12-18T10:02:30,30,ko,0,3,1,0,0,3\r\n",
        "dev", "p1", {});
    const SyncBatch& batch = two_rows.batches.at(0);
    const SyncReply reply = read_batch_reply(201, text, batch, {});
    if ((reply.kind == SyncReplyKind::STORED) != (reply.checkpoint == batch.checkpoint))
        fail("a checkpoint moved by an answer that does not say the batch is stored", text);
    if (reply.kind == SyncReplyKind::STORED) {
        const auto answer = parse_json(text);
        if (!answer || answer->kind != JsonValue::Kind::ARRAY) fail("an answer that is no list taken as stored", text);
        for (const JsonValue& entry : answer->items)
            if (entry.find("error")) fail("an answer with an error taken as stored", text);
    }

    const SyncPlan plan = plan_sync(text, "dev", "p1", {}, 3);
    std::set<std::string> ids;
    std::size_t sent = 0, last = 0;
    for (const SyncBatch& batch : plan.batches) {
        if (batch.docs.empty() || batch.docs.size() > 3) fail("a batch empty or over its size");
        sent += batch.docs.size();
        if (batch.checkpoint.rows != sent || batch.checkpoint.rows <= last) fail("a batch's checkpoint is not its rows");
        last = batch.checkpoint.rows;
        for (const RowDocument& doc : batch.docs) {
            if (!ids.insert(doc.id).second) fail("two rows as one document", doc.row);
            const std::string json = row_document_json(doc);
            if (read_row_document(json) != doc) fail("a planned document does not read back", json);
        }
    }
    if (sent != plan.rows) fail("not every row planned once");
    if (!plan.batches.empty()) {
        const SyncCheckpoint done = plan.batches.back().checkpoint;
        if (!plan_sync(text, "dev", "p1", done, 3).batches.empty()) fail("rows sent again after the last checkpoint");
        if (read_checkpoint(checkpoint_text(done)) != done) fail("a checkpoint does not read back");
    }
    return 0;
}
