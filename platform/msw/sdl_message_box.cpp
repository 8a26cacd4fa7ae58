#include "platform/msw/sdl_message_box.h"

#include "platform/msw/msw_types.h"
#include "platform/win/sdl_window.h"

#include "base/kov/kovmsw.h"
#include "base/kov/kovutf8.h"

#include <SDL.h>

#include <string>

int32_t kovMswSdlMessageBox(void* owner, const char16_t* caption, const char16_t* body, uint32_t style)
{
    const bool yesNo = (style & MB_TYPEMASK) == MB_YESNO;
    const SDL_MessageBoxButtonData okButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, KOV_MSW_ANSWER_OK, "OK"}};
    const SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, KOV_MSW_ANSWER_YES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, KOV_MSW_ANSWER_NO, "No"}};
    const std::string title = kovUtf16ToUtf8(caption ? caption : u"");
    const std::string message = kovUtf16ToUtf8(body ? body : u"");
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, sdlWindowFromHwnd(static_cast<HWND>(owner)), title.c_str(),
        message.c_str(), yesNo ? 2 : 1, yesNo ? yesNoButtons : okButtons, nullptr};
    int answer = yesNo ? KOV_MSW_ANSWER_NO : KOV_MSW_ANSWER_OK;
    SDL_ShowMessageBox(&data, &answer);
    return answer;
}
