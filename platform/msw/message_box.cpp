// Window system: MessageBoxW, which asks the message box the framework has installed.

#include "platform/msw/msw.h"

#include "base/kov/kovmsw.h"

static_assert(MB_OK == KOV_MSW_BOX_OK && MB_YESNO == KOV_MSW_BOX_YESNO && MB_TYPEMASK == KOV_MSW_BOX_BUTTONS);
static_assert(IDOK == KOV_MSW_ANSWER_OK && IDYES == KOV_MSW_ANSWER_YES && IDNO == KOV_MSW_ANSWER_NO);

int32_t MessageBoxW(HWND owner, const char16_t* text, const char16_t* caption, UINT type)
{
    return kovMswAskMessageBox(owner, caption ? caption : u"", text ? text : u"", type);
}
