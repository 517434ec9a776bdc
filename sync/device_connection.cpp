// SPDX-License-Identifier: Apache-2.0
#include "sync/device_connection.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "content/text_tables.h"
#include "session/players.h"

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// Keeps this computer's connection to the database on disk and runs the passes that send the
// players' logs over it. save_connection stores the code; start_desktop_sending loads it and gives
// a SyncSender a function that runs send_log_folder, where a player's log and checkpoint go to
// send_player_rows and new checkpoints come back to be saved. The files of the sync folder are the
// state these functions share: they are replaced through write_private_file, and a new code is
// written only after the old checkpoints are gone.
constexpr std::string_view CONNECTION_NAME = "connection.txt";
constexpr std::string_view CHECKPOINT_PREFIX = "checkpoint-";
// A kept file larger than this is not one the game wrote.
constexpr std::uintmax_t MAX_KEPT_BYTES = CONNECT_CODE_MAX_CHARS + 16;

// The size is asked before anything is read, so an oversized file costs no memory. A missing file
// gives nullopt, an empty one an empty string.
std::optional<std::string> read_small_file(const fs::path& file) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > MAX_KEPT_BYTES) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The folder, made for its owner alone.
bool make_private_folder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return false;
#ifndef _WIN32
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return false;
#endif
    return true;
}

// Goes on after a file that could not be removed and reports it at the end. The prefix also
// matches a leftover such as "checkpoint-anna.txt.new".
bool remove_checkpoints(const fs::path& folder) {
    std::error_code ec;
    bool all = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(CHECKPOINT_PREFIX, 0) == 0) {
            std::error_code rm;
            if (!fs::remove(it->path(), rm) || rm) all = false;
        }
    }
    return all && !ec;
}

}  // namespace

fs::path connection_folder(const fs::path& data_folder) { return data_folder / "sync"; }
fs::path connection_file(const fs::path& data_folder) { return connection_folder(data_folder) / CONNECTION_NAME; }
// The player's id goes into the file name unchecked here, so load_checkpoint and save_checkpoint
// pass it through sync_id_ok first, which lets no dot or slash in.
fs::path checkpoint_file(const fs::path& data_folder, std::string_view player) {
    return connection_folder(data_folder) / (std::string(CHECKPOINT_PREFIX) + std::string(player) + ".txt");
}

bool write_private_file(const fs::path& file, std::string_view text) {
    // Beside the target, so that the rename stays within one file system and the old file stays
    // whole until the new text is complete.
    const fs::path temporary = file.string() + ".new";
    std::error_code ec;
    // A leftover of an interrupted write would make the O_EXCL open below fail.
    fs::remove(temporary, ec);
#ifdef _WIN32
    // The folder lies in the user's own profile (%APPDATA%), which only she and the
    // system can read.
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed here so that a write error shows in the stream's state. The block's end closes
        // the file before the rename.
        out.flush();
        if (!out) return false;
    }
#else
    // The mode is given at creation, so there is no moment at which others could open the file.
    // O_EXCL refuses a name that already exists, even as a link.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < text.size()) {
        // write may take only a part: of 100 bytes it may take 60, and the next turn offers the 40
        // that are left.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n <= 0) {
            ::close(fd);
            fs::remove(temporary, ec);
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // On disk before the rename, otherwise a power cut could leave the final name with text
    // missing. The close below runs even when fsync failed, so the descriptor is given back.
    const bool synced = ::fsync(fd) == 0;
    if (::close(fd) != 0 || !synced) {
        fs::remove(temporary, ec);
        return false;
    }
#endif
    fs::rename(temporary, file, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

bool save_connection(const fs::path& data_folder, const ConnectCode& code) {
    // The code is turned into text first: one that cannot be written leaves the old connection
    // untouched.
    const std::optional<std::string> text = write_connect_code(code);
    const fs::path folder = connection_folder(data_folder);
    if (!text || !make_private_folder(folder)) return false;
    // Done before the new code is written, so that an interruption between the two never leaves
    // the new code beside checkpoints of the old database.
    if (!remove_checkpoints(folder)) return false;
    return write_private_file(connection_file(data_folder), *text + "\n");
}

std::optional<ConnectCode> load_connection(const fs::path& data_folder) {
    std::optional<std::string> text = read_small_file(connection_file(data_folder));
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    ConnectCodeProblem problem;
    return read_connect_code(*text, problem);
}

bool remove_connection(const fs::path& data_folder) {
    const fs::path folder = connection_folder(data_folder);
    std::error_code ec;
    // No folder means nothing to remove, which counts as done; a look that failed does not.
    if (!fs::exists(folder, ec)) return !ec;
    fs::remove_all(folder, ec);
    return !ec && !fs::exists(folder, ec);
}

SyncCheckpoint load_checkpoint(const fs::path& data_folder, std::string_view player) {
    if (!sync_id_ok(player)) return {};
    const std::optional<std::string> text = read_small_file(checkpoint_file(data_folder, player));
    if (!text) return {};
    return read_checkpoint(*text).value_or(SyncCheckpoint{});
}

bool save_checkpoint(const fs::path& data_folder, std::string_view player, const SyncCheckpoint& c) {
    if (!sync_id_ok(player) || !make_private_folder(connection_folder(data_folder))) return false;
    return write_private_file(checkpoint_file(data_folder, player), checkpoint_text(c));
}

SyncFailure send_log_folder(HttpTransport& transport, const ConnectCode& code, const fs::path& data_folder,
                            const fs::path& log_folder, StopSignal stop) {
    const CouchAccount account = connect_account(code);
    for (const Player& player : active_players(find_players(log_folder).players)) {
        if (stop.stop_requested()) return SyncFailure::CANCELLED;
        std::string log;
        {
            std::ifstream in(player_log_file(log_folder, player.id), std::ios::binary);
            if (!in) continue;  // no game played yet
            std::ostringstream s;
            s << in.rdbuf();
            log = s.str();
        }
        // The checkpoints send_player_rows hands over are stored under this player's id, so the
        // next pass can go on from them even when this one fails further on.
        const SendResult result =
            send_player_rows(transport, account, code.device, player.id, log, load_checkpoint(data_folder, player.id),
                             [&](const SyncCheckpoint& c) { save_checkpoint(data_folder, player.id, c); }, stop);
        if (result.failure != SyncFailure::NONE) return result.failure;
    }
    return SyncFailure::NONE;
}

std::unique_ptr<DesktopSending> start_desktop_sending(const fs::path& data_folder, const fs::path& log_folder,
                                                      const std::function<std::unique_ptr<HttpTransport>()>& make_transport,
                                                      WallClock clock) {
    std::optional<ConnectCode> code = load_connection(data_folder);
    if (!code) return nullptr;
    auto sending = std::make_unique<DesktopSending>();
    sending->transport = make_transport();
    if (!sending->transport) return nullptr;
    // The lambda keeps this reference. It stays valid because the transport lives on the heap and
    // DesktopSending destroys the sender first; the code and the folders are copied, since the
    // lambda outlives this call.
    HttpTransport& transport = *sending->transport;
    sending->sender = std::make_unique<SyncSender>(
        [&transport, code = *code, data_folder, log_folder](StopSignal stop) {
            return send_log_folder(transport, code, data_folder, log_folder, stop);
        },
        std::move(clock), sending->waits);
    sending->request();  // what is waiting since the last run
    return sending;
}

SyncFailure check_connection(HttpTransport& transport, const ConnectCode& code, StopSignal stop) {
    // The database's own document ("GET /family/"): only its members may read it.
    const HttpResult answer = transport.get(connect_account(code), "/", stop);
    if (answer.failure != SyncFailure::NONE) return answer.failure;
    if (answer.status == 200) return SyncFailure::NONE;
    return sync_failure_of_status(answer.status);
}

std::string_view sync_failure_text(SyncFailure f) {
    // No default case: a compiler that warns of unhandled enumerators then points here when one is
    // added. The return after the switch serves a value outside the list.
    switch (f) {
        case SyncFailure::NONE:
        case SyncFailure::CANCELLED: return "";
        case SyncFailure::ADDRESS_REFUSED: return SYNC_ADDRESS_REFUSED_TEXT;
        case SyncFailure::UNREACHABLE: return SYNC_UNREACHABLE_TEXT;
        case SyncFailure::TIMEOUT: return SYNC_TIMEOUT_TEXT;
        case SyncFailure::CERTIFICATE: return SYNC_CERTIFICATE_TEXT;
        case SyncFailure::NETWORK: return SYNC_NETWORK_TEXT;
        case SyncFailure::UNAUTHORIZED: return SYNC_UNAUTHORIZED_TEXT;
        case SyncFailure::REFUSED: return SYNC_REFUSED_TEXT;
        case SyncFailure::FULL: return SYNC_FULL_TEXT;
        case SyncFailure::SERVER_ERROR: return SYNC_SERVER_ERROR_TEXT;
    }
    return SYNC_SERVER_ERROR_TEXT;
}

std::string_view connect_code_problem_text(ConnectCodeProblem p) {
    switch (p) {
        case ConnectCodeProblem::NONE: return "";
        case ConnectCodeProblem::NOT_A_CODE: return CONNECT_NOT_A_CODE_TEXT;
        case ConnectCodeProblem::CHECK: return CONNECT_CHECK_TEXT;
        case ConnectCodeProblem::VERSION: return CONNECT_VERSION_TEXT;
        case ConnectCodeProblem::PLAIN_HTTP: return CONNECT_PLAIN_HTTP_TEXT;
        case ConnectCodeProblem::MALFORMED:
        case ConnectCodeProblem::ADDRESS:
        case ConnectCodeProblem::DEVICE:
        case ConnectCodeProblem::PASSWORD: return CONNECT_DAMAGED_TEXT;
    }
    return CONNECT_DAMAGED_TEXT;
}

}  // namespace boramsol
