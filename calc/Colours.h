// Colour helpers: preset colours with a readable text colour, "r,g,b" texts, the up/down colour pair
// of a two-state control ("up:r,g,b;dn:r,g,b"), a marker bit, a darkness test and the xterm palette.
//
// A colour is 0x00BBGGRR (red in the lowest byte); bit 31 may carry a marker. Parsers never fail
// loudly: they fall back to documented values and report validity through their result or a flag.
#pragma once

#include "platform/winapi/CString.h"

// The grey (100, 100, 100) that TextToColour gives for an unreadable text.
inline constexpr int kFallbackGreyColour = 6579300;
// What XtermColourToRgb gives for an index outside 0-255: black with the marker bit set, a value no
// palette entry has (and that IsColourFlagSet reports), so a caller can tell it apart.
inline constexpr int kXtermIndexOutOfRange = static_cast<int>(0x80000000u);

// Each preset returns its colour and writes the text colour that reads well on it (when asked).
// The system preset derives from the button-highlight colour, each channel above 150 lowered by 50,
// else 100; without a desktop colour scheme here the classic defaults stand in: white highlight
// (giving 205, 205, 205) and black window text. secondOut, when given, is set to 0.
int GetPresetColourSystem(int* textColour, int* secondOut = nullptr);
int GetPresetColourGreen(int* textColour = nullptr);    // (80, 166, 101), black text
int GetPresetColourRed(int* textColour = nullptr);      // (255, 0, 0), black text
int GetPresetColourMagenta(int* textColour = nullptr);  // (200, 0, 200), black text
int GetPresetColourViolet(int* textColour = nullptr);   // (155, 55, 255), white text
int GetPresetColourAmber(int* textColour = nullptr);    // (255, 224, 0), black text
int GetPresetColourBeige(int* textColour = nullptr);    // (222, 192, 182), black text

// "%i,%i,%i" of red, green and blue.
CString ColourToText(int colour);
// Three "%i" numbers separated by commas (decimal, 0-prefixed octal or 0x hexadecimal), each cut to its
// low byte; valid (may be null) = 1. Anything else: kFallbackGreyColour and valid = 0.
int TextToColour(const CString& text, int* valid = nullptr);
// Replaces component index (0 red, 1 green, 2 blue) by value (0-255); other indexes or values change
// nothing. A text without three numbers comes back unchanged.
CString SetColourTextComponent(const CString& text, int index, int value);

// "up:r,g,b;dn:r,g,b", an absent part written "up:-" or "dn:-".
CString FormatUpDownColours(int upColour, int downColour, int upAbsent, int downAbsent);
// Reads that form ("off"/"on" stand for "up"/"dn", the parts in either order). The outputs first get the
// defaults (system preset up, green down, both absent); they get the parsed values only when the whole
// text was read. 1 for an empty text, "?", "-" or a complete pair; 0 when a part is missing.
int ParseUpDownColours(const CString& text, int* upColour, int* downColour, int* upAbsent, int* downAbsent);

int IsColourFlagSet(int colour);            // 1 when bit 31 is set
void SetColourFlag(int* colour, int set);   // null: nothing happens
// Dark when the Rec. 709 luma (single precision, rounded half away from zero) is below 95.
int IsDarkColour(int colour);
// The standard xterm 256-colour palette; kXtermIndexOutOfRange for an index above 255.
int XtermColourToRgb(unsigned index);
