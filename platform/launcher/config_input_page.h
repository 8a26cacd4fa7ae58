#pragma once

#include "platform/launcher/config_dialog.h"

// The controller tab's page. Each function does nothing without an input
// record in the desc.

// The keyboard device and the list of attached pads, then the page's
// controls in the tab's display area, hidden.
void _inputCreate(KOVRA_MSW_CONFIG& config, int32_t pageLeft, int32_t pageTop, int32_t pageWidth);
// Shows the keyboard row and the desc's pad rows, each with its device.
void _inputShow(KOVRA_MSW_CONFIG& config);
void _inputHide(KOVRA_MSW_CONFIG& config);
// A "設定" of the page runs the setup sub-dialog. Always false (not
// handled), so the tab control sees the command too.
bool _inputCommand(KOVRA_MSW_CONFIG& config, HWND control);
