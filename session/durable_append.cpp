#include "session/durable_append.h"

#include <atomic>
#include <cerrno>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace boramsol {

namespace {

#ifdef _WIN32

using FileOffset = long long;

int open_for_append(const std::filesystem::path& file, bool create_new) {
    int fd = -1;
    int flags = _O_WRONLY | _O_APPEND | _O_BINARY | _O_NOINHERIT;
    if (create_new) flags |= _O_CREAT | _O_EXCL;
    if (_wsopen_s(&fd, file.c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0) return -1;
    return fd;
}

bool is_regular_file(int fd) {
    struct _stat64 st {};
    return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

long long file_size(int fd) {
    struct _stat64 st {};
    return _fstat64(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

long long write_once(int fd, const char* data, std::size_t size) {
    const unsigned int chunk =
        size > 0x7fffffffu ? 0x7fffffffu : static_cast<unsigned int>(size);
    return _write(fd, data, chunk);
}

FileOffset current_offset(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }
bool cut_back(int fd, FileOffset size) { return _chsize_s(fd, size) == 0; }
bool flush_to_disk(int fd) { return _commit(fd) == 0; }

// Windows cannot remove an open file: close first, then remove it if it is still empty.
void close_and_remove_if_empty(int& fd, const std::filesystem::path& file) {
    const bool empty = file_size(fd) == 0;
    _close(fd);
    fd = -1;
    if (empty) _wunlink(file.c_str());
}

void close_fd(int fd) { _close(fd); }

#else

using FileOffset = off_t;

int open_for_append(const std::filesystem::path& file, bool create_new) {
    // O_NONBLOCK keeps a pipe in the file's place from stalling the game; such a file
    // is turned away right after opening anyway.
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (create_new) flags |= O_CREAT | O_EXCL;
    for (;;) {
        const int fd = ::open(file.c_str(), flags, 0644);
        if (fd >= 0 || errno != EINTR) return fd;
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
Creation create_by_link(const std::filesystem::path& file, std::string_view data) {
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
    if (!whole) {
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

}  // namespace

bool append_whole_lines(const std::filesystem::path& file, std::string_view header_if_new,
                        std::string_view lines) noexcept {
    try {
        if (lines.empty()) return true;

#ifndef _WIN32
        // A file that is not there yet is made whole, header and lines together, so
        // that a program appending at the same moment can never put its row first.
        {
            std::string first;
            first.reserve(header_if_new.size() + lines.size());
            first += header_if_new;
            first += lines;
            struct stat st {};
            if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) {
                switch (create_by_link(file, first)) {
                    case Creation::created: return true;
                    case Creation::failed: return false;
                    case Creation::exists:       // someone else made it: append below
                    case Creation::unsupported:  // no hard links here: create in place
                        break;
                }
            }
        }
#endif
        bool created = true;
        int fd = open_for_append(file, true);
        if (fd < 0 && errno == EEXIST) {
            created = false;
            fd = open_for_append(file, false);
        }
        if (fd < 0) return false;
        OpenFile open_file(fd);
        if (!is_regular_file(fd)) return false;

        std::string data;
        data.reserve(header_if_new.size() + lines.size());
        if (created) data += header_if_new;
        data += lines;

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
    } catch (...) {
        return false;
    }
}

}  // namespace boramsol
