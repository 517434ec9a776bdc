// SPDX-License-Identifier: Apache-2.0
#include "session/durable_append.h"

#include <atomic>
#include <cerrno>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace boramsol {

namespace {

// What must come before new lines after a file whose last byte is `last`: nothing
// after a line end, the line feed a torn CR LF lost, else a whole line end.
std::string_view missing_line_end(char last) {
    if (last == '\n') return {};
    if (last == '\r') return "\n";
    return "\r\n";
}

#ifdef _WIN32

// Windows: the file is written through a handle with append access, so that the
// system puts every write at the file's end. Programs appending at once also take
// turns through a lock on one byte far beyond any real end of the file (a lock
// that no reader of the log ever meets): not every file system makes an append
// one step, and a seek to the end followed by a write of two programs at once
// would put one row over the other. Every name goes to the system in UTF-16.

class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void close() { reset(INVALID_HANDLE_VALUE); }
    void reset(HANDLE h) {
        if (valid()) CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_;
};

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

long long file_size(HANDLE h) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(h, &size) ? static_cast<long long>(size.QuadPart) : -1;
}

// A file on a disk, not a folder, a device or a pipe.
bool is_regular_file(HANDLE h) {
    if (GetFileType(h) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(h, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

long long write_once(HANDLE h, const char* data, std::size_t size) {
    const DWORD chunk = size > 0x7fffffffu ? 0x7fffffffu : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(h, data, chunk, &written, nullptr)) return written > 0 ? written : -1;
    return written;
}

// Cuts the file back to `size`, when it is still the file behind `ours` and holds
// exactly `expected` bytes (nothing of anyone else's after ours).
bool cut_back(const std::filesystem::path& file, HANDLE ours, long long size, long long expected) {
    Handle writer(CreateFileW(file.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!writer.valid() || !same_file(ours, writer.get()) || file_size(writer.get()) != expected) {
        return false;
    }
    LARGE_INTEGER at{};
    at.QuadPart = size;
    return SetFilePointerEx(writer.get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(writer.get());
}

// Holds the appenders' lock of a file while it lives.
class AppendTurn {
public:
    explicit AppendTurn(HANDLE h) : h_(h) {
        OVERLAPPED where = lock_place();
        held_ = LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) != 0;
    }
    ~AppendTurn() { release(); }
    AppendTurn(const AppendTurn&) = delete;
    AppendTurn& operator=(const AppendTurn&) = delete;
    bool held() const { return held_; }
    // Gives the lock up early; must happen before the handle is closed.
    void release() {
        if (!held_) return;
        held_ = false;
        OVERLAPPED where = lock_place();
        UnlockFileEx(h_, 0, 1, 0, &where);
    }

private:
    static OVERLAPPED lock_place() {
        OVERLAPPED where{};
        where.Offset = 0;
        where.OffsetHigh = 0x7fffffff;
        return where;
    }
    HANDLE h_;
    bool held_ = false;
};

enum class Creation { created, exists, failed };

// Writes `data` to a private file beside `file`, flushes it, and gives it the log
// file's name with a move that fails when that name already exists, so that no
// other program can ever see the log empty or without its header.
Creation create_by_rename(const std::filesystem::path& file, std::string_view data,
                          const BeforeAppend& before_write) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = file;
    temp.replace_filename(L"." + file.filename().wstring() + L"." +
                          std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(counter++) +
                          L".new");
    Handle out(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid()) return Creation::failed;
    const bool whole = write_once(out.get(), data.data(), data.size()) ==
                           static_cast<long long>(data.size()) &&
                       FlushFileBuffers(out.get());
    out.close();
    if (whole && before_write && !before_write(0, data)) {
        DeleteFileW(temp.c_str());
        return Creation::failed;
    }
    if (whole && MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return Creation::created;
    }
    const DWORD error = GetLastError();
    DeleteFileW(temp.c_str());
    if (whole && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) return Creation::exists;
    return Creation::failed;
}

// The file's last byte, '\n' for an empty file or one that cannot be read.
char last_byte(HANDLE h, long long size) {
    if (size <= 0) return '\n';
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(size - 1) & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(size - 1) >> 32);
    char c = '\n';
    DWORD read = 0;
    if (!ReadFile(h, &c, 1, &read, &at) || read != 1) return '\n';
    return c;
}

bool append_on_windows(const std::filesystem::path& file, std::string_view header_if_new,
                       std::string_view lines, const BeforeAppend& before_write) {
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND) {
        std::string first;
        first.reserve(header_if_new.size() + lines.size());
        first += header_if_new;
        first += lines;
        switch (create_by_rename(file, first, before_write)) {
            case Creation::created: return true;
            case Creation::failed: return false;
            case Creation::exists: break;  // someone else made it: append below
        }
    }

    // Reading access too: the appenders' lock asks for it.
    constexpr DWORD ACCESS = FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE;
    bool created = false;
    Handle out(CreateFileW(file.c_str(), ACCESS, SHARE_ALL, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.valid() && GetLastError() == ERROR_FILE_NOT_FOUND) {
        // Gone again since it was made: make it here, header first.
        created = true;
        out.reset(CreateFileW(file.c_str(), ACCESS, SHARE_ALL, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (!out.valid() || !is_regular_file(out.get())) return false;
    AppendTurn turn(out.get());
    if (!turn.held()) return false;

    const long long before = file_size(out.get());
    std::string data;
    data.reserve(header_if_new.size() + 2 + lines.size());
    if (created) data += header_if_new;
    data += missing_line_end(last_byte(out.get(), before));
    data += lines;
    const bool allowed = !before_write || (before >= 0 && before_write(before, data));

    // One write, so that another program appending to the same file cannot land
    // between our lines. A short write is never continued: it is undone instead.
    const long long written = allowed ? write_once(out.get(), data.data(), data.size()) : 0;
    bool whole = allowed && written == static_cast<long long>(data.size());
    auto take_back = [&] {
        return before >= 0 && cut_back(file, out.get(), before, before + written);
    };
    if (whole && !FlushFileBuffers(out.get())) {
        // The lines may never reach the disk: take them back so they can go
        // elsewhere, unless others have appended after them.
        if (!take_back()) return true;
        whole = false;
    } else if (!whole && written > 0) {
        if (!take_back()) return false;
    }
    if (whole) return true;

    if (created && file_size(out.get()) == 0) {
        turn.release();
        out.close();  // Windows removes no open file
        DeleteFileW(file.c_str());
    }
    return false;
}

#else

using FileOffset = off_t;

int open_for_append(const std::filesystem::path& file, bool create_new) {
    // O_NONBLOCK keeps a pipe in the file's place from stalling the game; such a file
    // is turned away right after opening anyway.
    // Reading too: the last byte says whether the last line has its line end. A file
    // that may be written but not read is still appended to, unchecked.
    int flags = O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (create_new) flags |= O_CREAT | O_EXCL;
    for (;;) {
        const int fd = ::open(file.c_str(), flags, 0644);
        if (fd >= 0) return fd;
        if (errno == EACCES && (flags & O_RDWR) != 0) {
            flags = (flags & ~O_RDWR) | O_WRONLY;
        } else if (errno != EINTR) {
            return fd;
        }
    }
}

bool is_regular_file(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

long long file_size(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

long long write_once(int fd, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0 || errno != EINTR) return n;
    }
}

FileOffset current_offset(int fd) { return ::lseek(fd, 0, SEEK_CUR); }

// The file's last byte, '\n' for an empty file or one that cannot be read.
char last_byte(int fd, long long size) {
    if (size <= 0) return '\n';
    char c = '\n';
    for (;;) {
        const ssize_t n = ::pread(fd, &c, 1, static_cast<off_t>(size - 1));
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return '\n';
    }
}

// Appenders take turns on the file, so that the line end's check and the write are
// one step and a write's offset is known before it lands. A file system without
// locks still gets whole rows: each append is one write.
void take_turn(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;  // one page, one program
#else
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
#endif
}

bool cut_back(int fd, FileOffset size) {
    for (;;) {
        if (::ftruncate(fd, size) == 0) return true;
        if (errno != EINTR) return false;
    }
}

bool flush_to_disk(int fd) {
#ifdef __EMSCRIPTEN__
    // In the browser the file lives in the page's memory; the browser's storage is
    // written after every row by the log's own save. A flush here would wait for a
    // round trip to that storage, which a page that is closing never gets.
    (void)fd;
    return true;
#endif
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Removes the file we created, provided the name still leads to it and it is empty.
void close_and_remove_if_empty(int& fd, const std::filesystem::path& file) {
    struct stat ours {};
    struct stat named {};
    if (::fstat(fd, &ours) == 0 && ours.st_size == 0 && ::lstat(file.c_str(), &named) == 0 &&
        ours.st_dev == named.st_dev && ours.st_ino == named.st_ino) {
        ::unlink(file.c_str());
    }
    ::close(fd);
    fd = -1;
}

void close_fd(int fd) { ::close(fd); }

// Outcome of trying to bring a new log file into being with its first lines already
// in it, so that no other program can ever see it empty or without its header.
enum class Creation { created, exists, unsupported, failed };

// Writes `data` to a private file beside `file`, flushes it, and gives it the log
// file's name with link(), which fails when that name already exists. Folders whose
// file system has no hard links answer `unsupported`.
Creation create_by_link(const std::filesystem::path& file, std::string_view data,
                        const BeforeAppend& before_write) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = file;
    temp.replace_filename("." + file.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(counter++) + ".new");
    int fd = -1;
    for (;;) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd >= 0 || errno != EINTR) break;
    }
    if (fd < 0) return errno == EEXIST ? Creation::unsupported : Creation::failed;
    const long long written = write_once(fd, data.data(), data.size());
    const bool whole = written == static_cast<long long>(data.size()) && flush_to_disk(fd);
    ::close(fd);
    if (!whole || (before_write && !before_write(0, data))) {
        ::unlink(temp.c_str());
        return Creation::failed;
    }
    const int linked = ::link(temp.c_str(), file.c_str());
    const int link_error = errno;
    ::unlink(temp.c_str());
    if (linked == 0) return Creation::created;
    if (link_error == EEXIST) return Creation::exists;
    if (link_error == EPERM || link_error == ENOSYS || link_error == EOPNOTSUPP ||
        link_error == EXDEV || link_error == EMLINK) {
        return Creation::unsupported;
    }
    return Creation::failed;
}

#endif

#ifndef _WIN32

class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) close_fd(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int& fd() { return fd_; }

private:
    int fd_;
};

// Takes our `written` bytes off the end of the file again, if nothing follows them.
bool take_back(int fd, long long written) {
    const FileOffset end = current_offset(fd);
    if (end < 0 || end < written) return false;
    if (file_size(fd) != static_cast<long long>(end)) return false;
    return cut_back(fd, end - static_cast<FileOffset>(written));
}

#endif

}  // namespace

bool append_whole_lines(const std::filesystem::path& file, std::string_view header_if_new,
                        std::string_view lines, const BeforeAppend& before_write) noexcept {
    try {
        if (lines.empty()) return true;
#ifdef _WIN32
        return append_on_windows(file, header_if_new, lines, before_write);
#else
        // A file that is not there yet is made whole, header and lines together, so
        // that a program appending at the same moment can never put its row first.
        {
            std::string first;
            first.reserve(header_if_new.size() + lines.size());
            first += header_if_new;
            first += lines;
            struct stat st {};
            if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) {
                switch (create_by_link(file, first, before_write)) {
                    case Creation::created: return true;
                    case Creation::failed: return false;
                    case Creation::exists:       // someone else made it: append below
                    case Creation::unsupported:  // no hard links here: create in place
                        break;
                }
            }
        }
        bool created = true;
        int fd = open_for_append(file, true);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = open_for_append(file, false);
        }
        if (fd < 0) return false;
        OpenFile open_file(fd);
        if (!is_regular_file(fd)) return false;
        take_turn(fd);

        const long long before = file_size(fd);
        std::string data;
        data.reserve(header_if_new.size() + 2 + lines.size());
        if (created) data += header_if_new;
        data += missing_line_end(last_byte(fd, before));
        data += lines;
        if (before_write && (before < 0 || !before_write(before, data))) {
            if (created) close_and_remove_if_empty(open_file.fd(), file);
            return false;
        }

        // One write, so that another program appending to the same file cannot land
        // between our lines. A short write is never continued: it is undone instead.
        const long long written = write_once(fd, data.data(), data.size());
        bool whole = written == static_cast<long long>(data.size());
        if (whole && !flush_to_disk(fd)) {
            // The lines may never reach the disk. Take them back so they can go
            // elsewhere; if others have appended after them, keep them rather than
            // write the same row twice.
            if (!take_back(fd, written)) return true;
            whole = false;
        } else if (!whole && written > 0) {
            if (!take_back(fd, written)) return false;
        }
        if (whole) return true;

        if (created) close_and_remove_if_empty(open_file.fd(), file);
        return false;
#endif
    } catch (...) {
        return false;
    }
}

}  // namespace boramsol
