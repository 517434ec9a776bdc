// SPDX-License-Identifier: Apache-2.0
// boramsol-report [-o OUT.html] [LOG.csv ...]
// Turns the game's practice logs into one HTML page for caregivers.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "report/session_report.h"
#include "session/local_time.h"

namespace {

constexpr std::string_view USAGE = "사용법: boramsol-report [-o OUT.html] [LOG.csv ...]";

std::string shown(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    boramsol::attach_parent_console();
    const std::vector<std::string> args = boramsol::utf8_arguments(argc, argv);
    fs::path output = fs::u8path(boramsol::REPORT_FILE_NAME);
    bool output_given = false;
    std::vector<fs::path> files;
    bool options_done = false;
    const std::size_t count = args.size();
    for (std::size_t i = 1; i < count; ++i) {
        const std::string_view arg = args[i];
        if (!options_done && (arg == "-h" || arg == "--help")) {
            std::cout << USAGE << "\n";
            return 0;
        }
        if (!options_done && arg == "--") {
            options_done = true;
        } else if (!options_done && arg == "-o") {
            if (i + 1 >= count || output_given || args[i + 1].empty()) {
                std::cerr << USAGE << "\n";
                return 2;
            }
            output = fs::u8path(args[++i]);
            output_given = true;
        } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
            std::cerr << "알 수 없는 옵션: " << arg << "  " << USAGE << "\n";
            return 2;
        } else {
            files.push_back(fs::u8path(arg));
        }
    }
    try {
        if (files.empty()) files = boramsol::default_log_files();
        const boramsol::SessionReport report = boramsol::load_session_logs(files);
        const std::string page = boramsol::render_report_html(report, boramsol::local_now());

        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        if (out) out.write(page.data(), static_cast<std::streamsize>(page.size()));
        if (out) out.close();
        if (!out) {
            std::cerr << "보고서를 쓸 수 없습니다: " << shown(output) << "\n";
            return 1;
        }
        std::cout << "보고서를 썼습니다: " << shown(output) << " (기록 " << report.rows.size()
                  << "개, 건너뛴 줄 " << report.skipped_lines << "개)\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "보고서를 만들 수 없습니다: " << e.what() << "\n";
        return 1;
    }
}
