// SPDX-License-Identifier: Apache-2.0
// The screen renderer: menu, top bar, answer toast, summaries and the guide, checked
// on the pixels of a window-like surface. Expected positions come from the
// renderer's measured line sizes and the text images' sizes, never from fixed rows.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/constants.h"
#include "content/language.h"
#include "presentation/ui.h"
#include "tests/support/surface_test_support.h"

namespace boramsol {
namespace {

using test_support::in_rounded_band;
using test_support::in_rounded_shape;
using test_support::TestSurface;

constexpr int W = 1440;
constexpr int H = 900;
// The three font sizes, passed to UIRenderer in the order large, medium, small. The tests never
// use them as line heights; those are read back from the renderer as large_line, medium_line and
// small_line.
constexpr int LARGE = 67;
constexpr int MEDIUM = 49;
constexpr int SMALL = 34;
// SDL stores this format in four bytes per pixel with no alpha channel. raw_pixel() and the
// probe's exact comparison rely on the four bytes.
constexpr Uint32 WINDOW_FORMAT = SDL_PIXELFORMAT_RGB888;

// Expected positions halve odd sizes through Rect's own helper, so they share its rounding and do
// not drift by a pixel from rectangles built with it.
int half(int v) { return Rect::floor_half(v); }

// Decodes the pixel through the surface's own format, so the result can be compared with a Color
// whatever the channel order. The byte that RGB888 leaves unused plays no part.
Color rgb_at(const TestSurface& s, int x, int y) {
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(s.raw(x, y), s.get()->format, &r, &g, &b);
    return {r, g, b};
}

// The raw value of a pixel of a 32-bit surface.
Uint32 raw_pixel(const SDL_Surface* s, int x, int y) {
    Uint32 v = 0;
    // pitch counts bytes and may include padding, so a row cannot be found from the width alone.
    // With a pitch of 160, pixel (3, 2) starts at byte 2 * 160 + 3 * 4 = 332. memcpy reads it
    // without asking for an aligned Uint32. The coordinates are not checked.
    std::memcpy(&v, static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4, 4);
    return v;
}

int count_pixels(const TestSurface& s, Color c) {
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) n += rgb_at(s, x, y) == c;
    return n;
}

// One text image as the renderer draws it, to be looked for on a surface: a match is
// a place where the image blended over `under` equals the surface pixel for pixel.
class TextProbe {
public:
    // The caller must give the same font, text and colour as the drawing under test, since a match
    // is exact down to the smoothed glyph edges.
    TextProbe(const FontHandle& font, std::string_view text, Color color) : image_(font.render(text, color)) {}

    // Without an image the size is 0 x 0, so callers can build rectangles from a probe without
    // asking first; find_top() then reports no match.
    int width() const { return image_ ? image_->w : 0; }
    int height() const { return image_ ? image_->h : 0; }

    // The top row of the first match with the image's left edge at x, if any.
    std::optional<int> find_top(const TestSurface& s, int x, Uint32 under) const {
        // matches_at() reads pixels without a bounds check, so the columns are settled here and
        // the rows by the loop condition below. An image that would stick out sideways counts as
        // not found.
        if (!image_ || x < 0 || x + width() > s.width()) return std::nullopt;
        const SDL_PixelFormat* format = s.get()->format;
        // The model takes the surface's own pixel format, so that SDL blends the glyph edges with
        // the same rounding and the raw values can be compared directly.
        SurfacePtr model(SDL_CreateRGBSurfaceWithFormat(0, width(), height(), format->BitsPerPixel, format->format));
        // `under` must be exactly what lay beneath the text. Smoothed glyph edges mix with it, so
        // the right text on another background is not found.
        SDL_FillRect(model.get(), nullptr, under);
        SDL_BlitSurface(image_.get(), nullptr, model.get(), nullptr);
        // The last row tried is the one where the image just touches the bottom: 860 for a
        // 40-pixel image on 900 rows. An image taller than the surface is never compared.
        for (int top = 0; top + height() <= s.height(); ++top) {
            if (matches_at(s, model.get(), x, top)) return top;
        }
        return std::nullopt;
    }
    std::optional<int> find_top(const TestSurface& s, int x, Color under) const {
        return find_top(s, x, s.mapped(under));
    }
    // Centred on the middle of a screen `screen_width` wide.
    std::optional<int> find_centred(const TestSurface& s, int screen_width, Color under) const {
        return find_top(s, centred_left(screen_width), under);
    }
    std::optional<int> find_centred(const TestSurface& s, int screen_width, Uint32 under) const {
        return find_top(s, centred_left(screen_width), under);
    }
    // Each term is halved by itself, which matters for odd widths: 1440 and 101 give 720 - 50 =
    // 670, while halving the difference of 1339 would give 669 and the search would miss by one
    // column.
    int centred_left(int screen_width) const { return half(screen_width) - half(width()); }
    // The top edge of the image centred at y.
    int top_when_centred_at(int y) const { return y - half(height()); }

private:
    bool matches_at(const TestSurface& s, const SDL_Surface* expected, int x, int top) const {
        for (int dy = 0; dy < height(); ++dy)
            for (int dx = 0; dx < width(); ++dx)
                if (s.raw(x + dx, top + dy) != raw_pixel(expected, dx, dy)) return false;
        return true;
    }

    SurfacePtr image_;
};

// Every pixel of `plate` and of a 2-pixel ring around it, except those in `text`:
// the outline band in `border`, the rest of the rounded shape WHITE, the cut corners
// and the ring in the background.
void expect_plate(const TestSurface& s, const Rect& plate, int radius, int width, Color border, const Rect& text) {
    // The plate and its 2-pixel ring must lie fully on the surface, because no coordinate is
    // checked before it is read.
    int wrong = 0;
    for (int y = plate.y - 2; y < plate.bottom() + 2; ++y) {
        for (int x = plate.x - 2; x < plate.right() + 2; ++x) {
            // Glyph pixels are a blend of two colours and fit none of the three expected ones. The
            // callers check the text itself with a TextProbe and pass its rectangle here to leave
            // it out.
            if (text.contains(x, y)) continue;
            // The band is asked first, since its pixels belong to the rounded shape as well and
            // would otherwise be expected to be WHITE.
            const Color want = in_rounded_band(plate, radius, width, x, y) ? border
                               : in_rounded_shape(plate, radius, x, y)      ? COLORS.WHITE
                                                                            : COLORS.BACKGROUND;
            if (rgb_at(s, x, y) != want && ++wrong <= 3) ADD_FAILURE() << "plate pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Works on a copy of the built-in catalogue, so the title and footer texts of the guide stay as
// they are and only its body changes.
TextCatalogue catalogue_with_license(std::string text) {
    TextCatalogue catalogue = builtin_catalogue();
    catalogue.license_text = std::move(text);
    return catalogue;
}

// A renderer at the game's sizes drawing on a window-like surface of the background colour.
struct Scene {
    // A surface size of -1 means the same size as the window. Passing a larger one lets a test see
    // what is drawn beyond the window's edge, which a surface of equal size would cut off.
    explicit Scene(const LanguageManager& lang, int width = W, int height = H, int surface_width = -1,
                   int surface_height = -1)
        : surface(surface_width > 0 ? surface_width : width, surface_height > 0 ? surface_height : height,
                  WINDOW_FORMAT),
          ui(surface.get(), lang, width, height, LARGE, MEDIUM, SMALL) {
        surface.clear(COLORS.BACKGROUND);
    }
    // Must stay declared before `ui`: members are built in this order, and `ui` is constructed
    // from surface.get(). It is also destroyed after `ui`.
    TestSurface surface;
    UIRenderer ui;
};

class UIRendererTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each one starts with its own default
    // language.
    const LanguageManager lang_;
};

// ---- Menu

TEST_F(UIRendererTest, MenuRowsStandOnTheLineSizesAndThePlateNeedsARealResearchLine) {
    TextCatalogue empty = builtin_catalogue();
    // Keeps the key but empties its text, whereas the next catalogue loses the entry itself. The
    // plate must stay away in both cases.
    for (auto& [key, text] : empty.translations)
        if (key == "paper_basis") text.clear();
    TextCatalogue missing = builtin_catalogue();
    std::erase_if(missing.translations, [](const auto& entry) { return entry.first == "paper_basis"; });

    struct Case {
        const char* name;
        LanguageManager lang;
        bool plate;
    };
    const Case cases[] = {{"built-in", LanguageManager{}, true},
                          {"empty research line", LanguageManager{empty}, false},
                          {"no research line", LanguageManager{missing}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene(c.lang);
        UIRenderer& ui = scene.ui;
        ui.draw_menu();

        const int L = ui.large_line, M = ui.medium_line, S = ui.small_line;
        // The gap grows with the small line but never drops below 14: a small line of 40 gives 20,
        // one of 20 gives 14.
        const int gap = std::max(14, half(S));
        // The title and subtitle are counted down from the top. With lines of 80, 60 and 40 pixels
        // y1 is 90 + 40 = 130 and y2 is 130 + 40 + 20 + 30 = 220.
        const int y1 = 90 + half(L);
        const int y2 = y1 + half(L) + gap + half(M);
        // The other rows are counted up from the bottom, each from the one below it. With the same
        // lines y3 is 900 - 40 - 20 = 840, y4 is 840 - 60 = 780, y5 is 780 - 70 = 710 and y6 is
        // 710 - 90 = 620.
        const int y3 = H - 40 - half(S);
        const int y4 = y3 - (S + gap);
        const int y5 = y4 - (half(S) + gap + half(M));
        const int y6 = y5 - (half(M) + 2 * gap + half(S));

        struct Row {
            const FontHandle& font;
            std::string text;
            Color color;
            int center_y;
        };
        // The texts come from the fixture's lang_ and not from c.lang, because these five rows
        // must look and stand the same whether or not the research line exists.
        const Row rows[] = {
            {ui.font_large, lang_.get_title(), COLORS.BLACK, y1},
            {ui.font_medium, lang_.get_subtitle(), COLORS.DARK_GRAY, y2},
            {ui.font_small, lang_.get_text("press_i"), COLORS.DARK_GRAY, y3},
            {ui.font_small, lang_.get_text("controls"), COLORS.DARK_GRAY, y4},
            {ui.font_medium, lang_.get_text("press_space"), COLORS.BLACK, y5},
        };
        for (const Row& row : rows) {
            const TextProbe probe(row.font, row.text, row.color);
            EXPECT_EQ(probe.find_centred(scene.surface, W, COLORS.BACKGROUND), probe.top_when_centred_at(row.center_y))
                << row.text;
        }

        if (c.plate) {
            const TextProbe basis(ui.font_small, PAPER_BASIS, COLORS.HEADER);
            // Searched for on WHITE, so this also proves that the plate was painted before its
            // text.
            EXPECT_EQ(basis.find_centred(scene.surface, W, COLORS.WHITE), basis.top_when_centred_at(y6));
            const Rect text = Rect::from_center({W / 2, y6}, basis.width(), basis.height());
            expect_plate(scene.surface, text.inflate(48, 26), 16, 2, COLORS.PANEL_BORDER, text);
        } else {
            // Nothing of the plate and no bare key: the menu has nothing else white or HEADER.
            EXPECT_EQ(count_pixels(scene.surface, COLORS.WHITE), 0);
            EXPECT_EQ(count_pixels(scene.surface, COLORS.HEADER), 0);
            EXPECT_EQ(count_pixels(scene.surface, COLORS.PANEL_BORDER), 0);
        }
    }
}

// ---- Top bar

TEST_F(UIRendererTest, TopBarIsAsHighAsItsLongerSideAndSetsHeaderBottom) {
    struct Case {
        int left;
        // Optional, so that no right side at all and a right side with zero lines are separate
        // cases; both must give a bar of one row.
        std::optional<int> right;
        std::optional<std::string> center;
        // The larger of the two line counts, but at least 1.
        int rows;
    };
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, 1}, {0, 0, "", 1}, {2, 1, std::nullopt, 2},
        {3, 1, std::nullopt, 3},            {1, 4, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " left, " << c.right.value_or(-1) << " right");
        Scene scene(lang_);
        UIRenderer& ui = scene.ui;
        const TextLines left(c.left, "가");
        std::optional<TextLines> right;
        if (c.right) right = TextLines(*c.right, "나");
        ui.draw_top_bar(left, c.center, right);

        // The medium line sets a minimum height. With a medium line of 60 and a small one of 40,
        // one row needs 72 and the bar stays at 94, while four rows need 4 * 46 + 26 = 210 and
        // win.
        const int height = std::max(ui.medium_line + 34, (ui.small_line + 6) * c.rows + 26);
        if (c.left == 0 && !c.right) {
            // For one row (small_line + 6) + 26 is small_line + 32, the form that later tests use
            // for a bar without lines.
            EXPECT_EQ(height, std::max(ui.medium_line + 34, ui.small_line + 32));
        }
        // header_bottom is exclusive: it is the first row below the bar, which starts at row 16.
        EXPECT_EQ(ui.header_bottom, 16 + height);

        // The bar's outline runs along rows 16 and header_bottom - 1, nothing beyond.
        const TestSurface& s = scene.surface;
        EXPECT_EQ(rgb_at(s, W / 2, 15), COLORS.BACKGROUND);
        EXPECT_EQ(rgb_at(s, W / 2, 16), COLORS.PANEL_BORDER);
        EXPECT_EQ(rgb_at(s, W / 2, 16 + height - 1), COLORS.PANEL_BORDER);
        EXPECT_EQ(rgb_at(s, W / 2, 16 + height), COLORS.BACKGROUND);
        // Probed at half height, away from the rounded corners. The bar runs from column 20 to W -
        // 21, that is from 20 to 1419.
        EXPECT_EQ(rgb_at(s, 19, 16 + half(height)), COLORS.BACKGROUND);
        EXPECT_EQ(rgb_at(s, 20, 16 + half(height)), COLORS.PANEL_BORDER);
        EXPECT_EQ(rgb_at(s, W - 21, 16 + half(height)), COLORS.PANEL_BORDER);
        EXPECT_EQ(rgb_at(s, W - 20, 16 + half(height)), COLORS.BACKGROUND);

        // No centre line and no right lines: the right half of the bar is plain white.
        if (!c.right || *c.right == 0) {
            int stray = 0;
            // The area starts below the top outline, ends above the bottom one and stops 40
            // columns from the window's edge, short of the right outline and its corners. The left
            // lines are short enough to stay out of this half.
            for (int y = 18; y < 16 + height - 2; ++y)
                for (int x = W / 2; x < W - 40; ++x) stray += rgb_at(s, x, y) != COLORS.WHITE;
            EXPECT_EQ(stray, 0);
        }
        // HEADER is the colour of the centre line, which is absent or empty in all of these cases.
        EXPECT_EQ(count_pixels(s, COLORS.HEADER), 0);
    }
}

TEST_F(UIRendererTest, TopBarSideLinesAndCentreLineOfTheGameplayScreen) {
    Scene scene(lang_);
    UIRenderer& ui = scene.ui;
    const TextLines left{"단계 3", "문항 2 / 5"};
    const std::string center = lang_.get_text("pick_answer");
    const TextLines right{"점수 1"};
    ui.draw_top_bar(left, center, right);

    const int step = ui.small_line + 6;
    // Two rows of small_line + 6 plus 26 make 2 * small_line + 38.
    const int height = std::max(ui.medium_line + 34, 2 * ui.small_line + 38);
    EXPECT_EQ(ui.header_bottom, 16 + height);
    for (int i = 0; i < 2; ++i) {
        const TextProbe probe(ui.font_small, left[i], COLORS.BLACK);
        // The first line starts 13 rows below the bar's top, at 16 + 13 = 29, and each further one
        // a step lower. With a small line of 40 the second is at 75.
        EXPECT_EQ(probe.find_top(scene.surface, 44, COLORS.WHITE), 29 + i * step) << left[i];
    }
    const TextProbe score(ui.font_small, right[0], COLORS.BLACK);
    // Right lines are aligned by their right edge, which stands 44 pixels from the window's side,
    // so the left edge depends on the width of the text.
    EXPECT_EQ(score.find_top(scene.surface, W - 44 - score.width(), COLORS.WHITE), 29);
    const TextProbe middle(ui.font_medium, center, COLORS.HEADER);
    EXPECT_EQ(middle.find_centred(scene.surface, W, COLORS.WHITE), middle.top_when_centred_at(16 + half(height)));
}

// The desktop's button at the bar's right end: a large target inside the bar, the
// right lines just left of it, and the centre line clear of both side lines, on the
// smallest picture as on the largest.
TEST_F(UIRendererTest, TopBarButtonKeepsEveryLineClearOfTheOthers) {
    for (const int width : {W, 1100}) {
        SCOPED_TRACE(testing::Message() << "window width " << width);
        Scene scene(lang_, width, H);
        UIRenderer& ui = scene.ui;
        // Has to be set before draw_top_bar(), so that the bar is laid out with the button in it.
        ui.top_bar_button = std::string(STOP_LABEL);
        const TextLines left{"단계 20", "문항 5 / 5"};
        const TextLines right{"점수 5"};
        ui.draw_top_bar(left, lang_.get_text("pick_answer"), right);

        const Rect button = ui.top_bar_button_rect(2);
        // Asking for the place again must give the same rectangle.
        EXPECT_EQ(button, ui.top_bar_button_rect(2));
        EXPECT_GE(button.y, 16 + 2);
        EXPECT_LE(button.bottom(), ui.header_bottom - 2);
        // The bar's last column is width - 21 and right() is exclusive, so the button ends at
        // column width - 23 at the latest and leaves the two columns of the outline free.
        EXPECT_LE(button.right(), width - 22);
        EXPECT_GE(button.height, 80);
        EXPECT_GE(button.width, 2 * button.height);
        EXPECT_GE(button.width, ui.font_button.measure(STOP_LABEL).width + 48);
        EXPECT_EQ(rgb_at(scene.surface, button.centerx(), button.y + 1), COLORS.HEADER);

        const TextProbe score(ui.font_small, right[0], COLORS.BLACK);
        // With a button the score no longer ends 44 pixels from the window's side but 20 pixels
        // left of the button.
        EXPECT_EQ(score.find_top(scene.surface, button.x - 20 - score.width(), COLORS.WHITE), 29);

        // Left of the button the bar's ink falls into three groups, 24 blank columns
        // or more apart: the left lines, the centre line and the score.
        std::vector<bool> inked;
        // Marks each column that holds anything but WHITE. The margins keep the bar's outline and
        // the button's edge out of it, since either would count as ink. Entry i of `inked` stands
        // for column 24 + i.
        for (int x = 24; x < button.x - 2; ++x) {
            bool any = false;
            for (int y = 20; y < ui.header_bottom - 4 && !any; ++y) any = rgb_at(scene.surface, x, y) != COLORS.WHITE;
            inked.push_back(any);
        }
        int groups = 0;
        // Starts at the maximum so that the first inked column opens a group even if it comes less
        // than 24 columns into the scan.
        int blank = INT_MAX;
        std::string starts;
        for (std::size_t i = 0; i < inked.size(); ++i) {
            const bool ink = inked[i];
            if (ink && blank >= 24) {
                ++groups;
                starts += std::to_string(24 + i) + " ";
            }
            // The starting value is kept as it is, because adding 1 to INT_MAX would overflow.
            // After ink the count restarts at 0, so a gap of 10 columns between two letters stays
            // within a group and one of 24 starts the next.
            blank = ink ? 0 : (blank == INT_MAX ? blank : blank + 1);
        }
        EXPECT_EQ(groups, 3) << "groups start at " << starts;
    }
}

TEST_F(UIRendererTest, TopBarWithoutButtonHasNoButtonPlace) {
    Scene scene(lang_);
    EXPECT_EQ(scene.ui.top_bar_button_rect(2), Rect{});
}

// The centre line keeps the medium font up to exactly W - 420 pixels and drops once
// to the small font beyond, however wide the small one still is.
TEST_F(UIRendererTest, TopBarCentreLineDropsToTheSmallFontWhenWiderThanTheRoom) {
    const std::string text = lang_.get_text("pick_answer");
    // Without a surface this renderer draws nothing; it is here for its fonts, whose text widths
    // decide the window widths below.
    const UIRenderer sizes(nullptr, lang_, W, H, LARGE, MEDIUM, SMALL);
    const int medium_width = TextProbe(sizes.font_medium, text, COLORS.HEADER).width();
    const int small_width = TextProbe(sizes.font_small, text, COLORS.HEADER).width();
    ASSERT_GT(medium_width, small_width);

    struct Case {
        int width;
        bool medium;
    };
    // The room is the window width less 420. If the text is 500 wide in medium and 350 in small,
    // the windows are 920, 919 and 769 and the rooms 500, 499 and 349: an exact fit, one pixel
    // short, and one pixel short even for the small font.
    const Case cases[] = {{medium_width + 420, true}, {medium_width + 419, false}, {small_width + 419, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window width " << c.width);
        Scene scene(lang_, c.width, H);
        scene.ui.draw_top_bar({}, text);
        const int center_y = 16 + half(scene.ui.header_bottom - 16);
        const TextProbe medium(scene.ui.font_medium, text, COLORS.HEADER);
        const TextProbe small(scene.ui.font_small, text, COLORS.HEADER);
        const TextProbe& drawn = c.medium ? medium : small;
        const TextProbe& not_drawn = c.medium ? small : medium;
        EXPECT_EQ(drawn.find_centred(scene.surface, c.width, COLORS.WHITE), drawn.top_when_centred_at(center_y));
        // Each probe looks at its own centred column, so this rules out the centre line having
        // been drawn in both fonts.
        EXPECT_EQ(not_drawn.find_centred(scene.surface, c.width, COLORS.WHITE), std::nullopt);
    }
}

// ---- Answer toast

TEST_F(UIRendererTest, FeedbackPlateIsOutlinedInTheMessageColour) {
    const std::pair<std::string, Color> messages[] = {{lang_.get_text("correct"), COLORS.SUCCESS},
                                                      {lang_.get_text("wrong"), COLORS.ERROR}};
    for (const auto& [text, color] : messages) {
        SCOPED_TRACE(text);
        Scene scene(lang_);
        scene.ui.draw_feedback(text, color);
        const TextProbe probe(scene.ui.font_medium, text, color);
        // The toast is placed from the bottom of the window: with a medium line of 60 its centre
        // is at 900 - 30 - 24 = 846.
        const int center_y = H - half(scene.ui.medium_line) - 24;
        EXPECT_EQ(probe.find_centred(scene.surface, W, COLORS.WHITE), probe.top_when_centred_at(center_y));
        const Rect image = Rect::from_center({W / 2, center_y}, probe.width(), probe.height());
        expect_plate(scene.surface, image.inflate(40, 24), 14, 3, color, image);
    }
}

// ---- Summaries

TEST_F(UIRendererTest, SummaryBlockIsCentredOnTheLineSizes) {
    for (const TextLines& lines : {TextLines{}, TextLines{"이번 단계 점수 4 / 5"}, TextLines{"첫째 줄", "둘째", "셋"}}) {
        SCOPED_TRACE(testing::Message() << lines.size() << " lines");
        Scene scene(lang_);
        UIRenderer& ui = scene.ui;
        ui.draw_level_complete(lines, false);
        // The veil has blended the whole background to one value, and the corner is far from any
        // text. The raw value is what the probes need, as the texts lie on the veil and not on
        // COLORS.BACKGROUND.
        const Uint32 veiled = scene.surface.raw(0, 0);

        const int L = ui.large_line, M = ui.medium_line, S = ui.small_line;
        const int step = M + 12;
        const int n = static_cast<int>(lines.size());
        // The title and the lines form one block centred on the window; the footer is not counted
        // in it. With lines of 80, 60 and 40 and n = 1 the block is 80 + 20 + 72 = 172 high and
        // starts at 450 - 86 = 364, which puts the title's centre at 404.
        const int title_y = H / 2 - half(L + 20 + step * n) + half(L);
        const TextProbe title(ui.font_large, lang_.get_text("complete"), COLORS.SUCCESS);
        EXPECT_EQ(title.find_centred(scene.surface, W, veiled), title.top_when_centred_at(title_y));

        // Continuing those numbers, the first line is centred at 404 + 40 + 20 + 30 = 494 and the
        // footer at 494 + 72 + 40 = 606.
        const int first_y = title_y + half(L) + 20 + half(M);
        for (int i = 0; i < n; ++i) {
            const TextProbe line(ui.font_medium, lines[i], COLORS.BLACK);
            EXPECT_EQ(line.find_centred(scene.surface, W, veiled), line.top_when_centred_at(first_y + i * step));
        }
        // With no lines the footer stands S below where the first line would be.
        const TextProbe footer(ui.font_small, lang_.get_text("next_level"), COLORS.DARK_GRAY);
        EXPECT_EQ(footer.find_centred(scene.surface, W, veiled), footer.top_when_centred_at(first_y + n * step + S));
    }
}

TEST_F(UIRendererTest, SummaryTitlesAndFooters) {
    struct Case {
        const char* title_key;
        const char* footer_key;
        // A plain function pointer is enough, as the lambdas below capture nothing. It lets the
        // two kinds of summary run through one loop.
        void (*draw)(UIRenderer&, const TextLines&);
    };
    const Case cases[] = {
        {"complete", "next_level", [](UIRenderer& ui, const TextLines& l) { ui.draw_level_complete(l, false); }},
        {"complete", "press_space", [](UIRenderer& ui, const TextLines& l) { ui.draw_level_complete(l, true); }},
        {"all_complete", "menu", [](UIRenderer& ui, const TextLines& l) { ui.draw_game_complete(l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.footer_key);
        Scene scene(lang_);
        const TextLines lines{"총점 80 / 100"};
        c.draw(scene.ui, lines);
        const Uint32 veiled = scene.surface.raw(0, 0);
        const TextProbe title(scene.ui.font_large, lang_.get_text(c.title_key), COLORS.SUCCESS);
        const TextProbe footer(scene.ui.font_small, lang_.get_text(c.footer_key), COLORS.DARK_GRAY);
        const std::optional<int> title_top = title.find_centred(scene.surface, W, veiled);
        const std::optional<int> footer_top = footer.find_centred(scene.surface, W, veiled);
        // Both values are dereferenced below, so a text that was not found has to end the test
        // here.
        ASSERT_TRUE(title_top && footer_top);
        const int M = scene.ui.medium_line;
        // The distance between the two centres for exactly one line; it depends on neither the
        // window's height nor the veil. With lines of 80, 60 and 40 it is 40 + 20 + 30 + 72 + 40 =
        // 202.
        EXPECT_EQ(*footer_top + half(footer.height()) - (*title_top + half(title.height())),
                  half(scene.ui.large_line) + 20 + half(M) + M + 12 + scene.ui.small_line);
    }
}

// The veil covers the window's W x H whatever the surface's size: white at alpha
// 222 blended over every pixel, as SDL blends it.
TEST_F(UIRendererTest, SummaryVeilCoversTheWindowSize) {
    Scene scene(lang_, W, H, W + 20, H + 20);
    scene.ui.draw_game_complete({});

    // One pixel is blended by SDL itself, so the expected colour carries SDL's own rounding. At
    // alpha 222 a channel of 200 ends near 248.
    TestSurface model(1, 1, WINDOW_FORMAT);
    model.clear(COLORS.BACKGROUND);
    SurfacePtr white(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(white.get(), nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 222));
    SDL_SetSurfaceBlendMode(white.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(white.get(), nullptr, model.get(), nullptr);
    const Color veiled = rgb_at(model, 0, 0);
    // If the veil left the background colour unchanged, the checks below could not tell a covered
    // pixel from an uncovered one.
    ASSERT_NE(veiled, COLORS.BACKGROUND);

    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{W - 1, 0}, std::pair{0, H - 1}, std::pair{W - 1, H - 1}}) {
        EXPECT_EQ(rgb_at(scene.surface, x, y), veiled) << x << ", " << y;
    }
    // The surface is 20 pixels larger each way, so the first column and the first row beyond the
    // window exist and must be untouched.
    EXPECT_EQ(rgb_at(scene.surface, W, H - 1), COLORS.BACKGROUND);
    EXPECT_EQ(rgb_at(scene.surface, W - 1, H), COLORS.BACKGROUND);
}

// ---- Guide: display lines

TEST_F(UIRendererTest, GuideKeepsLinesThatFitAndBlankLines) {
    const UIRenderer sizes(nullptr, lang_, W, H, LARGE, MEDIUM, SMALL);
    const std::string spaced = "  가나다 라마  바사";
    const int exact = sizes.font_small.measure(spaced).width;
    // Makes the second case below valid: with its spaces merged the line is narrower, so it fits
    // on one line even at exact - 1.
    ASSERT_GT(exact, sizes.font_small.measure("가나다 라마 바사").width);

    struct Case {
        std::string text;
        int max_width;
        TextLines expected;
    };
    // A newline ends a line and does not open another: "가\n" gives one display line, "\n\n" gives
    // two and an empty text gives none.
    const Case cases[] = {
        // Exactly max_width wide: kept as it is, spaces and all.
        {spaced + "\n", exact, {spaced}},
        // One pixel less: wrapped, which drops the leading spaces and merges runs.
        {spaced + "\n", exact - 1, {"가나다 라마 바사"}},
        // Blank and whitespace-only lines each give one empty display line.
        {"가\n\n \t\n나", 1344, {"가", "", "", "나"}},
        {"가\n", 1344, {"가"}},
        {"\n\n", 1344, {"", ""}},
        {"", 1344, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" at " << c.max_width);
        const LanguageManager lang{catalogue_with_license(c.text)};
        // The text has 48 pixels of margin on each side, so a window of max_width + 96 leaves
        // exactly max_width for it. In the same way 1344 is what the 1440-wide window leaves.
        const UIRenderer ui(nullptr, lang, c.max_width + 96, H, LARGE, MEDIUM, SMALL);
        EXPECT_EQ(ui._license_display_lines(), c.expected);
    }
    const UIRenderer game(nullptr, lang_, W, H, LARGE, MEDIUM, SMALL);
    const TextLines guide = game._license_display_lines();
    // Also guards the access to guide[1] below.
    ASSERT_GE(guide.size(), 17u);
    EXPECT_EQ(guide.front(), "보람솔 안내");
    EXPECT_EQ(guide[1], "");
}

TEST_F(UIRendererTest, GuideWrapsLongLinesAtSpacesIndentingBulletContinuations) {
    const UIRenderer sizes(nullptr, lang_, W, H, LARGE, MEDIUM, SMALL);
    auto width = [&](std::string_view t) { return sizes.font_small.measure(t).width; };
    const int bullet = width("- 가나");
    const int plain = width("가나 다라");
    const int narrow = width("가나다");
    // These checks hold the font to what the cases assume. The first three make sure that one more
    // word, or the long word by itself, really is too wide; the last one that an indented short
    // word still fits.
    ASSERT_GT(width("  다라 마바"), bullet);
    ASSERT_GT(width("가나 다라 마바"), plain);
    ASSERT_GT(width("나다라마바사아자차"), narrow);
    ASSERT_LE(width("  카"), narrow);

    struct Case {
        std::string line;
        int max_width;
        TextLines expected;
    };
    // In the first case "- 가나" fills the line exactly, so "다라" moves down with two spaces in
    // front; adding "마바" to it would again be too wide, which gives the third line. A dash inside
    // a word, as in "가나-다라", starts no bullet and brings no indent.
    const Case cases[] = {
        {"- 가나 다라 마바", bullet, {"- 가나", "  다라", "  마바"}},
        // The dash counts after leading whitespace; the leading spaces themselves go.
        {"   - 가나   다라 마바", bullet, {"- 가나", "  다라", "  마바"}},
        {"가나 다라 마바 사아", plain, {"가나 다라", "마바 사아"}},
        {"가나-다라 마바", width("가나-다라"), {"가나-다라", "마바"}},
        // A word too wide by itself stands whole on its own line.
        {"가 나다라마바사아자차 카", narrow, {"가", "나다라마바사아자차", "카"}},
        {"- 나다라마바사아자차 카", narrow, {"-", "  나다라마바사아자차", "  카"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const LanguageManager lang{catalogue_with_license(c.line + "\n")};
        const UIRenderer ui(nullptr, lang, c.max_width + 96, H, LARGE, MEDIUM, SMALL);
        EXPECT_EQ(ui._license_display_lines(), c.expected);
    }
}

// ---- Guide: placement by scroll offset

TEST_F(UIRendererTest, GuideShowsTheLinesFromTheOffsetDownToBottomLimitInclusive) {
    // Twelve display lines, one of them blank, none a prefix of another.
    const TextLines lines{"가가", "", "다다", "라라", "마마", "바바", "사사", "아아", "자자", "차차", "카카", "타타"};
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const LanguageManager lang{catalogue_with_license(text)};

    // A window just high enough that line 5 (from the offset) tops out exactly on bottom_limit.
    UIRenderer sizes(nullptr, lang, W, H, LARGE, MEDIUM, SMALL);
    // Without a surface this only returns the rectangle the title would take, from which the first
    // line's place follows.
    const Rect title = sizes._center_text(sizes.font_large, lang.get_text("license_title"), 30 + half(sizes.large_line),
                                          COLORS.BLACK);
    const int S = sizes.small_line;
    const int step = S + 6;
    const int top = title.bottom() + 20;
    // Solves the limit height - 2 * S - 20 for the height. With S = 40, a step of 46 and top = 130
    // the height is 460 and the limit 360, which is 130 + 5 * 46, the top of the sixth line.
    const int height = top + 5 * step + 2 * S + 20;
    ASSERT_EQ(height - 2 * S - 20, top + 5 * step);

    // 12 is the first offset past the last line, and INT_MAX would overflow if anything were added
    // to it.
    for (int offset : {0, 3, 7, 12, 1000, INT_MAX}) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        // The surface reaches three steps below the window, so a line drawn past the limit would
        // be found and not just cut off.
        Scene scene(lang, W, height, W, height + 3 * step);
        UIRenderer& ui = scene.ui;
        ui.draw_license(offset);

        for (int j = 0; j < static_cast<int>(lines.size()); ++j) {
            if (lines[j].empty()) continue;
            const bool shown = j >= offset && j - offset <= 5;
            const TextProbe probe(ui.font_small, lines[j], COLORS.BLACK);
            EXPECT_EQ(probe.find_top(scene.surface, 48, COLORS.BACKGROUND),
                      shown ? std::optional<int>(top + (j - offset) * step) : std::nullopt)
                << lines[j];
        }

        const TextProbe heading(ui.font_large, lang.get_text("license_title"), COLORS.BLACK);
        const TextProbe footer(ui.font_small, lang.get_text("press_esc"), COLORS.DARK_GRAY);
        const int footer_y = height - half(S) - 16;
        EXPECT_EQ(heading.find_centred(scene.surface, W, COLORS.BACKGROUND), title.y);
        EXPECT_EQ(footer.find_centred(scene.surface, W, COLORS.BACKGROUND), footer.top_when_centred_at(footer_y));
        if (offset >= static_cast<int>(lines.size())) {
            // Past the end only the title and the footer are on screen.
            const Rect footer_rect = Rect::from_center({W / 2, footer_y}, footer.width(), footer.height());
            int stray = 0;
            for (int y = 0; y < scene.surface.height(); ++y)
                for (int x = 0; x < W; ++x)
                    stray += !title.contains(x, y) && !footer_rect.contains(x, y) &&
                             rgb_at(scene.surface, x, y) != COLORS.BACKGROUND;
            EXPECT_EQ(stray, 0);
        }
    }
}

// ---- Replaceable drawings, missing surface and odd sizes

// Writes one entry per call instead of drawing.
class RecordingDrawings : public ScreenDrawings {
public:
    // The log is only borrowed, so it must live for as long as calls may still arrive.
    explicit RecordingDrawings(std::vector<std::string>& log) : log_(log) {}
    void draw_menu() override { log_.push_back("menu"); }
    void draw_top_bar(const TextLines& left, const std::optional<std::string>& center,
                      const std::optional<TextLines>& right) override {
        // "-" stands for a missing centre or right side. A right side with no lines would show as
        // 0, so the two can be told apart in the log.
        log_.push_back("top_bar " + std::to_string(left.size()) + " " + center.value_or("-") + " " +
                       (right ? std::to_string(right->size()) : "-"));
    }
    void draw_feedback(const std::string& text, Color color) override {
        log_.push_back("feedback " + text + " " + color.hex());
    }
    void draw_level_complete(const TextLines& lines, bool is_last_level) override {
        // at(0) throws on an empty list, so tests that use this recorder must pass at least one
        // line.
        log_.push_back("level_complete " + lines.at(0) + (is_last_level ? " last" : ""));
    }
    void draw_game_complete(const TextLines& lines) override { log_.push_back("game_complete " + lines.at(0)); }
    void draw_license(int scroll_offset) override { log_.push_back("license " + std::to_string(scroll_offset)); }

private:
    std::vector<std::string>& log_;
};

TEST_F(UIRendererTest, ReplacedDrawingsTakeEveryCallUntilRestored) {
    Scene scene(lang_);
    UIRenderer& ui = scene.ui;
    std::vector<std::string> log;
    ui.replace_drawings(std::make_unique<RecordingDrawings>(log));

    ui.draw_menu();
    // The right side is left out, which must reach the replacement as an empty optional and shows
    // as the final "-" in the log.
    ui.draw_top_bar({"a", "b"}, "c");
    ui.draw_feedback("d", COLORS.ERROR);
    ui.draw_level_complete({"e"}, true);
    ui.draw_game_complete({"f"});
    ui.draw_license(4);
    // Called without an offset to pin down the default, logged as "license 0".
    ui.draw_license();
    EXPECT_EQ(log, (std::vector<std::string>{"menu", "top_bar 2 c -", "feedback d #c8604e", "level_complete e last",
                                             "game_complete f", "license 4", "license 0"}));
    // Setting header_bottom is the work of the surface drawings, so it keeps its initial 0 while
    // they are replaced, and not one of the 1440 * 900 pixels may have changed.
    EXPECT_EQ(ui.header_bottom, 0);
    EXPECT_EQ(count_pixels(scene.surface, COLORS.BACKGROUND), W * H);

    // The surface drawings stay reachable while replaced.
    ui.surface_drawings().draw_top_bar({}, std::nullopt, std::nullopt);
    EXPECT_EQ(ui.header_bottom, 16 + std::max(ui.medium_line + 34, ui.small_line + 32));
    EXPECT_EQ(log.size(), 7u);

    // Passing null brings the surface drawings back. The log must then stay at seven entries while
    // the toast's colour appears on the surface.
    ui.replace_drawings(nullptr);
    // Removes the bar drawn just above, so that the pixels counted below come from the toast.
    scene.surface.clear(COLORS.BACKGROUND);
    ui.draw_feedback("d", COLORS.ERROR);
    EXPECT_EQ(log.size(), 7u);
    EXPECT_GT(count_pixels(scene.surface, COLORS.ERROR), 0);
}

TEST_F(UIRendererTest, WithoutASurfaceNothingIsDrawnButTheGeometryStays) {
    UIRenderer ui(nullptr, lang_, W, H, LARGE, MEDIUM, SMALL);
    ui.draw_menu();
    ui.draw_feedback("맞았습니다.", COLORS.SUCCESS);
    ui.draw_level_complete({"줄"}, false);
    ui.draw_game_complete({});
    ui.draw_license(2);
    ui.draw_top_bar({"가", "나", "다"});
    // The layout may not depend on a surface: three left lines must give the same height as they
    // would on screen.
    EXPECT_EQ(ui.header_bottom, 16 + std::max(ui.medium_line + 34, 3 * (ui.small_line + 6) + 26));

    // The probe renders its own image from the font, so it supplies the expected size although
    // this renderer has no surface.
    const TextProbe probe(ui.font_medium, "보람솔", COLORS.BLACK);
    EXPECT_EQ(ui._center_text(ui.font_medium, "보람솔", 300, COLORS.BLACK),
              Rect::from_center({W / 2, 300}, probe.width(), probe.height()));
    const Rect empty = ui._center_text(ui.font_medium, "", 300, COLORS.BLACK);
    // An empty text still gives a usable rectangle, of zero width and standing on the centre line.
    EXPECT_EQ(empty.x, W / 2);
    EXPECT_EQ(empty.width, 0);
}

TEST_F(UIRendererTest, EmptyTextsAndOddSizesAreDrawnQuietly) {
    TextCatalogue blank;  // every text empty, every key missing
    const LanguageManager lang{blank};
    // The surface stays 64 x 48 while the window size varies, so the 1440 x 900 layout falls
    // mostly outside it and the negative sizes turn the positions negative. Apart from the width
    // check, the calls pass by returning.
    for (const auto& [width, height] : {std::pair{W, H}, std::pair{0, 0}, std::pair{-50, -20}, std::pair{30, 20}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        TestSurface surface(64, 48, WINDOW_FORMAT);
        UIRenderer ui(surface.get(), lang, width, height, LARGE, MEDIUM, SMALL);
        ui.draw_menu();
        ui.draw_top_bar({"", ""}, "", TextLines{""});
        ui.draw_feedback("", COLORS.SUCCESS);
        ui.draw_level_complete({"", ""}, true);
        ui.draw_game_complete({});
        // A negative offset and, next, the largest one: neither may index outside the guide's
        // display lines, of which there are none here if the text is empty.
        ui.draw_license(-3);
        ui.draw_license(INT_MAX);
        EXPECT_EQ(ui._center_text(ui.font_small, "", 10, COLORS.BLACK).width, 0);
    }
    // Font sizes of -1, 0 and 1 must still give a renderer that can lay out its screens.
    UIRenderer tiny(nullptr, lang, W, H, -1, 0, 1);
    tiny.draw_license();
    tiny.draw_top_bar({});
}

}  // namespace
}  // namespace boramsol
