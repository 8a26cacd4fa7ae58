#pragma once

#include "platform/launcher/kovmsw_config.h"
#include "platform/msw/msw_types.h"

#include <array>
#include <cstdint>
#include <string>

// The launcher dialog's own parts, shared by its source files.

// The font unit a: every size of the launcher's dialogs derives from it.
extern int32_t _kovMswConfigFontHeight;

// h(n) = (n x a) / 8.
inline int32_t _kovMswConfigH(int32_t n)
{
    return n * _kovMswConfigFontHeight / 8;
}

inline constexpr char16_t KOV_MSW_CONFIG_CLASS[] = u"KOVRA_MSW_CONFIG_CLASS";
// Every control of the launcher has this id; they are told apart by handle.
inline constexpr int32_t KOV_MSW_CONFIG_CONTROL_ID = 1000;

// Binds a window of the launcher class to its handler; the creation
// parameter of every such window.
struct KOVRA_MSW_CONFIG_PROC {
    LRESULT (*handler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* user);
    void* user;
};

// The video page's controls, top to bottom.
struct KOVRA_MSW_CONFIG_VIDEO_PAGE {
    HWND adapterLabel;
    HWND adapterList;
    HWND modeLabel;
    HWND modeList;
    HWND compress;
    HWND noFlip;
    HWND compatible;

    std::array<HWND, 7> all() const
    {
        return {adapterLabel, adapterList, modeLabel, modeList, compress, noFlip, compatible};
    }
};

// One running dialog, on the stack of kovMswConfigRun.
struct KOVRA_MSW_CONFIG {
    KOVRA_RESULT result;
    HINSTANCE instance;
    const KOVRA_MSW_CONFIG_DESC* desc;
    bool show;
    HWND window;
    HWND tab;
    WNDPROC tabPrevious;
    HWND start;
    HWND cancel;
    int32_t infoTab;
    HWND infoEdit;
    int32_t videoTab; // -1 without a video page
    KOVRA_MSW_CONFIG_VIDEO_PAGE video;
    int32_t inputTab; // -1 without a controller page
};

LRESULT _kovMswConfigWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT _kovMswConfigFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, void* user);
LRESULT _kovMswConfigTabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The information text: the header, the desc's log header, then the
// platform, video and controller parts. Not cut: four pads' assignments
// are long.
std::u16string _kovMswConfigMakeInfo(const KOVRA_MSW_CONFIG& config, const char16_t* header);

// A child control of the launcher (id KOV_MSW_CONFIG_CONTROL_ID, GUI font).
HWND _kovMswConfigCreateControl(DWORD exStyle, const char16_t* className, const char16_t* text, DWORD style,
    int32_t x, int32_t y, int32_t width, int32_t height, HWND parent, HINSTANCE instance);
void _kovMswConfigSetFont(HWND control);
// CB_ADDSTRING, then the item's data; the item's index.
LRESULT _kovMswComboAdd(HWND combo, const char16_t* text, LPARAM data);
// The data of the selected item (CB_ERR without a selection).
LPARAM _kovMswComboGetData(HWND combo);
// Selects the first item with the data; the selection stays when none has it.
void _kovMswComboSelectData(HWND combo, LPARAM data);
// 32 for colour kind 0, 16 for kind 1, 0 otherwise.
int32_t _videoColorBits(int32_t colorKind);
