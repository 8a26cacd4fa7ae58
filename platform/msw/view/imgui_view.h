#pragma once

#include "platform/msw/view/font_atlas.h"
#include "platform/msw/window_painter.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

struct ImGuiContext;

namespace msw::view {

// The view of the program's dialogs over Dear ImGui: each top-level window
// it paints is an SDL window with an ImGui context of its own, drawn by
// SDL's renderer (the software one, so it also draws off-screen under SDL's
// dummy and offscreen video drivers). Controls are drawn at their
// rectangles, disabled ones greyed; the owner of a modal window, which is
// disabled, keeps its look and takes no input. Text reaches ImGui as UTF-8 converted
// from the windows' UTF-16 texts here.
//
// It paints the top-level windows whose class has a background brush: the
// system paints those with their controls. A class with no background or
// the null brush (the game's main window) paints itself.
//
// Drawing into the window and showing it is what costs (SDL's software
// renderer), so a paint runs ImGui's frame, which takes the input and does
// what the user did, and draws only a picture that differs from the one
// shown: an idle dialog costs nearly nothing.
class ImguiView final : public WindowPainter {
public:
    static constexpr int32_t kFontUnit = 16;

    ImguiView();
    ~ImguiView() override;
    ImguiView(const ImguiView&) = delete;
    ImguiView& operator=(const ImguiView&) = delete;

    bool paints(HWND window) override;
    int32_t fontUnit() override { return kFontUnit; }
    void attach(HWND window, SDL_Window* sdlWindow) override;
    void detach(HWND window) override;
    void input(HWND window, const SDL_Event& event) override;
    void paint(HWND window) override;
    void invalidate(HWND window) override;
    bool wantsFrames(HWND window) override;

    // How many pictures it has drawn and shown, in all windows.
    uint64_t draws() const { return draws_; }

    // The renderer that draws a window, or null (also before the window's
    // first paint): its pixels can be read back.
    SDL_Renderer* renderer(HWND window) const;
    bool hasJapaneseFont() const { return fonts_.hasJapaneseFont(); }
    // Whether the font atlas holds a glyph of its own for the character.
    bool hasGlyph(char16_t character);

private:
    struct Surface;
    bool prepare(Surface& surface);
    void requireTexts(HWND window);
    void updateFontTexture(Surface& surface);
    void feedInput(Surface& surface);

    void show(Surface& surface);

    FontAtlas fonts_;
    std::unordered_map<HWND, std::unique_ptr<Surface>> surfaces_;
    uint64_t draws_ = 0;
};

} // namespace msw::view
