// SPDX-License-Identifier: Apache-2.0
#include "presentation/ui.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/utf8.h"
#include "content/constants.h"
#include "platform/platform_utils.h"
#include "platform/screen_settings.h"
#include "presentation/senior_helpers.h"
#include "presentation/shapes.h"

namespace boramsol {

namespace {

int half(int v) { return Rect::floor_half(v); }

// A rendered one-line text and its size. The image is null for an empty text (never
// rendered); the size is then the measured one, zero wide and one font height high.
// A cached image is kept by its font; an image rendered afresh is owned here.
struct TextImage {
    SDL_Surface* image = nullptr;
    SurfacePtr owned;
    int width = 0;
    int height = 0;
};

TextImage make_text_image(const FontHandle& font, std::string_view text, Color color, bool cached) {
    TextImage t;
    if (cached) {
        t.image = font.text_image(text, color);
    } else {
        t.owned = font.render(text, color);
        t.image = t.owned.get();
    }
    if (t.image) {
        t.width = t.image->w;
        t.height = t.image->h;
    } else {
        const TextSize size = font.measure(text);
        t.width = size.width;
        t.height = size.height;
    }
    return t;
}

// Draws the image with its top-left corner at (x, y); nothing without a surface or image.
void blit_at(SDL_Surface* screen, const TextImage& text, int x, int y) {
    if (screen == nullptr || !text.image) return;
    SDL_Rect where{x, y, text.width, text.height};
    SDL_BlitSurface(text.image, nullptr, screen, &where);
}

// The pixel value that every pixel of `area` holds, if they all hold the same one
// (32-bit surfaces only; nullopt otherwise).
std::optional<Uint32> uniform_pixel(SDL_Surface* screen, const SDL_Rect& area) {
    if (screen->format->BytesPerPixel != 4 || area.w <= 0 || area.h <= 0) return std::nullopt;
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0) return std::nullopt;
    const auto* base = static_cast<const unsigned char*>(screen->pixels);
    std::optional<Uint32> value;
    if (base != nullptr) {
        const auto row_at = [&](int y) {
            return reinterpret_cast<const Uint32*>(base + static_cast<std::size_t>(y) * screen->pitch) + area.x;
        };
        const Uint32 first = row_at(area.y)[0];
        bool same = true;
        for (int y = area.y; same && y < area.y + area.h; ++y) {
            const Uint32* row = row_at(y);
            Uint32 differs = 0;
            for (int x = 0; x < area.w; ++x) differs |= row[x] ^ first;
            same = differs == 0;
        }
        if (same) value = first;
    }
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
    return value;
}

// Whitespace as the guide sees it: ASCII and the Unicode space characters.
bool is_space(char32_t c) {
    switch (c) {
        case U' ': case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
        case 0x1C: case 0x1D: case 0x1E: case 0x1F: case 0x85: case 0xA0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

bool is_blank(std::string_view line) {
    const std::u32string chars = utf8_decode(line);
    return std::all_of(chars.begin(), chars.end(), is_space);
}

// A bullet line: "-" first once its leading whitespace is set aside.
bool starts_with_dash(std::string_view line) {
    const std::u32string chars = utf8_decode(line);
    const auto first = std::find_if_not(chars.begin(), chars.end(), is_space);
    return first != chars.end() && *first == U'-';
}

// The guide's lines: split at each line break ("\n", "\r\n" or "\r"); a final
// break adds no empty line.
std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

// Wraps a guide line that is too wide at its spaces. Runs of spaces count as one
// and leading spaces go; continuations of a bullet line start with two spaces. A
// word too wide by itself stays whole on a line of its own.
void wrap_guide_line(std::string_view line, const FontHandle& font, int max_width, TextLines& out) {
    const std::string indent = starts_with_dash(line) ? "  " : "";
    std::string current;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string_view word = line.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (current.empty()) {
            current = word;
            continue;
        }
        std::string candidate = current + " ";
        candidate += word;
        if (font.measure(candidate).width > max_width) {
            out.push_back(std::move(current));
            current = indent;
            current += word;
        } else {
            current = std::move(candidate);
        }
    }
    if (!current.empty()) out.push_back(std::move(current));
}

}  // namespace

// The six drawings on the renderer's own surface (whatever `screen` holds at the call).
class UIRenderer::SurfaceDrawings final : public ScreenDrawings {
public:
    explicit SurfaceDrawings(UIRenderer& renderer) : r_(renderer) {}

    void draw_menu() override;
    void draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                      const std::optional<TextLines>& right_lines) override;
    void draw_feedback(const std::string& text, Color color) override;
    void draw_level_complete(const TextLines& summary_lines, bool is_last_level) override;
    void draw_game_complete(const TextLines& summary_lines) override;
    void draw_license(int scroll_offset) override;

private:
    UIRenderer& r_;
};

UIRenderer::UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager)
    : UIRenderer(screen, language_manager, settings().SCREEN_WIDTH, settings().SCREEN_HEIGHT,
                 settings().FONT_SIZE_LARGE, settings().FONT_SIZE_MEDIUM, settings().FONT_SIZE_SMALL) {}

UIRenderer::UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager, int screen_width,
                       int screen_height, int font_size_large, int font_size_medium, int font_size_small)
    : screen(screen),
      lang(language_manager),
      // A type size below one pixel cannot be loaded; it gets the smallest there is.
      font_large(load_ui_bold_font(std::max(1, font_size_large))),
      font_medium(load_ui_font(std::max(1, font_size_medium))),
      font_small(load_ui_font(std::max(1, font_size_small))),
      font_button(load_ui_bold_font(std::max(1, font_size_medium))),
      font_small_button(load_ui_bold_font(std::max(1, font_size_small))),
      large_line(font_large.line_size()),
      medium_line(font_medium.line_size()),
      small_line(font_small.line_size()),
      width_(screen_width),
      height_(screen_height),
      surface_drawings_(std::make_unique<SurfaceDrawings>(*this)) {}

UIRenderer::~UIRenderer() = default;

ScreenDrawings& UIRenderer::_active_drawings() {
    if (replaced_) return *replaced_;
    return *surface_drawings_;
}

void UIRenderer::draw_menu() { _active_drawings().draw_menu(); }

void UIRenderer::draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                              const std::optional<TextLines>& right_lines) {
    _active_drawings().draw_top_bar(left_lines, center_line, right_lines);
}

void UIRenderer::draw_feedback(const std::string& text, Color color) { _active_drawings().draw_feedback(text, color); }

void UIRenderer::draw_level_complete(const TextLines& summary_lines, bool is_last_level) {
    _active_drawings().draw_level_complete(summary_lines, is_last_level);
}

void UIRenderer::draw_game_complete(const TextLines& summary_lines) {
    _active_drawings().draw_game_complete(summary_lines);
}

void UIRenderer::draw_license(int scroll_offset) { _active_drawings().draw_license(scroll_offset); }

void UIRenderer::replace_drawings(std::unique_ptr<ScreenDrawings> drawings) { replaced_ = std::move(drawings); }

ScreenDrawings& UIRenderer::surface_drawings() { return *surface_drawings_; }

Rect UIRenderer::_center_text(const FontHandle& font, std::string_view text, int center_y, Color color) {
    const TextImage image = make_text_image(font, text, color, caching);
    const Rect rect = Rect::from_center({half(width_), center_y}, image.width, image.height);
    blit_at(screen, image, rect.x, rect.y);
    return rect;
}

void UIRenderer::_draw_overlay_summary(const std::string& title, Color title_color, const TextLines& summary_lines,
                                       std::string_view footer_key) {
    if (screen == nullptr) return;

    // The veil: white at 222 of 255 over the whole window (not the surface's size).
    if (!veil_ && width_ > 0 && height_ > 0) {
        veil_.reset(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888));
        if (veil_) {
            SDL_FillRect(veil_.get(), nullptr, SDL_MapRGBA(veil_->format, 255, 255, 255, 222));
            SDL_SetSurfaceBlendMode(veil_.get(), SDL_BLENDMODE_BLEND);
        }
    }
    if (veil_) _draw_veil();

    const int L = large_line;
    const int M = medium_line;
    const int S = small_line;
    const int step = M + 12;
    const int n = static_cast<int>(summary_lines.size());
    const int block_height = L + 20 + step * n;
    const int title_y = half(height_) - half(block_height) + half(L);
    _center_text(font_large, title, title_y, title_color);

    int y = title_y + half(L) + 20 + half(M);
    for (const std::string& line : summary_lines) {
        _center_text(font_medium, line, y, COLORS.BLACK);
        y += step;
    }
    y += S;
    _center_text(font_small, lang.get_text(footer_key), y, COLORS.DARK_GRAY);
}

void UIRenderer::_draw_veil() {
    SDL_Rect origin{0, 0, width_, height_};
    // Under the summaries the screen is usually one plain colour. The veil over one
    // colour is one colour again, found by letting SDL blend a single row of it, so
    // the whole area is filled with that instead of blending every pixel, with the
    // very same result.
    SDL_Rect area{0, 0, std::min(width_, screen->w), std::min(height_, screen->h)};
    const std::optional<Uint32> under = caching ? uniform_pixel(screen, area) : std::nullopt;
    if (under && (!veiled_ || veiled_->under != *under || veiled_->format != screen->format->format ||
                  veiled_->width != area.w)) {
        veiled_.reset();
        SurfacePtr row(SDL_CreateRGBSurfaceWithFormat(0, area.w, 1, 32, screen->format->format));
        if (row && SDL_FillRect(row.get(), nullptr, *under) == 0) {
            SDL_Rect at{0, 0, area.w, 1};
            if (SDL_BlitSurface(veil_.get(), nullptr, row.get(), &at) == 0) {
                SDL_Rect whole{0, 0, area.w, 1};
                if (const auto blended = uniform_pixel(row.get(), whole)) {
                    veiled_ = VeiledColour{*under, screen->format->format, area.w, *blended};
                }
            }
        }
    }
    if (under && veiled_ && SDL_FillRect(screen, &area, veiled_->result) == 0) return;
    SDL_BlitSurface(veil_.get(), nullptr, screen, &origin);
}

TextLines UIRenderer::_license_display_lines() const {
    // The guide's text and the window width are fixed for a run, so the lines are
    // measured once and kept for as long as the text stays the same.
    const std::string text = lang.get_license_text();
    if (caching && license_lines_ && text == license_text_) return *license_lines_;
    const int max_width = width_ - 96;
    TextLines display;
    for (const std::string& line : split_lines(text)) {
        if (is_blank(line)) {
            display.emplace_back();
        } else if (font_small.measure(line).width <= max_width) {
            display.push_back(line);
        } else {
            wrap_guide_line(line, font_small, max_width, display);
        }
    }
    license_text_ = text;
    license_lines_ = display;
    return display;
}

// ---- The drawings on the surface.

void UIRenderer::SurfaceDrawings::draw_menu() {
    UIRenderer& r = r_;
    if (r.screen == nullptr) return;
    const int L = r.large_line;
    const int M = r.medium_line;
    const int S = r.small_line;
    const int gap = std::max(14, half(S));

    // The title group from the top down, the hints from the bottom up.
    const int y1 = 90 + half(L);
    const int y2 = y1 + half(L) + gap + half(M);
    const int y3 = r.height_ - 40 - half(S);
    const int y4 = y3 - (S + gap);
    const int y5 = y4 - (half(S) + gap + half(M));
    const int y6 = y5 - (half(M) + 2 * gap + half(S));

    r._center_text(r.font_large, r.lang.get_title(), y1, COLORS.BLACK);
    r._center_text(r.font_medium, r.lang.get_subtitle(), y2, COLORS.DARK_GRAY);
    r._center_text(r.font_small, r.lang.get_text("press_i"), y3, COLORS.DARK_GRAY);
    r._center_text(r.font_small, r.lang.get_text("controls"), y4, COLORS.DARK_GRAY);
    r._center_text(r.font_medium, r.lang.get_text("press_space"), y5, COLORS.BLACK);

    // The research line on its plate, for a title that has one: a catalogue without
    // the text hands back the bare key.
    const std::string basis = r.lang.get_text("paper_basis");
    if (basis.empty() || basis == "paper_basis") return;
    const TextImage image = make_text_image(r.font_small, basis, COLORS.HEADER, r.caching);
    const Rect text_rect = Rect::from_center({half(r.width_), y6}, image.width, image.height);
    const Rect plate = text_rect.inflate(48, 26);
    fill_rounded_rect(r.screen, plate, COLORS.WHITE, 16);
    outline_rounded_rect(r.screen, plate, COLORS.PANEL_BORDER, 2, 16);
    blit_at(r.screen, image, text_rect.x, text_rect.y);
}

int UIRenderer::top_bar_height(std::size_t rows) const {
    const std::int64_t line_step = small_line + 6;
    const std::int64_t wanted = std::max<std::int64_t>(
        medium_line + 34, line_step * static_cast<std::int64_t>(std::max<std::size_t>(rows, 1)) + 26);
    // Held far inside int range, so that the bar's bottom edge cannot overflow.
    return static_cast<int>(std::min<std::int64_t>(wanted, 1 << 28));
}

Rect UIRenderer::top_bar_button_rect(std::size_t rows) const {
    if (!top_bar_button) return Rect{};
    // Inside the bar, 8 px from its edges, as high as the bar allows (the bar is
    // taller than the medium type by 34 px at least), at least twice as wide as
    // high, and wide enough for its label with room on both sides.
    const int height = std::min(top_bar_height(rows), 200) - 16;
    const int width = std::max(font_button.measure(*top_bar_button).width + 64, 2 * height);
    return Rect{width_ - 20 - 8 - width, 16 + 8, width, height};
}

void UIRenderer::SurfaceDrawings::draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                                               const std::optional<TextLines>& right_lines) {
    UIRenderer& r = r_;
    const int S = r.small_line;
    const int line_step = S + 6;
    const std::size_t right_count = right_lines ? right_lines->size() : 0;
    const std::size_t rows = std::max<std::size_t>({left_lines.size(), right_count, 1});
    const int header_height = r.top_bar_height(rows);
    r.header_bottom = 16 + header_height;
    if (r.screen == nullptr) return;

    const Rect bar{20, 16, r.width_ - 40, header_height};
    fill_rounded_rect(r.screen, bar, COLORS.WHITE, 18);
    outline_rounded_rect(r.screen, bar, COLORS.PANEL_BORDER, 2, 18);

    // The desktop's button; the right lines end 20 px left of it.
    int right_edge = r.width_ - 44;
    if (r.top_bar_button) {
        const Rect button = r.top_bar_button_rect(rows);
        draw_button(r.screen, button, *r.top_bar_button, r.font_button, COLORS.WHITE, COLORS.HEADER, COLORS.BLACK);
        right_edge = button.x - 20;
    }

    // Side lines run down from the bar's top; those past the surface's bottom are skipped.
    auto draw_side_line = [&](const std::string& line, std::size_t i, bool flush_right) {
        const std::int64_t y = 29 + static_cast<std::int64_t>(i) * line_step;
        if (y >= r.screen->h) return false;
        const TextImage image = make_text_image(r.font_small, line, COLORS.BLACK, r.caching);
        blit_at(r.screen, image, flush_right ? right_edge - image.width : 44, static_cast<int>(y));
        return true;
    };
    for (std::size_t i = 0; i < left_lines.size(); ++i) {
        if (!draw_side_line(left_lines[i], i, false)) break;
    }
    if (right_lines) {
        for (std::size_t i = 0; i < right_lines->size(); ++i) {
            if (!draw_side_line((*right_lines)[i], i, true)) break;
        }
    }

    if (center_line && !center_line->empty()) {
        // Too wide for the room between the side lines: once more in the small font.
        TextImage image = make_text_image(r.font_medium, *center_line, COLORS.HEADER, r.caching);
        int center_x = half(r.width_);
        if (!r.top_bar_button) {
            if (image.width > r.width_ - TOP_BAR_SIDE_ROOM) {
                image = make_text_image(r.font_small, *center_line, COLORS.HEADER, r.caching);
            }
        } else {
            // With the button the right lines sit further in: the line is centred in
            // the room left between the side lines, 24 px from each.
            int left_end = 44;
            for (const std::string& line : left_lines) left_end = std::max(left_end, 44 + r.font_small.measure(line).width);
            int right_start = right_edge;
            if (right_lines) {
                for (const std::string& line : *right_lines) {
                    right_start = std::min(right_start, right_edge - r.font_small.measure(line).width);
                }
            }
            const int room_left = left_end + 24;
            const int room_right = std::max(room_left, right_start - 24);
            if (image.width > room_right - room_left) {
                image = make_text_image(r.font_small, *center_line, COLORS.HEADER, r.caching);
            }
            center_x = half(room_left + room_right);
        }
        const Rect rect = Rect::from_center({center_x, 16 + half(header_height)}, image.width, image.height);
        blit_at(r.screen, image, rect.x, rect.y);
    }
}

void UIRenderer::SurfaceDrawings::draw_feedback(const std::string& text, Color color) {
    UIRenderer& r = r_;
    if (r.screen == nullptr) return;
    const TextImage image = make_text_image(r.font_medium, text, color, r.caching);
    const Rect text_rect = Rect::from_center({half(r.width_), r.height_ - half(r.medium_line) - 24}, image.width,
                                             image.height);
    // The plate's outline takes the message's colour.
    const Rect plate = text_rect.inflate(40, 24);
    fill_rounded_rect(r.screen, plate, COLORS.WHITE, 14);
    outline_rounded_rect(r.screen, plate, color, 3, 14);
    blit_at(r.screen, image, text_rect.x, text_rect.y);
}

void UIRenderer::SurfaceDrawings::draw_level_complete(const TextLines& summary_lines, bool is_last_level) {
    r_._draw_overlay_summary(r_.lang.get_text("complete"), COLORS.SUCCESS, summary_lines,
                             is_last_level ? "press_space" : "next_level");
}

void UIRenderer::SurfaceDrawings::draw_game_complete(const TextLines& summary_lines) {
    r_._draw_overlay_summary(r_.lang.get_text("all_complete"), COLORS.SUCCESS, summary_lines, "menu");
}

void UIRenderer::SurfaceDrawings::draw_license(int scroll_offset) {
    UIRenderer& r = r_;
    if (r.screen == nullptr) return;
    const int L = r.large_line;
    const int S = r.small_line;

    const Rect title = r._center_text(r.font_large, r.lang.get_text("license_title"), 30 + half(L), COLORS.BLACK);
    const int line_step = S + 6;
    const std::int64_t top = title.bottom() + 20;
    const std::int64_t bottom_limit = r.height_ - 2 * S - 20;

    // The offset counts display lines, so every line sits whole on top + j * line_step.
    std::int64_t y = top - std::int64_t{scroll_offset} * line_step;
    for (const std::string& line : r._license_display_lines()) {
        if (top <= y && y <= bottom_limit) {
            const TextImage image = make_text_image(r.font_small, line.empty() ? std::string_view(" ") : line,
                                                    COLORS.BLACK, r.caching);
            blit_at(r.screen, image, 48, static_cast<int>(y));
        }
        y += line_step;
    }

    r._center_text(r.font_small, r.lang.get_text("press_esc"), r.height_ - half(S) - 16, COLORS.DARK_GRAY);
}

}  // namespace boramsol
