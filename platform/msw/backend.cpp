#include "platform/msw/backend.h"

#include "platform/msw/msw.h"
#include "platform/msw/window_table.h"

#include <atomic>
#include <mutex>

namespace msw {

namespace {

// Nominal frame sizes. The window manager draws the real frames; these only
// keep the rectangles the program computes consistent with each other.
constexpr int32_t kBorder = 1;
constexpr int32_t kDialogFrame = 3;
constexpr int32_t kThickFrame = 4;
constexpr int32_t kEdge = 2;
constexpr int32_t kCaption = 20;
constexpr int32_t kCaptionButton = 18;

struct Selected {
    std::mutex mutex;
    std::shared_ptr<Backend> backend;
};

// Asked at every row of a decode (runEnding), so a load and no lock.
std::atomic<bool> sessionEnd{false};

Selected& selected()
{
    static Selected* const state = new Selected;
    return *state;
}

} // namespace

void selectBackend(std::shared_ptr<Backend> backend)
{
    Selected& state = selected();
    std::lock_guard hold(state.mutex);
    state.backend = std::move(backend);
    sessionEnd = false;
}

std::shared_ptr<Backend> currentBackend()
{
    Selected& state = selected();
    std::lock_guard hold(state.mutex);
    return state.backend;
}

void noteSessionEnd()
{
    sessionEnd = true;
}

bool sessionEnded()
{
    return sessionEnd.load();
}

int32_t fontUnit()
{
    const std::shared_ptr<Backend> backend = currentBackend();
    return backend ? backend->fontUnit() : 0;
}

namespace detail {

RECT frameInsets(DWORD style, DWORD exStyle)
{
    int32_t frame = 0;
    if (style & WS_THICKFRAME)
        frame = kThickFrame;
    else if (style & WS_DLGFRAME)
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kEdge;
    const int32_t caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return RECT{frame, frame + caption, frame, frame};
}

} // namespace detail

} // namespace msw

bool AdjustWindowRectEx(RECT* rect, DWORD style, bool, DWORD exStyle)
{
    if (!rect)
        return false;
    const RECT insets = msw::detail::frameInsets(style, exStyle);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return true;
}

bool AdjustWindowRect(RECT* rect, DWORD style, bool menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

int32_t GetSystemMetrics(int32_t index)
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t usableWidth = 0;
    int32_t usableHeight = 0;
    if (const std::shared_ptr<msw::Backend> backend = msw::currentBackend()) {
        backend->screenSize(width, height);
        backend->usableArea(usableWidth, usableHeight);
    }
    // The "full screen" sizes are those of a window's client area filling
    // the usable area, as the platform defines them.
    switch (index) {
    case SM_CXSCREEN:
        return width;
    case SM_CXFULLSCREEN:
        return usableWidth;
    case SM_CYSCREEN:
        return height;
    case SM_CYFULLSCREEN:
        return usableHeight - msw::kCaption;
    case SM_CYCAPTION:
        return msw::kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return msw::kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return msw::kDialogFrame;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return msw::kCaptionButton;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return msw::kEdge;
    default:
        return 0;
    }
}

bool GetCursorPos(POINT* point)
{
    const std::shared_ptr<msw::Backend> backend = msw::currentBackend();
    if (!point || !backend)
        return false;
    backend->cursorPos(*point);
    return true;
}

HGDIOBJ GetStockObject(int32_t object)
{
    // Only their identity matters: fonts and brushes are the view's to draw.
    static GdiObject* const guiFont = reinterpret_cast<GdiObject*>(uintptr_t{0x0F000017});
    static GdiObject* const nullBrush = reinterpret_cast<GdiObject*>(uintptr_t{0x0F000005});
    switch (object) {
    case DEFAULT_GUI_FONT:
        return guiFont;
    case NULL_BRUSH:
        return nullBrush;
    default:
        return nullptr;
    }
}
