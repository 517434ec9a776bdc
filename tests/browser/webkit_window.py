#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""A small WebKitGTK window of its own, for what MiniBrowser cannot give the browser
tests: a window of any size (MiniBrowser is never narrower than 447 pixels) and a
profile kept in a folder across runs.

  webkit_window.py URL WIDTH HEIGHT DATA_FOLDER SCRIPT [TIMEOUT_SECONDS]

Loads URL in a WIDTH x HEIGHT window whose storage lives in DATA_FOLDER, then runs the
JavaScript SCRIPT (an expression) every 200 ms until it gives something other than
null or undefined, prints that as JSON on one line and quits (exit status 0). Nothing
printed and exit status 1 after the time-out. Needs a display (Xvfb)."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def main():
    url, width, height, folder, script = sys.argv[1:6]
    timeout = float(sys.argv[6]) if len(sys.argv) > 6 else 30.0
    manager = WebKit2.WebsiteDataManager(base_data_directory=folder, base_cache_directory=folder + "/cache")
    context = WebKit2.WebContext.new_with_website_data_manager(manager)
    view = WebKit2.WebView.new_with_context(context)
    window = Gtk.Window()
    window.set_default_size(int(width), int(height))
    window.set_size_request(int(width), int(height))
    window.set_resizable(False)
    window.add(view)
    window.show_all()
    outcome = {"status": 1}

    def finished(webview, result):
        try:
            value = webview.evaluate_javascript_finish(result)
            text = value.to_json(0) if value is not None and not value.is_undefined() and not value.is_null() else None
        except GLib.Error:
            text = None
        if text is not None and text != "null":
            print(text, flush=True)
            outcome["status"] = 0
            Gtk.main_quit()
        return False

    def ask():
        view.evaluate_javascript(script, -1, None, None, None, finished)
        return True

    def give_up():
        Gtk.main_quit()
        return False

    view.load_uri(url)
    GLib.timeout_add(200, ask)
    GLib.timeout_add(int(timeout * 1000), give_up)
    Gtk.main()
    sys.exit(outcome["status"])


if __name__ == "__main__":
    main()
