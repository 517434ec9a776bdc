// SPDX-License-Identifier: Apache-2.0
#include "platform/system_ending.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace boramsol {

namespace {

std::function<void()>& handler() {
    static std::function<void()> current;
    return current;
}

#ifdef _WIN32
constexpr const wchar_t* PREVIOUS_PROC = L"boramsol.previous_window_proc";

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    const auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, PREVIOUS_PROC));
    // wparam is TRUE when the session really ends (not when a program refused).
    if (message == WM_ENDSESSION && wparam) run_system_ending_handler();
    if (previous == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return CallWindowProcW(previous, window, message, wparam, lparam);
}

// Puts window_proc in front of the window's own procedure, once.
BOOL CALLBACK watch_window(HWND hwnd, LPARAM) {
    if (GetPropW(hwnd, PREVIOUS_PROC) != nullptr) return TRUE;
    const LONG_PTR previous = GetWindowLongPtrW(hwnd, GWLP_WNDPROC);
    if (previous == 0 || !SetPropW(hwnd, PREVIOUS_PROC, reinterpret_cast<HANDLE>(previous))) return TRUE;
    if (SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&window_proc)) == 0) {
        RemovePropW(hwnd, PREVIOUS_PROC);
    }
    return TRUE;
}
#endif

}  // namespace

void set_system_ending_handler(std::function<void()> next) {
    const bool watching = static_cast<bool>(next);
    handler() = std::move(next);
#ifdef _WIN32
    if (watching) EnumThreadWindows(GetCurrentThreadId(), &watch_window, 0);
#else
    (void)watching;
#endif
}

void run_system_ending_handler() {
    std::function<void()> once = std::move(handler());
    handler() = nullptr;
    if (!once) return;
    try {
        once();
    } catch (...) {
    }
}

}  // namespace boramsol
