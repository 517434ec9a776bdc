// SPDX-License-Identifier: Apache-2.0
#include "session/session_journal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <cwctype>
#endif

#include "session/csv.h"
#include "session/durable_append.h"
#include "session/log_format.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// The first line of every journal; anything else is not one of ours. A journal of
// this build names its game on the next line; one of an earlier build does not.
constexpr std::string_view JOURNAL_MAGIC = "boramsol session journal 2\r\n";
constexpr std::string_view JOURNAL_MAGIC_1 = "boramsol session journal 1\r\n";
constexpr std::string_view GAME_LINE = "game ";
static_assert(JOURNAL_MAGIC.size() == JOURNAL_MAGIC_1.size());
constexpr std::string_view JOURNAL_END = ".journal";
constexpr std::string_view HALF_WRITTEN_END = ".journal.new";
constexpr std::string_view LOCK_END = ".lock";
// The note of the write in progress, beside the log.
constexpr std::string_view APPENDING_END = ".appending";
constexpr std::string_view APPENDING_MAGIC = "boramsol appending 1\r\n";

bool digits(std::string_view text, bool sign_allowed) {
    if (sign_allowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 20) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Letters, digits, '-' and '_': what a program's or a game's id is made of.
bool id_text(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

std::string read_whole(const fs::path& file, bool& ok) {
    ok = false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = !in.bad();
    return text;
}

// Whether `file` holds exactly `bytes` from `offset` on.
bool holds_at(const fs::path& file, long long offset, std::string_view bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in || offset < 0) return false;
    in.seekg(static_cast<std::streamoff>(offset));
    std::string found(bytes.size(), '\0');
    in.read(found.data(), static_cast<std::streamsize>(found.size()));
    return in && static_cast<std::size_t>(in.gcount()) == bytes.size() && found == bytes;
}

// A new id for this run's journal or a game.
std::string fresh_id() {
    std::random_device device;
    std::mt19937_64 mix(static_cast<std::uint64_t>(device()) << 32 ^ device() ^
                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char* const ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string id;
    for (int i = 0; i < 12; ++i) id.push_back(ALPHABET[mix() % 36]);
    return id;
}

#ifdef _WIN32

// Windows: the lock file is held open with no sharing; nobody else can open it
// while the program runs, and the system closes it when the program ends. The
// program's own lock waits a little for a program that is clearing it away.
HANDLE take_lock(const fs::path& file, bool wait) {
    for (int attempt = 0;; ++attempt) {
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) return h;
        if (!wait || attempt >= 100 || GetLastError() != ERROR_SHARING_VIOLATION) return nullptr;
        Sleep(10);
    }
}
void let_go(HANDLE h) {
    if (h) CloseHandle(h);
}

// Whether no process of this number runs.
bool process_gone(unsigned long pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(h, &code) && code != STILL_ACTIVE;
    CloseHandle(h);
    return ended;
}

// The programs' turns on a log folder: a mutex named after the folder, which is
// given to the next program also when its holder ends without letting it go.
class FolderTurn {
public:
    explicit FolderTurn(const fs::path& folder) {
        std::error_code error;
        fs::path where = fs::weakly_canonical(fs::absolute(folder.empty() ? fs::path(".") : folder, error), error);
        std::wstring key = where.wstring();
        for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
        const std::wstring name = L"Local\\boramsol-session-log-" + std::to_wstring(std::hash<std::wstring>{}(key));
        _mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (!_mutex) return;  // no turns to take: go on alone rather than not at all
        const DWORD got = WaitForSingleObject(_mutex, INFINITE);
        _owned = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED;
    }
    ~FolderTurn() {
        if (_owned) ReleaseMutex(_mutex);
        if (_mutex) CloseHandle(_mutex);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    // Whether the program may go on: its turn is taken, or there are no turns to take.
    bool held() const { return _held; }

private:
    HANDLE _mutex = nullptr;
    bool _owned = false;
    bool _held = true;
};

void sync_folder(const fs::path&) {}

bool write_file_durably(const fs::path& file, std::string_view bytes) {
    fs::path beside = file;
    beside += ".new";
    HANDLE h = CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(h);
    CloseHandle(h);
    if (!ok || !MoveFileExW(beside.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(beside.c_str());
        return false;
    }
    return true;
}

#else

// Elsewhere: an advisory lock on the lock file, which the system drops when the
// process ends, however it ends. A lock on a file that a recovering program has just
// removed as stale holds nothing: the name must still lead to the file locked.
int take_lock(const fs::path& file, bool wait) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        int locked = -1;
        do {
            locked = ::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    return -1;
}
void let_go(int fd) {
    if (fd >= 0) ::close(fd);
}

// Whether no process of this number runs.
bool process_gone(unsigned long pid) {
#ifdef __EMSCRIPTEN__
    (void)pid;
    return false;
#else
    if (pid == 0 || pid > 0x7fffffffUL) return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// The programs' turns on a log folder: an advisory lock on the folder itself, which
// leaves no file behind and goes with a process that ends.
class FolderTurn {
public:
    explicit FolderTurn(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
        (void)folder;
        _held = true;  // one page, one program
#else
        _fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (_fd < 0) return;
        int locked = -1;
        do {
            locked = ::flock(_fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // A file system without locks (some network shares): go on alone rather than
        // send the row elsewhere.
        _held = true;
#endif
    }
    ~FolderTurn() {
        if (_fd >= 0) ::close(_fd);
    }
    FolderTurn(const FolderTurn&) = delete;
    FolderTurn& operator=(const FolderTurn&) = delete;
    // Whether the program may go on: its turn is taken, or there are no turns to take.
    bool held() const { return _held; }

private:
    int _fd = -1;
    bool _held = false;
};

void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool write_file_durably(const fs::path& file, std::string_view bytes) {
    fs::path beside = file;
    beside += ".new";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(beside.c_str(), file.c_str()) != 0) {
        ::unlink(beside.c_str());
        return false;
    }
    sync_folder(file.parent_path());
    return true;
}

#endif

#ifdef _WIN32
using LockHandle = HANDLE;
constexpr LockHandle NO_LOCK = nullptr;
#else
using LockHandle = int;
constexpr LockHandle NO_LOCK = -1;
#endif

fs::path beside_log(const fs::path& log_file, std::string_view id, std::string_view end) {
    fs::path p = log_file;
    p += "." + std::string(id) + std::string(end);
    return p;
}

fs::path appending_note(const fs::path& log_file) {
    fs::path p = log_file;
    p += std::string(APPENDING_END);
    return p;
}

// "LOG.ID" and one of the ends of a program's files: its id, or empty.
std::string program_file_id(const std::string& name, const fs::path& log_file) {
    const std::string prefix = log_file.filename().string() + ".";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    for (const std::string_view e : {HALF_WRITTEN_END, JOURNAL_END, LOCK_END}) {
        if (name.size() <= prefix.size() + e.size() || name.compare(name.size() - e.size(), e.size(), e) != 0)
            continue;
        std::string id = name.substr(prefix.size(), name.size() - prefix.size() - e.size());
        return id_text(id) ? id : std::string();
    }
    return {};
}

// The number of the process that was making a new log in ".LOG.PID.N.new" beside
// it (see append_whole_lines); 0 for any other name.
unsigned long maker_of_new_log(const std::string& name, const fs::path& log_file) {
    const std::string prefix = "." + log_file.filename().string() + ".";
    constexpr std::string_view END = ".new";
    if (name.size() <= prefix.size() + END.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - END.size(), END.size(), END) != 0)
        return 0;
    const std::string_view middle(name.data() + prefix.size(), name.size() - prefix.size() - END.size());
    const std::size_t dot = middle.find('.');
    if (dot == std::string_view::npos || !digits(middle.substr(0, dot), false) || !digits(middle.substr(dot + 1), false))
        return 0;
    unsigned long pid = 0;
    const auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, pid);
    return error == std::errc() && end == middle.data() + dot ? pid : 0;
}

// Whether `log` already holds `row` as one of its lines.
bool holds_line(std::string_view log, std::string_view row) {
    for (std::size_t at = log.find(row); at != std::string_view::npos; at = log.find(row, at + 1))
        if (at == 0 || log[at - 1] == '\n') return true;
    return false;
}

// The game a journal names: "-" for an earlier build's, which names none; empty when
// it is not a journal.
std::string game_of(std::string_view journal) {
    if (journal.substr(0, JOURNAL_MAGIC_1.size()) == JOURNAL_MAGIC_1) return "-";
    if (journal.substr(0, JOURNAL_MAGIC.size()) != JOURNAL_MAGIC) return {};
    const std::string_view rest = journal.substr(JOURNAL_MAGIC.size());
    const std::size_t end = rest.find("\r\n");
    if (rest.substr(0, GAME_LINE.size()) != GAME_LINE || end == std::string_view::npos) return {};
    const std::string_view id = rest.substr(GAME_LINE.size(), end - GAME_LINE.size());
    return id_text(id) ? std::string(id) : std::string();
}

// A journal as read back: its game (empty for an earlier build's) and its row.
struct JournalText {
    bool ours = false;  // false: not a journal of `game_key`
    std::string game_id;
    std::string row;
};

JournalText parse_journal(std::string_view journal, std::string_view game_key) {
    JournalText found;
    const std::string game = game_of(journal);
    if (game.empty()) return found;
    std::string_view rest = journal.substr(JOURNAL_MAGIC_1.size());  // both first lines are as long
    if (game != "-") {
        rest.remove_prefix(GAME_LINE.size() + game.size() + 2);
        found.game_id = game;
    }
    if (rest.size() < 2 || rest.substr(rest.size() - 2) != "\r\n" || rest.find('\n') != rest.size() - 1) return found;
    if (!reads_as_session_row(rest, game_key)) return found;
    found.ours = true;
    found.row = std::string(rest);
    return found;
}

// The note of a write in progress: the journal and game it is for, where its bytes
// land and the bytes.
struct AppendingNote {
    std::string journal_id;
    std::string game_id;  // "-": a journal that names no game
    long long offset = -1;
    std::string bytes;
};

std::string note_text(const AppendingNote& note) {
    return std::string(APPENDING_MAGIC) + note.journal_id + "\r\n" + note.game_id + "\r\n" +
           std::to_string(note.offset) + "\r\n" + note.bytes;
}

bool parse_note(std::string_view text, AppendingNote& note) {
    if (text.substr(0, APPENDING_MAGIC.size()) != APPENDING_MAGIC) return false;
    text.remove_prefix(APPENDING_MAGIC.size());
    std::string_view lines[3];
    for (std::string_view& line : lines) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos) return false;
        line = text.substr(0, end);
        text.remove_prefix(end + 2);
    }
    if (!id_text(lines[0]) || !id_text(lines[1]) || !digits(lines[2], false)) return false;
    const auto [end, error] = std::from_chars(lines[2].data(), lines[2].data() + lines[2].size(), note.offset);
    if (error != std::errc() || end != lines[2].data() + lines[2].size()) return false;
    note.journal_id = std::string(lines[0]);
    note.game_id = std::string(lines[1]);
    note.bytes = std::string(text);
    return true;
}

// Removes a file and makes its going last; true when it is gone.
bool remove_durably(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
    const bool gone = !fs::exists(file, error) && !error;
    sync_folder(file.parent_path());
    return gone;
}

// In the folder's turn: settles the note that a program killed while appending left.
// Nobody has written to the log since, so its bytes at the noted offset say whether
// the write went in; if it did, the journal it was for (still naming the same game)
// is removed. False when that cannot be done: no one may append then.
bool settle_appending_note(const fs::path& log_file) {
    const fs::path note_file = appending_note(log_file);
    std::error_code error;
    fs::path half = note_file;
    half += ".new";
    fs::remove(half, error);
    if (!fs::exists(note_file, error)) return !error;
    bool read_ok = false;
    const std::string text = read_whole(note_file, read_ok);
    if (!read_ok) return false;
    AppendingNote note;
    if (parse_note(text, note) && holds_at(log_file, note.offset, note.bytes)) {
        const fs::path journal = beside_log(log_file, note.journal_id, JOURNAL_END);
        bool journal_ok = false;
        const std::string journal_text = read_whole(journal, journal_ok);
        if (journal_ok && fs::exists(journal, error) && game_of(journal_text) == note.game_id &&
            !remove_durably(journal))
            return false;
    }
    return remove_durably(note_file);
}

// In the folder's turn: appends `lines` for the journal `journal_id` of game
// `game_id`, noting the write first, and removes the journal once they are in. A
// note still there (a journal that could not be removed) is settled first, never
// written over.
bool append_for_journal(const fs::path& log_file, std::string_view header_if_new, std::string_view lines,
                        const std::string& journal_id, const std::string& game_id) {
    if (!settle_appending_note(log_file)) return false;
    const fs::path note_file = appending_note(log_file);
    bool noted = false;
    const bool appended = append_whole_lines(
        log_file, header_if_new, lines, [&](long long offset, std::string_view bytes) {
            AppendingNote note{journal_id, game_id.empty() ? std::string("-") : game_id, offset, std::string(bytes)};
            noted = write_file_durably(note_file, note_text(note));
            return noted;
        });
    // The note goes only once the journal has: the two together say the game is in.
    const bool journal_gone = !appended || remove_durably(beside_log(log_file, journal_id, JOURNAL_END));
    if (noted && journal_gone) remove_durably(note_file);
    return appended;
}

// Renames a journal that cannot be read to a name no other file has.
bool set_aside(const fs::path& journal) {
    for (int n = 1; n < 1000; ++n) {
        fs::path target = journal;
        target += ".unreadable-" + std::to_string(n);
        std::error_code error;
        if (fs::exists(target, error) || error) continue;
        fs::rename(journal, target, error);
        return !error;
    }
    return false;
}

}  // namespace

bool SessionJournal::append_to_log(const fs::path& file, std::string_view header_if_new, std::string_view lines) {
    return append_whole_lines(file, header_if_new, lines);
}

struct FileSessionJournal::Lock {
    LockHandle handle = NO_LOCK;
};

FileSessionJournal::FileSessionJournal(fs::path log_file) : _log_file(std::move(log_file)) {
    try {
        _id = fresh_id();
        _game_id = fresh_id();
        _journal = beside_log(_log_file, _id, JOURNAL_END);
        _lock_file = beside_log(_log_file, _id, LOCK_END);
    } catch (...) {
    }
}

FileSessionJournal::~FileSessionJournal() {
    try {
        clear();
        if (_lock) {
            let_go(_lock->handle);
            _lock.reset();
            std::error_code ignored;
            fs::remove(_lock_file, ignored);
        }
    } catch (...) {
    }
}

void FileSessionJournal::begin_game() {
    try {
        _game_id = fresh_id();
    } catch (...) {
    }
}

void FileSessionJournal::write(std::string_view stopped_row) {
    try {
        if (_journal.empty() || _game_id.empty()) return;
        if (!_lock) {
            // The lock comes first: a journal is never there without its living program's lock.
            std::error_code ignored;
            fs::create_directories(_log_file.parent_path(), ignored);
            const LockHandle handle = take_lock(_lock_file, true);
            if (handle == NO_LOCK) return;
            _lock = std::make_unique<Lock>();
            _lock->handle = handle;
        }
        std::string text(JOURNAL_MAGIC);
        text.append(GAME_LINE).append(_game_id).append("\r\n");
        text.append(stopped_row);
        write_file_durably(_journal, text);
    } catch (...) {
    }
}

void FileSessionJournal::clear() {
    try {
        if (!_lock) return;
        std::error_code ignored;
        fs::remove(_journal, ignored);
    } catch (...) {
    }
}

bool FileSessionJournal::append_to_log(const fs::path& file, std::string_view header_if_new,
                                       std::string_view lines) {
    try {
        if (!_lock || file != _log_file) return append_whole_lines(file, header_if_new, lines);
        const FolderTurn turn(_log_file.parent_path());
        return turn.held() && append_for_journal(_log_file, header_if_new, lines, _id, _game_id);
    } catch (...) {
        return false;
    }
}

JournalRecovery recover_file_journals(const fs::path& log_file, std::string_view game_key,
                                      std::string_view header_if_new) {
    JournalRecovery found;
    try {
        std::error_code error;
        const fs::path folder = log_file.parent_path();
        // Every program that left a file beside the log, by its id.
        std::vector<std::string> ids;
        std::vector<std::pair<fs::path, unsigned long>> new_logs;  // and who was making them
        bool note_left = false;
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
             it.increment(error)) {
            const std::string name = it->path().filename().string();
            const std::string id = program_file_id(name, log_file);
            if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
            if (const unsigned long pid = maker_of_new_log(name, log_file)) new_logs.emplace_back(it->path(), pid);
            if (name.rfind(appending_note(log_file).filename().string(), 0) == 0) note_left = true;
        }
        if (ids.empty() && new_logs.empty() && !note_left) return found;
        std::sort(ids.begin(), ids.end());

        // One program recovers at a time, and none appends meanwhile. A journal whose
        // rows the last program killed while appending did write goes first.
        const FolderTurn turn(folder);
        if (!turn.held() || !settle_appending_note(log_file)) return found;
        // A new log that a program killed while making it left unnamed.
        for (const auto& [file, pid] : new_logs) {
            std::error_code ignored;
            if (process_gone(pid) && fs::remove(file, ignored)) ++found.files_removed;
        }
        for (const std::string& id : ids) {
            const fs::path journal = beside_log(log_file, id, JOURNAL_END);
            const fs::path lock_file = beside_log(log_file, id, LOCK_END);
            std::error_code ignored;
            const bool lock_left = fs::exists(lock_file, ignored);
            const LockHandle lock = take_lock(lock_file, false);
            if (lock == NO_LOCK) {
                if (fs::exists(journal, error)) ++found.still_running;
                continue;
            }
            // Ours now: its program is gone.
            if (fs::remove(beside_log(log_file, id, HALF_WRITTEN_END), ignored)) ++found.files_removed;
            const bool journal_left = fs::exists(journal, ignored);
            bool read_ok = false;
            const std::string text = read_whole(journal, read_ok);
            if (read_ok && fs::exists(journal, error)) {
                const JournalText journal_text = parse_journal(text, game_key);
                if (!journal_text.ours) {
                    if (set_aside(journal)) ++found.set_aside;
                } else if (journal_text.game_id.empty()) {
                    // An earlier build's journal names no game: its row is in when its line is.
                    bool log_ok = false;
                    const std::string log = read_whole(log_file, log_ok);
                    if (log_ok && holds_line(log, journal_text.row)) {
                        remove_durably(journal);
                    } else if (append_for_journal(log_file, header_if_new, journal_text.row, id, {})) {
                        ++found.rows_written;
                    }
                } else if (append_for_journal(log_file, header_if_new, journal_text.row, id, journal_text.game_id)) {
                    ++found.rows_written;
                }
            }
            let_go(lock);
            if (!fs::exists(journal, ignored) && fs::remove(lock_file, ignored) && lock_left && !journal_left)
                ++found.files_removed;
        }
    } catch (...) {
    }
    return found;
}

bool during_folder_turn(const fs::path& folder, const std::function<bool()>& work) noexcept {
    try {
        const FolderTurn turn(folder);
        if (!turn.held()) return false;
        return work();
    } catch (...) {
        return false;
    }
}

bool replace_file_durably(const fs::path& file, std::string_view bytes) noexcept {
    try {
        return write_file_durably(file, bytes);
    } catch (...) {
        return false;
    }
}

}  // namespace boramsol
