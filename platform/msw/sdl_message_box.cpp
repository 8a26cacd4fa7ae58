#include "platform/msw/sdl_message_box.h"

#include "base/kov/kovmsw.h"
#include "base/text/convert.h"
#include "platform/msw/backend.h"
#include "platform/msw/message_window.h"
#include "platform/msw/msw.h"
#include "platform/win/sdl_window.h"

#include <SDL.h>

#include <iterator>
#include <memory>
#include <string>

namespace msw {

int32_t showSdlMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style)
{
    const bool yesNo = (style & KOV_MSW_BOX_BUTTONS) == KOV_MSW_BOX_YESNO;
    const std::string title = text::utf16ToUtf8(caption ? caption : u"");
    const std::string message = text::utf16ToUtf8(body ? body : u"");

    const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, KOV_MSW_ANSWER_OK, "OK"},
    };
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, KOV_MSW_ANSWER_YES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, KOV_MSW_ANSWER_NO, "No"},
    };
    const auto ownerWindow = static_cast<HWND>(owner);
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = sdlWindowFromHwnd(ownerWindow);
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = yesNo ? static_cast<int>(std::size(yesNoButtons)) : static_cast<int>(std::size(okButtons));
    data.buttons = yesNo ? yesNoButtons : okButtons;

    const bool wasDisabled = EnableWindow(ownerWindow, false);
    int answer = 0;
    // Before SDL's video starts, SDL's box opens a connection of its own.
    const bool shown = SDL_ShowMessageBox(&data, &answer) == 0;
    EnableWindow(ownerWindow, !wasDisabled);
    if (shown) {
        // A box closed without a button answers as its escape button.
        const bool answered = answer == KOV_MSW_ANSWER_OK || answer == KOV_MSW_ANSWER_YES || answer == KOV_MSW_ANSWER_NO;
        return answered ? answer : (yesNo ? KOV_MSW_ANSWER_NO : KOV_MSW_ANSWER_OK);
    }
    // SDL draws its box with the X server's core fonts; without them the
    // window system's own box shows it, where somebody can answer it.
    const std::shared_ptr<Backend> backend = currentBackend();
    if (backend && backend->interactive())
        return runMessageWindow(ownerWindow, caption, body, style);
    return kovMswTextMessageBox(owner, caption, body, style);
}

} // namespace msw
