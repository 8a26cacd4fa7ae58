#pragma once

#include "platform/launcher/config_dialog.h"

#include <string>

// The controller tab's texts: labels of pad codes and keys, and the
// information text's controller part.

// Labels of pad codes: the list style of the information text and the
// setup sub-dialog, the capture style of the assignment sub-dialog.
enum class KovMswPadLabel { List, Capture };
std::u16string _inputPadCodeLabel(KOVRA_PAD_CODE code, KovMswPadLabel style);
// The keyboard's name of a key, "unknown" when it has none or there is no
// keyboard.
std::u16string _inputKeyName(IDirectInputDevice8W* keyboard, uint32_t code);
// The information text's controller part; nothing without an input record
// in the desc.
std::u16string _inputMakeInfo(const KOVRA_MSW_CONFIG& config);
