#include "platform/msw/view/imgui_view.h"

#include "platform/msw/controls.h"
#include "platform/msw/msw.h"
#include "platform/msw/view/control_widgets.h"
#include "platform/msw/view/frame_picture.h"
#include "platform/msw/view/geometry_renderer.h"
#include "platform/msw/window_table.h"

#include <imgui.h>

#include <algorithm>
#include <vector>

namespace msw::view {

struct ImguiView::Surface {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* font = nullptr;
    uint32_t fontGeneration = 0;
    ImGuiContext* context = nullptr;
    std::deque<SDL_Event> pending;
    uint32_t lastFrame = 0;
    // The record of the picture shown, and of the frame compared with it.
    std::vector<unsigned char> shown;
    std::vector<unsigned char> next;
    // Nothing is shown yet, or what was shown is gone.
    bool lost = true;
    // Frames still to run before an unchanged picture counts as settled.
    int32_t unsettled = 0;
};

namespace {

const ImU32 kBackground = IM_COL32(240, 240, 240, 255);
// ImGui may change a picture some frames after the input that caused it
// (a list opens hidden for a frame while it takes its size): after input or
// a change, this many frames must pass unchanged before a window rests.
constexpr int32_t kSettleFrames = 3;

struct Child {
    HWND window;
    RECT rect;
    RECT insets;
    bool visible;
    bool enabled;
};

std::vector<Child> childrenOf(HWND window)
{
    std::vector<Child> children;
    detail::WindowTable& table = detail::windows();
    std::lock_guard hold(table.mutex);
    const detail::Window* record = table.find(window);
    if (!record)
        return children;
    for (HWND handle : record->children) {
        const detail::Window* child = table.find(handle);
        if (child) {
            children.push_back(Child{handle, child->rect, detail::frameInsets(child->style, child->exStyle),
                (child->style & WS_VISIBLE) != 0, (child->style & WS_DISABLED) == 0});
        }
    }
    return children;
}

void drawChildren(HWND parent, const ImVec2& clientOrigin, bool enabled, std::vector<UserAction>& actions,
    std::vector<OpenList>& lists)
{
    for (const Child& child : childrenOf(parent)) {
        if (!child.visible)
            continue;
        const ImVec2 topLeft(clientOrigin.x + static_cast<float>(child.rect.left),
            clientOrigin.y + static_cast<float>(child.rect.top));
        const ImVec2 size(static_cast<float>(child.rect.right - child.rect.left),
            static_cast<float>(child.rect.bottom - child.rect.top));
        const bool childEnabled = enabled && child.enabled;
        drawControl(child.window, snapshotControl(child.window), topLeft, size, childEnabled, actions, lists);
        drawChildren(child.window,
            ImVec2(topLeft.x + static_cast<float>(child.insets.left), topLeft.y + static_cast<float>(child.insets.top)),
            childEnabled, actions, lists);
    }
}

// Whether a visible combo box of the window has its list open.
bool listOpen(HWND window)
{
    for (const Child& child : childrenOf(window)) {
        if (!child.visible)
            continue;
        if (snapshotControl(child.window).dropped || listOpen(child.window))
            return true;
    }
    return false;
}

void styleDialogs()
{
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameRounding = 0;
    style.WindowBorderSize = 0;
    style.FrameBorderSize = 1;
    style.WindowPadding = ImVec2(0, 0);
    style.FramePadding = ImVec2(4, 2);
    style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(kBackground);
    style.Colors[ImGuiCol_Text] = ImVec4(0, 0, 0, 1);
}

} // namespace

ImguiView::ImguiView() : fonts_(kFontUnit) {}

ImguiView::~ImguiView()
{
    while (!surfaces_.empty())
        detach(surfaces_.begin()->first);
}

bool ImguiView::paints(HWND window)
{
    const auto background = static_cast<HBRUSH>(reinterpret_cast<HGDIOBJ>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND)));
    return background && background != GetStockObject(NULL_BRUSH);
}

void ImguiView::attach(HWND window, SDL_Window* sdlWindow)
{
    auto surface = std::make_unique<Surface>();
    surface->window = sdlWindow;
    surfaces_[window] = std::move(surface);
}

// The renderer and the ImGui context of a window come with its first paint:
// a dialog that is never shown (the launcher of a headless run, which starts
// at once) never fills a window surface nor sets up ImGui.
bool ImguiView::prepare(Surface& surface)
{
    if (surface.renderer)
        return true;
    surface.renderer = SDL_CreateRenderer(surface.window, -1, SDL_RENDERER_SOFTWARE);
    if (!surface.renderer)
        return false;
    ImGuiContext* const previous = ImGui::GetCurrentContext();
    surface.context = ImGui::CreateContext(fonts_.atlas());
    ImGui::SetCurrentContext(surface.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    styleDialogs();
    ImGui::SetCurrentContext(previous);
    return true;
}

void ImguiView::detach(HWND window)
{
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end())
        return;
    Surface& surface = *found->second;
    if (surface.context)
        ImGui::DestroyContext(surface.context);
    if (surface.font)
        SDL_DestroyTexture(surface.font);
    if (surface.renderer)
        SDL_DestroyRenderer(surface.renderer);
    surfaces_.erase(found);
}

void ImguiView::input(HWND window, const SDL_Event& event)
{
    const auto found = surfaces_.find(window);
    if (found != surfaces_.end())
        found->second->pending.push_back(event);
}

SDL_Renderer* ImguiView::renderer(HWND window) const
{
    const auto found = surfaces_.find(window);
    return found == surfaces_.end() ? nullptr : found->second->renderer;
}

bool ImguiView::hasGlyph(char16_t character)
{
    ImFontAtlas* atlas = fonts_.atlas();
    return !atlas->Fonts.empty() && atlas->Fonts[0]->FindGlyphNoFallback(static_cast<ImWchar>(character)) != nullptr;
}

void ImguiView::requireTexts(HWND window)
{
    const ControlSnapshot snapshot = snapshotControl(window);
    fonts_.require(snapshot.text);
    for (const std::u16string& item : snapshot.items)
        fonts_.require(item);
    for (const Child& child : childrenOf(window))
        requireTexts(child.window);
}

void ImguiView::updateFontTexture(Surface& surface)
{
    if (surface.font && surface.fontGeneration == fonts_.generation())
        return;
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    fonts_.atlas()->GetTexDataAsRGBA32(&pixels, &width, &height);
    if (surface.font)
        SDL_DestroyTexture(surface.font);
    surface.lost = true;
    surface.font = SDL_CreateTexture(surface.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (surface.font) {
        SDL_UpdateTexture(surface.font, nullptr, pixels, width * 4);
        SDL_SetTextureBlendMode(surface.font, SDL_BLENDMODE_BLEND);
    }
    surface.fontGeneration = fonts_.generation();
}

void ImguiView::feedInput(Surface& surface)
{
    // ImGui of this version reads the mouse once a frame: a press and its
    // release go to separate frames, or the click would be lost.
    ImGuiIO& io = ImGui::GetIO();
    while (!surface.pending.empty()) {
        const SDL_Event event = surface.pending.front();
        surface.pending.pop_front();
        if (event.type == SDL_MOUSEMOTION) {
            io.MousePos = ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        } else if (event.type == SDL_MOUSEWHEEL) {
            io.MouseWheel += static_cast<float>(event.wheel.y);
        } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
            const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1 : -1;
            if (button < 0)
                continue;
            io.MousePos = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            io.MouseDown[button] = event.type == SDL_MOUSEBUTTONDOWN;
            return;
        }
    }
}

void ImguiView::paint(HWND window)
{
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end())
        return;
    Surface& surface = *found->second;
    if (!prepare(surface)) {
        surface.pending.clear();
        return;
    }
    requireTexts(window);
    fonts_.build();
    updateFontTexture(surface);
    const bool hadInput = !surface.pending.empty();

    ImGuiContext* const previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(surface.context);
    ImGuiIO& io = ImGui::GetIO();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(surface.renderer, &width, &height);
    io.DisplaySize = ImVec2(static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1)));
    const uint32_t now = SDL_GetTicks();
    io.DeltaTime = surface.lastFrame == 0 || now == surface.lastFrame ? 1.0f / 60 : static_cast<float>(now - surface.lastFrame) / 1000;
    surface.lastFrame = now;
    feedInput(surface);

    std::vector<UserAction> actions;
    std::vector<OpenList> lists;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove
        | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse;
    // While a list is open the controls take no mouse input, as they look:
    // a press beside the list only closes it.
    const bool controlsInert = listOpen(window);
    if (ImGui::Begin("client", nullptr, flags)) {
        ImGui::PushStyleVar(ImGuiStyleVar_DisabledAlpha, 1.0f);
        ImGui::BeginDisabled(controlsInert);
        drawChildren(window, ImVec2(0, 0), true, actions, lists);
        ImGui::EndDisabled();
        ImGui::PopStyleVar();
    }
    ImGui::End();
    drawOpenLists(lists, actions);
    ImGui::Render();
    recordPicture(*ImGui::GetDrawData(), surface.next);
    const bool changed = surface.lost || surface.next != surface.shown;
    if (changed)
        show(surface);
    surface.unsettled = changed || hadInput ? kSettleFrames : std::max(surface.unsettled - 1, 0);
    ImGui::SetCurrentContext(previous);

    // A disabled window (the owner of a modal one) looks as it did but does
    // nothing: the back end gives it no input, and nothing it still had
    // pending may act.
    if (!IsWindowEnabled(window))
        actions.clear();
    for (const UserAction& action : actions) {
        switch (action.kind) {
        case UserAction::Kind::Click:
            userClick(action.control);
            break;
        case UserAction::Kind::Choose:
            userChoose(action.control, action.index);
            break;
        case UserAction::Kind::OpenList:
        case UserAction::Kind::CloseList:
            userDrop(action.control, action.kind == UserAction::Kind::OpenList);
            break;
        }
    }
}

// Draws the current context's frame, which `surface.next` records.
void ImguiView::show(Surface& surface)
{
    SDL_SetRenderDrawColor(surface.renderer, 240, 240, 240, 255);
    SDL_RenderClear(surface.renderer);
    renderDrawData(surface.renderer, *ImGui::GetDrawData(), surface.font);
    SDL_RenderPresent(surface.renderer);
    surface.shown.swap(surface.next);
    surface.lost = false;
    ++draws_;
}

void ImguiView::invalidate(HWND window)
{
    const auto found = surfaces_.find(window);
    if (found != surfaces_.end())
        found->second->lost = true;
}

bool ImguiView::wantsFrames(HWND window)
{
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end())
        return false;
    // A window that cannot get a renderer has nothing to draw.
    const Surface& surface = *found->second;
    return surface.renderer && (surface.lost || !surface.pending.empty() || surface.unsettled > 0);
}

} // namespace msw::view
