// SPDX-License-Identifier: Apache-2.0
#pragma once
// A fresh, empty folder for one test, removed with everything in it afterwards.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace boramsol::testing_support {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
#ifdef _WIN32
        const long long pid = static_cast<long long>(::_getpid());
#else
        const long long pid = static_cast<long long>(::getpid());
#endif
        path_ = std::filesystem::temp_directory_path() /
                ("boramsol-test-" + std::to_string(pid) + "-" + std::to_string(counter++));
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to a file under the folder, making its parent folders.
    void write(const std::filesystem::path& relative, std::string_view bytes = "x") const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Copies an existing file in under `relative`.
    void copy_in(const std::filesystem::path& source, const std::filesystem::path& relative) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::filesystem::copy_file(source, path_ / relative,
                                   std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path path_;
};

}  // namespace boramsol::testing_support
