#pragma once

#include <string>

// The file of the Japanese gothic font (IPA Gothic, from Debian's
// fonts-ipafont-gothic) that the launcher's view and the game's glyph
// layer draw their text with; empty when none is installed.
std::string findJapaneseGothicFontFile();
