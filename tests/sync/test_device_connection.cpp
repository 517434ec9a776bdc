// SPDX-License-Identifier: Apache-2.0
// A desktop's connection to the family's database: kept where only its user can read
// it, and nothing at all (no thread, no file, no request) until it is there.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "session/players.h"
#include "session/shared_session_logger.h"
#include "sync/device_connection.h"
#include "tests/support/temp_folder.h"

using namespace boramsol;
using boramsol::testing_support::TempFolder;
namespace fs = std::filesystem;

namespace {

// Has to pass the checks on a code's contents: https, a device id without spaces, and a password
// of 19 characters, where 15 are too few and 65 too many.
const ConnectCode CODE{"https://couch.example.org/family", "pc-1", "0123456789abcdefXYZ"};
// Ends with its CRLF, as in the log. A test below cuts the last four characters, "10" and the line
// end, to make a second row with another score, so the last column has to keep two digits.
const std::string ROW =
    "kelvory_28_boramsol,stopped,2026-05-01T10:00:00,2026-05-01T10:01:00,60,ko,0,1,0,0,0,10\r\n";

// Stores whatever is sent (every batch as a whole) and answers the checks of the last
// row with the document it was sent.
class RecordingTransport final : public HttpTransport {
public:
    // Guards `stored`, which the sending side fills and reads on its own thread.
    std::mutex mutex;
    std::map<std::string, std::string> stored;  // "/" + id: the document
    // Atomic because the test's thread polls it without taking the mutex while the sending thread
    // counts up.
    std::atomic<int> posts{0};

    // The path is looked up as it comes, so post_json has to file documents under the same escaped
    // form, or the check of the last row would get a 404 and all rows would be sent again.
    HttpResult get(const CouchAccount&, std::string_view path, StopSignal) override {
        const std::lock_guard lock(mutex);
        const auto found = stored.find(std::string(path));
        if (found == stored.end()) return {SyncFailure::NONE, 404, "{\"error\":\"not_found\"}"};
        return {SyncFailure::NONE, 200, found->second};
    }
    HttpResult post_json(const CouchAccount&, std::string_view, std::string_view body, StopSignal) override {
        // One document a request in these tests.
        const std::size_t at = body.find("\"_id\":\"") + 7;
        const std::string id(body.substr(at, body.find('"', at) - at));
        // The 8 is the length of the searched text, as the 7 above is for the _id, so both
        // positions point just behind it. The document then runs to the closing "]}" of the body,
        // the 2 taken off below. That holds while "docs" is the last member and has a single
        // document.
        const std::size_t docs = body.find("\"docs\":[") + 8;
        {
            const std::lock_guard lock(mutex);
            stored["/" + escape_path_segment(id)] = std::string(body.substr(docs, body.size() - 2 - docs));
        }
        // Counted after the document is stored and the lock released, so whoever sees the new
        // count can also find the document.
        ++posts;
        return {SyncFailure::NONE, 201, "[{\"ok\":true,\"id\":\"" + id + "\",\"rev\":\"" + sync_row_rev(id) + "\"}]"};
    }
};

// Folders are listed along with files, so an empty result means that not even an empty folder was
// made.
std::vector<std::string> files_under(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder)) found.push_back(e.path().string());
    return found;
}

}  // namespace

// Follows one connection through saving, replacing and removing, with a checkpoint beside it to
// show what happens to that at each step.
TEST(DeviceConnection, KeptForItsUserAloneAndRemovedWithItsCheckpoints) {
    TempFolder data;
    EXPECT_FALSE(load_connection(data.path()));
    ASSERT_TRUE(save_connection(data.path(), CODE));
    EXPECT_EQ(load_connection(data.path()), CODE);
#ifndef _WIN32
    // Compared for equality, so one permission more for group or others fails too: 0700 for the
    // folder and 0600 for the file. Left out on Windows, where these permission bits don't
    // describe who may read a file.
    EXPECT_EQ(fs::status(connection_folder(data.path())).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(connection_file(data.path())).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    ASSERT_TRUE(save_checkpoint(data.path(), "first", {3, std::string(64, 'a')}));
    // The extra parentheses keep the comma inside the braces from being taken as one between macro
    // arguments.
    EXPECT_EQ(load_checkpoint(data.path(), "first"), (SyncCheckpoint{3, std::string(64, 'a')}));
#ifndef _WIN32
    EXPECT_EQ(fs::status(checkpoint_file(data.path(), "first")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Another code: the checkpoints spoke of the other database.
    ConnectCode other = CODE;
    // The address stays the same; another device id alone is enough to drop the checkpoints, as it
    // is part of each row's id.
    other.device = "pc-2";
    ASSERT_TRUE(save_connection(data.path(), other));
    // Back to an empty checkpoint, which makes the next pass send the whole log.
    EXPECT_EQ(load_checkpoint(data.path(), "first"), SyncCheckpoint{});
    EXPECT_EQ(load_connection(data.path()), other);

    ASSERT_TRUE(remove_connection(data.path()));
    EXPECT_FALSE(fs::exists(connection_folder(data.path())));
    EXPECT_TRUE(remove_connection(data.path()));  // nothing there: nothing to do

    // A damaged or foreign file is no connection.
    data.write("sync/connection.txt", "BRS1-0000\n");
    EXPECT_FALSE(load_connection(data.path()));
    data.write("sync/connection.txt", std::string(100000, 'A'));
    EXPECT_FALSE(load_connection(data.path()));
}

TEST(DeviceConnection, WithoutAConnectionNothingStartsAndNothingIsWritten) {
    TempFolder data;
    TempFolder logs;
    logs.write("kelvory_28_boramsol_sessions.csv", ROW);
    // Set by the factory, so it shows whether a transport was so much as created, not just whether
    // it was used.
    bool transport_made = false;
    const std::unique_ptr<DesktopSending> sending = start_desktop_sending(
        data.path(), logs.path(),
        [&]() -> std::unique_ptr<HttpTransport> {
            transport_made = true;
            return std::make_unique<RecordingTransport>();
        },
        local_now);
    EXPECT_EQ(sending, nullptr);
    EXPECT_FALSE(transport_made);
    EXPECT_TRUE(files_under(data.path()).empty());
    EXPECT_EQ(files_under(logs.path()).size(), 1u);
}

TEST(DeviceConnection, ConnectedItSendsAtStartAndAfterEachRequestWithoutTouchingTheLog) {
    TempFolder data;
    TempFolder logs;
    const fs::path log = player_log_file(logs.path(), FIRST_PLAYER_ID);
    logs.write(log.filename(), SessionLogger::csv_header_line() + ROW);
    ASSERT_TRUE(save_connection(data.path(), CODE));
    // Points into the transport that `sending` owns. It may be used until sending.reset() and not
    // after.
    RecordingTransport* transport = nullptr;
    std::unique_ptr<DesktopSending> sending = start_desktop_sending(
        data.path(), logs.path(),
        [&]() -> std::unique_ptr<HttpTransport> {
            auto t = std::make_unique<RecordingTransport>();
            transport = t.get();
            return t;
        },
        local_now);
    ASSERT_NE(sending, nullptr);
    // Waits up to 5 seconds (500 times 10 ms) for the count, and also for the sender to be idle: a
    // post is counted before its checkpoint is saved, so reading the checkpoint at the count alone
    // would be a race. On a timeout it returns the count reached, and the comparison fails.
    const auto until = [&](int posts) {
        for (int i = 0; i < 500 && (transport->posts < posts || sending->sender->status().sending); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return transport->posts.load();
    };
    EXPECT_EQ(until(1), 1);  // the pass at start
    EXPECT_EQ(load_checkpoint(data.path(), FIRST_PLAYER_ID).rows, 1u);

    const std::string second = ROW.substr(0, ROW.size() - 4) + "20\r\n";
    // The temporary stream closes at the end of this statement, so the row is in the file before
    // request() is called. Binary mode keeps the CRLF as it is.
    std::ofstream(log, std::ios::binary | std::ios::app) << second;
    sending->request();  // a game ended
    // One post more and not two: the first row was confirmed by a GET, so just the added one is
    // sent.
    EXPECT_EQ(until(2), 2);
    EXPECT_EQ(load_checkpoint(data.path(), FIRST_PLAYER_ID).rows, 2u);
    sending.reset();  // stops its thread

    std::ifstream in(log, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Byte for byte what the test itself wrote: sending reads the log and leaves it alone.
    EXPECT_EQ(kept, SessionLogger::csv_header_line() + ROW + second);
}
