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
    text += *device_document_json(one) + ",\n" + *device_document_json(two) + "\n]}\n";

    const fs::path file = folder / "documents.json";
    const char* write = std::getenv("BORAMSOL_WRITE_SYNC_FIXTURE");
    if (write && std::string(write) == "1") {
        std::ofstream(file, std::ios::binary) << text;
    }
    EXPECT_EQ(read_all(file), text) << "the fixture's documents are not what the code makes; "
                                       "BORAMSOL_WRITE_SYNC_FIXTURE=1 writes them afresh";
}
