// SPDX-License-Identifier: Apache-2.0
// The desktop program's end: silent with 0 after a normal close; after a failure
// one line on standard error and 1, with the open game still logged as stopped.

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "engine/desktop_entry.h"
#include "tests/support/engine_test_support.h"

using namespace engine_test;

namespace {

// A window that breaks after a number of frames.
class BreakingDisplay final : public Display {
public:
    BreakingDisplay(const DisplayRequest& r, int frames) : inner_(r), frames_left_(frames) {}
    SDL_Surface* surface() override {
        if (frames_left_-- <= 0) throw std::runtime_error("the window surface is gone");
        return inner_.surface();
    }
    void present() override { inner_.present(); }
    void close() override { inner_.close(); }

private:
    MemoryDisplay inner_;
    int frames_left_;
};

struct EntryRun {
    std::ostringstream out;
    std::ostringstream err;
    int shutdowns = 0;
    int status = -1;

    void run(std::function<std::unique_ptr<ChoiceGame>()> make) {
        DesktopEntry entry;
        entry.make_game = std::move(make);
        entry.shut_down_display = [this] { ++shutdowns; };
        entry.out = &out;
        entry.error = &err;
        status = run_desktop(entry);
    }
};

}  // namespace

TEST(DesktopEntry, NormalCloseIsSilentAndEndsWithZero) {
    Harness<> h;
    h.press(SDLK_SPACE);
    h.push(quit_event());
    EntryRun run;
    run.run([&] { return std::unique_ptr<ChoiceGame>(std::move(h.game)); });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err.str(), "");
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
    run.run([]() -> std::unique_ptr<ChoiceGame> { throw std::runtime_error("cannot open the window: no display"); });
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.str(), "boramsol: cannot open the window: no display\n");
    EXPECT_EQ(run.shutdowns, 1);
}
