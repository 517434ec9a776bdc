// SPDX-License-Identifier: Apache-2.0
// The documents that tests/sync/design.test.mjs sends to the test server are this
// code's: made here from the fixture's logs and compared with the file it reads.
// BORAMSOL_WRITE_SYNC_FIXTURE=1 writes the file afresh.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sync/sync_documents.h"
#include "sync/sync_plan.h"

using namespace boramsol;
namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(SyncFixture, TheServerTestSendsTheseDocuments) {
    const fs::path folder = fs::path(BORAMSOL_SOURCE_DIR) / "tests" / "sync" / "fixture";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "the game's sources are not at " << BORAMSOL_SOURCE_DIR;
    struct Log {
        const char* device;
        const char* player;
    };
    const std::vector<Log> logs = {{"tablet-1", "p1"}, {"tablet-1", "p2"}, {"tablet-2", "p1"}};
    std::string text = "{\"rows\":[\n";
    bool first = true;
    for (const Log& log : logs) {
        const std::string csv = read_all(folder / log.device / (std::string(log.player) + ".csv"));
        const SyncPlan plan = plan_sync(csv, log.device, log.player, {});
        ASSERT_EQ(plan.passed_over, 0u) << log.device << "/" << log.player;
        for (const SyncBatch& batch : plan.batches) {
            for (const RowDocument& doc : batch.docs) {
                text += (first ? "" : ",\n") + row_document_json(doc);
                first = false;
            }
        }
    }
    text += "\n],\"devices\":[\n";
    DeviceDocument one{"tablet-1", {{"p1", "김순자", "flower"}, {"p2", "이영희", "sun"}},
                       LocalDateTime{2026, 12, 20, 18, 0, 0, 0}, ""};
    DeviceDocument two{"tablet-2", {{"p1", "박복순", "tree"}}, std::nullopt, ""};
    text += *device_document_json(one) + ",\n" + *device_document_json(two) + "\n],\"spare\":\n";
    // A row never sent: the test writes it in the ways a device may not.
    text += row_document_json(*make_row_document(
                "tablet-1", "p1", "kelvory_28_boramsol,stopped,2026-12-21T08:00:00,2026-12-21T08:03:00,180,ko,0,4,1,0,0,4", 0)) +
            "\n}\n";

    const fs::path file = folder / "documents.json";
    const char* write = std::getenv("BORAMSOL_WRITE_SYNC_FIXTURE");
    if (write && std::string(write) == "1") {
        std::ofstream(file, std::ios::binary) << text;
    }
    EXPECT_EQ(read_all(file), text) << "the fixture's documents are not what the code makes; "
                                       "BORAMSOL_WRITE_SYNC_FIXTURE=1 writes them afresh";
}

// The database's rules are JavaScript that runs in the server: they name the same
// role, prefixes, hash input and limits as the documents' code, or a device would
// send what its database refuses.
TEST(SyncDesignDocument, NamesTheSameFactsAsTheDocuments) {
    const fs::path file = fs::path(BORAMSOL_SOURCE_DIR) / "web" / "sync" / "design.js";
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "the game's sources are not at " << BORAMSOL_SOURCE_DIR;
    const std::string js = read_all(file);
    const std::vector<std::string> facts = {
        "'" + std::string(SYNC_DEVICE_ROLE) + "'",
        "indexOf('" + std::string(SYNC_ROW_ID_PREFIX) + "') === 0",
        "indexOf('" + std::string(SYNC_DEVICE_ID_PREFIX) + "') === 0",
        "sha256('boramsol-row\\n' + me + '\\n' + newDoc.player + '\\n' + newDoc.ordinal + '\\n' + row)",
        "row.length > " + std::to_string(SYNC_MAX_ROW_BYTES),
        "players.length > " + std::to_string(SYNC_MAX_PLAYERS),
        "/^[A-Za-z0-9_-]{1,64}$/",
        "/^[a-z_]{1,32}$/",
    };
    for (const std::string& fact : facts) EXPECT_NE(js.find(fact), std::string::npos) << fact;
}
