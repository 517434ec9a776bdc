// SPDX-License-Identifier: Apache-2.0
#pragma once
// The screen renderer shared by the quiz family: start menu, the gameplay screen's
// top bar, the answer toast, the level and game summaries on a white veil, and the
// scrolling guide. It owns the three fonts that the gameplay screens borrow.
//
// Every vertical distance between texts is a sum of the fonts' measured line sizes
// and fixed margins, and every position comes from the window size fixed at start-up.
// The renderer never clears the screen.

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"
#include "common/rect.h"
#include "content/language.h"
#include "platform/font.h"
#include "platform/sdl_handles.h"

namespace boramsol {

using TextLines = std::vector<std::string>;

// The six full-screen drawings a renderer offers. The renderer draws them on its
// surface; the browser build puts an implementation in their place that records
// them for the page instead (UIRenderer::replace_drawings).
class ScreenDrawings {
public:
    virtual ~ScreenDrawings() = default;
    virtual void draw_menu() = 0;
    virtual void draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line,
                              const std::optional<TextLines>& right_lines) = 0;
    virtual void draw_feedback(const std::string& text, Color color) = 0;
    virtual void draw_level_complete(const TextLines& summary_lines, bool is_last_level) = 0;
    virtual void draw_game_complete(const TextLines& summary_lines) = 0;
    virtual void draw_license(int scroll_offset) = 0;
};

class UIRenderer {
public:
    // Loads the large, medium and small fonts (load_ui_font) at the settings' type
    // sizes and reads their line sizes once. `screen` may be null until the first
    // frame (a null screen draws nothing); the game sets it anew every frame.
    // `language_manager` must outlive the renderer.
    UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager);
    // The same with the window size and type sizes given instead of settings(); a
    // type size below 1 loads at 1.
    UIRenderer(SDL_Surface* screen, const LanguageManager& language_manager, int screen_width,
               int screen_height, int font_size_large, int font_size_medium, int font_size_small);
    ~UIRenderer();

    UIRenderer(const UIRenderer&) = delete;
    UIRenderer& operator=(const UIRenderer&) = delete;

    // ---- The six public drawings, always reached through the renderer. They run
    // whatever drawings are installed: the surface drawings unless replaced.
    void draw_menu();
    void draw_top_bar(const TextLines& left_lines, const std::optional<std::string>& center_line = std::nullopt,
                      const std::optional<TextLines>& right_lines = std::nullopt);
    void draw_feedback(const std::string& text, Color color);
    void draw_level_complete(const TextLines& summary_lines, bool is_last_level);
    void draw_game_complete(const TextLines& summary_lines);
    void draw_license(int scroll_offset = 0);

    // Puts other drawings in place of the six (null restores the surface drawings).
    void replace_drawings(std::unique_ptr<ScreenDrawings> drawings);
    // The drawings on the surface, whether or not they are replaced.
    ScreenDrawings& surface_drawings();
    bool drawings_replaced() const { return replaced_ != nullptr; }

    // ---- Internal steps, public for the drawings and for tests.
    // Draws `text` centred at (W/2, center_y) and returns the text image's rectangle,
    // also without a screen. An empty text draws nothing; its rectangle is zero wide,
    // one font height high, centred at that point.
    Rect _center_text(const FontHandle& font, std::string_view text, int center_y, Color color);
    void _draw_overlay_summary(const std::string& title, Color title_color, const TextLines& summary_lines,
                               std::string_view footer_key);
    // The guide's display lines: each line of the text, blank lines kept, long lines
    // wrapped at spaces with a two-space indent after a "-" line.
    TextLines _license_display_lines() const;

    SDL_Surface* screen = nullptr;
    const LanguageManager& lang;
    FontHandle font_large;  // the titles', in the bold face when there is one
    FontHandle font_medium;
    FontHandle font_small;
    // The buttons' labels: the medium and the small size in the bold face when there
    // is one.
    FontHandle font_button;
    FontHandle font_small_button;
    int large_line = 0;
    int medium_line = 0;
    int small_line = 0;
    int header_bottom = 0;  // bottom edge of the last top bar drawn
    // The desktop's own button at the right end of the top bar ("그만하기"), drawn on
    // the surface only (the browser's page shows its own); the right lines then end
    // left of it. None: no button, and the right lines keep to the bar's edge.
    std::optional<std::string> top_bar_button;
    // The height of a top bar with `rows` rows of side lines, and where the button
    // sits in it (a zero rectangle without a button).
    int top_bar_height(std::size_t rows) const;
    Rect top_bar_button_rect(std::size_t rows) const;
    // Whether text images, the guide's lines and the veil over a plain screen are
    // kept and reused (the pixels are the same either way).
    bool caching = true;

    int screen_width() const { return width_; }
    int screen_height() const { return height_; }

private:
    class SurfaceDrawings;

    // The replacement when there is one, else the surface drawings.
    ScreenDrawings& _active_drawings();

    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<SurfaceDrawings> surface_drawings_;
    std::unique_ptr<ScreenDrawings> replaced_;
    void _draw_veil();
    SurfacePtr veil_;  // the summaries' translucent white layer, made once
    // The veil over one plain colour, as SDL blends it.
    struct VeiledColour {
        Uint32 under = 0;
        Uint32 format = 0;
        int width = 0;
        Uint32 result = 0;
    };
    std::optional<VeiledColour> veiled_;
    // The guide's display lines and the text they were made from.
    mutable std::string license_text_;
    mutable std::optional<TextLines> license_lines_;
};

}  // namespace boramsol
