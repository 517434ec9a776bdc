// SPDX-License-Identifier: Apache-2.0
#pragma once
// A desktop connected to the family's database: its code kept in a file that only the
// player's own account can read, and beside it what the server already holds of each
// player's log. Without that file nothing is sent and nothing of this is written.
//
//     <data folder>/sync/              made for its user alone (0700 on Linux)
//         connection.txt               the code, one line (0600)
//         checkpoint-<player>.txt      checkpoint_text of the player's log (0600)
//
// The data folder is the player's own (user_data_folder: ~/.local/share/boramsol/, on
// Windows %APPDATA%\boramsol\, which is the user's own profile, not shared).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sync/connect_code.h"
#include "sync/sync_plan.h"
#include "sync/sync_sender.h"

namespace boramsol {

std::filesystem::path connection_folder(const std::filesystem::path& data_folder);
std::filesystem::path connection_file(const std::filesystem::path& data_folder);
std::filesystem::path checkpoint_file(const std::filesystem::path& data_folder, std::string_view player);

// Writes `text` to `file` readable and writable by its owner alone, through a
// temporary file renamed over it; false when it could not.
bool write_private_file(const std::filesystem::path& file, std::string_view text);

// Keeps the code (the checkpoints of an earlier connection are removed: they speak of
// another database). False when it could not be written.
bool save_connection(const std::filesystem::path& data_folder, const ConnectCode& code);
// The kept connection, or nullopt when there is none, or its file does not read as a code.
std::optional<ConnectCode> load_connection(const std::filesystem::path& data_folder);
// Removes the connection and its checkpoints; false when something stayed.
bool remove_connection(const std::filesystem::path& data_folder);

// The player's checkpoint (an empty one when none is kept or it does not read).
SyncCheckpoint load_checkpoint(const std::filesystem::path& data_folder, std::string_view player);
bool save_checkpoint(const std::filesystem::path& data_folder, std::string_view player, const SyncCheckpoint& c);

// One pass of the sending: every player of the log folder, in the list's order, each
// from her checkpoint; the first failure ends the pass. Reads the logs, never writes
// them.
SyncFailure send_log_folder(HttpTransport& transport, const ConnectCode& code,
                            const std::filesystem::path& data_folder, const std::filesystem::path& log_folder,
                            StopSignal stop = {});

// The desktop's sending while the game runs: its own thread, one pass at once, one more
// after each game (request()). Stopped when it is destroyed.
struct DesktopSending {
    std::unique_ptr<HttpTransport> transport;
    RealSenderWaits waits;
    std::unique_ptr<SyncSender> sender;  // last: stopped first
    void request() { sender->request(); }
};
// Starts it when this computer is connected; nullptr when not, without a thread, a
// file or `make_transport` being called.
std::unique_ptr<DesktopSending> start_desktop_sending(const std::filesystem::path& data_folder,
                                                      const std::filesystem::path& log_folder,
                                                      const std::function<std::unique_ptr<HttpTransport>()>& make_transport,
                                                      WallClock clock);

// Whether the database answers to the code's account: NONE, or why not.
SyncFailure check_connection(HttpTransport& transport, const ConnectCode& code, StopSignal stop = {});

// What the player reads about a failure, in Korean (empty for NONE and CANCELLED).
std::string_view sync_failure_text(SyncFailure f);
// ... and about a code that does not read.
std::string_view connect_code_problem_text(ConnectCodeProblem p);

}  // namespace boramsol
