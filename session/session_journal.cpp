#include "session/session_journal.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

#include "session/durable_append.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace boramsol {

namespace fs = std::filesystem;

namespace {

// The first line of every journal; anything else is not one of ours.
constexpr std::string_view JOURNAL_MAGIC = "boramsol session journal 1\r\n";
constexpr std::string_view JOURNAL_END = ".journal";
constexpr std::string_view LOCK_END = ".lock";

bool digits(std::string_view text, bool sign_allowed) {
    if (sign_allowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.empty() || text.size() > 20) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool local_time_text(std::string_view t) {
    if (t.size() != 19) return false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        const bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == 'T' : (i == 13 || i == 16) ? c == ':'
                                                                                                   : (c >= '0' && c <= '9');
        if (!ok) return false;
    }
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

// A new name for this run's journal.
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
// while the program runs, and the system closes it when the program ends.
HANDLE take_lock(const fs::path& file) {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}
void let_go(HANDLE h) {
    if (h) CloseHandle(h);
}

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
// process ends, however it ends.
int take_lock(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
void let_go(int fd) {
    if (fd >= 0) ::close(fd);
}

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

// "LOG." and the rest of a journal's name: the journals beside `log_file`.
bool is_journal_of(const fs::path& entry, const fs::path& log_file, std::string& id) {
    const std::string name = entry.filename().string();
    const std::string prefix = log_file.filename().string() + ".";
    if (name.size() <= prefix.size() + JOURNAL_END.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    if (name.compare(name.size() - JOURNAL_END.size(), JOURNAL_END.size(), JOURNAL_END) != 0) return false;
    id = name.substr(prefix.size(), name.size() - prefix.size() - JOURNAL_END.size());
    return id.find('.') == std::string::npos;
}

// Whether `log` already holds `row` as one of its lines.
bool holds_line(std::string_view log, std::string_view row) {
    for (std::size_t at = log.find(row); at != std::string_view::npos; at = log.find(row, at + 1))
        if (at == 0 || log[at - 1] == '\n') return true;
    return false;
}

// The journal's stopped row, or empty when it is not a journal of ours.
std::string row_of(std::string_view journal, std::string_view game_key) {
    if (journal.substr(0, JOURNAL_MAGIC.size()) != JOURNAL_MAGIC) return {};
    const std::string_view row = journal.substr(JOURNAL_MAGIC.size());
    if (row.size() < 2 || row.substr(row.size() - 2) != "\r\n" || row.find('\n') != row.size() - 1) return {};
    if (!reads_as_session_row(row, game_key)) return {};
    return std::string(row);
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

bool reads_as_session_row(std::string_view line, std::string_view game_key) {
    if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
        line.remove_suffix(2);
    } else if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = line.find(',', begin);
        fields.push_back(line.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin));
        if (comma == std::string_view::npos) break;
        begin = comma + 1;
        if (fields.size() > 12) return false;
    }
    if (fields.size() != 12 || fields[0] != game_key) return false;
    if (fields[1].empty() || fields[1].size() > 32) return false;
    for (const char c : fields[1])
        if (c < 'a' || c > 'z') return false;
    if (!local_time_text(fields[2]) || !local_time_text(fields[3]) || !digits(fields[4], true)) return false;
    if (fields[5].empty() || fields[5].size() > 16) return false;
    for (const char c : fields[5])
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
    for (std::size_t i = 6; i < 12; ++i)
        if (!digits(fields[i], true)) return false;
    return true;
}

struct FileSessionJournal::Lock {
    LockHandle handle = NO_LOCK;
};

FileSessionJournal::FileSessionJournal(fs::path log_file) : _log_file(std::move(log_file)) {
    try {
        const std::string id = fresh_id();
        _journal = _log_file;
        _journal += "." + id + std::string(JOURNAL_END);
        _lock_file = _log_file;
        _lock_file += "." + id + std::string(LOCK_END);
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

void FileSessionJournal::write(std::string_view stopped_row) {
    try {
        if (_journal.empty()) return;
        if (!_lock) {
            // The lock comes first: a journal is never there without its living program's lock.
            std::error_code ignored;
            fs::create_directories(_log_file.parent_path(), ignored);
            const LockHandle handle = take_lock(_lock_file);
            if (handle == NO_LOCK) return;
            _lock = std::make_unique<Lock>();
            _lock->handle = handle;
        }
        std::string text(JOURNAL_MAGIC);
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

JournalRecovery recover_file_journals(const fs::path& log_file, std::string_view game_key,
                                      std::string_view header_if_new) {
    JournalRecovery found;
    try {
        std::error_code error;
        const fs::path folder = log_file.parent_path();
        std::vector<std::pair<fs::path, std::string>> journals;
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
             it.increment(error)) {
            std::string id;
            if (is_journal_of(it->path(), log_file, id)) journals.emplace_back(it->path(), id);
        }
        for (const auto& [journal, id] : journals) {
            fs::path lock_file = log_file;
            lock_file += "." + id + std::string(LOCK_END);
            const LockHandle lock = take_lock(lock_file);
            if (lock == NO_LOCK) {
                ++found.still_running;
                continue;
            }
            // Ours now: its program is gone, and no other program recovers it meanwhile.
            bool read_ok = false;
            const std::string text = read_whole(journal, read_ok);
            if (read_ok && fs::exists(journal, error)) {
                const std::string row = row_of(text, game_key);
                if (row.empty()) {
                    if (set_aside(journal)) ++found.set_aside;
                } else {
                    bool log_ok = false;
                    const std::string log = read_whole(log_file, log_ok);
                    // Killed before the journal was removed last time: the row is there.
                    const bool written = log_ok && holds_line(log, row);
                    if (written || append_whole_lines(log_file, header_if_new, row)) {
                        if (!written) ++found.rows_written;
                        fs::remove(journal, error);
                    }
                }
            }
            let_go(lock);
            std::error_code ignored;
            if (!fs::exists(journal, ignored)) fs::remove(lock_file, ignored);
        }
    } catch (...) {
    }
    return found;
}

}  // namespace boramsol
