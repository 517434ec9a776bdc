// SPDX-License-Identifier: Apache-2.0
// The desktop program's end: silent with 0 after a normal close; after a failure
// one line on standard error and 1, with the open game still logged as stopped.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "engine/desktop_entry.h"
#include "content/text_tables.h"
#include "sync/device_connection.h"
#include "tests/support/engine_test_support.h"
#include "tests/support/temp_folder.h"

using namespace engine_test;

namespace {

// A window that breaks after a number of frames.
class BreakingDisplay final : public Display {
public:
    BreakingDisplay(const DisplayRequest& r, int frames) : inner_(r), frames_left_(frames) {}
    SDL_Surface* surface() override {
        // The count is tested before it is lowered: with 5, calls one to five see 5 down to 1 and
        // pass, and the sixth sees 0 and throws. Later calls throw too, as the count goes on below
        // zero.
        if (frames_left_-- <= 0) throw std::runtime_error("the window surface is gone");
        return inner_.surface();
    }
    void present() override { inner_.present(); }
    void close() override { inner_.close(); }

private:
    MemoryDisplay inner_;
    int frames_left_;
};

// Runs the entry once with its streams and display shutdown replaced by members that a test can
// read. The status starts at -1, so it cannot be mistaken for either real result, 0 or 1.
struct EntryRun {
    std::ostringstream out;
    std::ostringstream err;
    int shutdowns = 0;
    int status = -1;

    void run(std::function<std::unique_ptr<ChoiceGame>()> make) {
        DesktopEntry entry;
        entry.make_game = std::move(make);
        // Counts the calls instead of closing anything, so a test can tell a missed shutdown from
        // a repeated one.
        entry.shut_down_display = [this] { ++shutdowns; };
        entry.out = &out;
        entry.error = &err;
        status = run_desktop(entry);
    }
};

}  // namespace

TEST(DesktopEntry, NormalCloseIsSilentAndEndsWithZero) {
    Harness<> h;
    // Space starts a game before the close arrives; a close on the menu would leave no row to
    // check.
    h.press(SDLK_SPACE);
    h.push(quit_event());
    EntryRun run;
    // The game moves out of the harness here, so the checks below use the harness's rows and the
    // run's results, not h.game.
    run.run([&] { return std::unique_ptr<ChoiceGame>(std::move(h.game)); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.str(), "");
    // 61 characters are the banner's first rule, 60 signs and its line break.
    EXPECT_EQ(run.out.str().substr(0, 61), std::string(60, '=') + "\n");
    EXPECT_EQ(run.shutdowns, 1);
    ASSERT_EQ(h.rows().size(), 1u);  // written by the close; the clean-up adds none
    EXPECT_EQ(status_of(h.rows()[0]), "stopped");
}

TEST(DesktopEntry, FailureInAGameIsReportedAndTheGameStillLogged) {
    HarnessOptions o;
    o.display = [](const DisplayRequest& r) -> std::unique_ptr<Display> {
        return std::make_unique<BreakingDisplay>(r, 5);
    };
    Harness<> h(o);  // the constructor takes the first surface
    // A game must be open when the surface fails, or there would be nothing to log as stopped.
    h.press(SDLK_SPACE);
    EntryRun run;
    run.run([&] { return std::unique_ptr<ChoiceGame>(std::move(h.game)); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.str(), "boramsol: the window surface is gone\n");
    EXPECT_EQ(run.shutdowns, 1);
    ASSERT_EQ(h.rows().size(), 1u);
    EXPECT_EQ(status_of(h.rows()[0]), "stopped");
}

TEST(DesktopEntry, FailureToStartIsReported) {
    EntryRun run;
    // The maker throws before any game exists, yet the display must still be shut down once.
    run.run([]() -> std::unique_ptr<ChoiceGame> { throw std::runtime_error("cannot open the window: no display"); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.str(), "boramsol: cannot open the window: no display\n");
    EXPECT_EQ(run.shutdowns, 1);
}

TEST(DesktopCommand, OnlyItsOwnOptionsDoSomethingElseThanPlay) {
    using Kind = DesktopCommand::Kind;
    // The code is empty for every kind but CONNECT. A lone blank after --connect counts as no
    // code, and the blank must not come back as one.
    const struct {
        std::vector<std::string> args;
        Kind kind;
        std::string code;
    } cases[] = {
        {{}, Kind::PLAY, ""},
        {{"-psn_0_12345"}, Kind::PLAY, ""},  // what a system may add: played as before
        {{"--connected"}, Kind::PLAY, ""},
        {{"--help"}, Kind::HELP, ""},
        {{"-h"}, Kind::HELP, ""},
        {{"--disconnect"}, Kind::DISCONNECT, ""},
        {{"--connect", "BRS1-ABCDE-FGHJK"}, Kind::CONNECT, "BRS1-ABCDE-FGHJK"},
        {{"--connect", "BRS1-ABCDE", "FGHJK"}, Kind::CONNECT, "BRS1-ABCDE FGHJK"},  // typed with a space
        {{"--connect"}, Kind::NO_CODE, ""},
        {{"--connect", " "}, Kind::NO_CODE, ""},
    };
    for (const auto& c : cases) {
        const DesktopCommand command = read_desktop_command(c.args);
        EXPECT_EQ(command.kind, c.kind) << ::testing::PrintToString(c.args);
        EXPECT_EQ(command.code, c.code);
    }
    const std::string help = desktop_help_text();
    EXPECT_NE(help.find("--connect"), std::string::npos);
    EXPECT_NE(help.find("--disconnect"), std::string::npos);
}

TEST(DesktopCommand, ConnectKeepsOnlyACodeThatReadsAndDisconnectRemovesIt) {
    boramsol::testing_support::TempFolder data;
    std::ostringstream out, err;
    EXPECT_EQ(connect_desktop("BRS1-00001", data.path(), out, err), 1);
    EXPECT_EQ(err.str(), std::string(CONNECT_CHECK_TEXT) + "\n");
    // A refused code must leave nothing on disk, not even the folder.
    EXPECT_FALSE(std::filesystem::exists(connection_folder(data.path())));
    // Only the status is checked, because err still holds the first message.
    EXPECT_EQ(connect_desktop("BRS1-00001", std::nullopt, out, err), 1);

    // A database on this computer that is not running: the code is kept, and the
    // line says it cannot send now.
    const ConnectCode code{"http://127.0.0.1:1/family", "pc-1", "0123456789abcdefXYZ"};
    // Both streams gather text over calls, so they are emptied before each exact comparison.
    out.str("");
    err.str("");
    const int status = connect_desktop(*write_connect_code(code), data.path(), out, err);
#if BORAMSOL_TEST_SENDS
    // Being unable to send is not a failure: the status is 0 and the news goes to out, not err.
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(out.str(), std::string(SYNC_SAVED_NOT_SENT_TEXT) + " " + std::string(SYNC_UNREACHABLE_TEXT) + "\n");
    // The code must survive being written as text, read back and stored with all three parts
    // unchanged.
    EXPECT_EQ(load_connection(data.path()), code);
    out.str("");
    EXPECT_EQ(disconnect_desktop(data.path(), out, err), 0);
    EXPECT_EQ(out.str(), std::string(SYNC_DISCONNECTED_TEXT) + "\n");
    EXPECT_FALSE(std::filesystem::exists(connection_folder(data.path())));
#else
    // A build that cannot send refuses even a readable code, and keeps nothing, as the disconnect
    // below shows.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), std::string(SYNC_NOT_BUILT_TEXT) + "\n");
#endif
    out.str("");
    // In either build no connection is left by now, so disconnecting again still ends with 0 and
    // only the text differs.
    EXPECT_EQ(disconnect_desktop(data.path(), out, err), 0);
    EXPECT_EQ(out.str(), std::string(SYNC_NOT_CONNECTED_TEXT) + "\n");
}
