/*
 * Tests the colour helpers: preset colours with their text colours, "r,g,b" texts, up/down colour
 * pairs, the marker bit, darkness and the 256-entry xterm palette. Colours are packed the way Rgb
 * builds them, and most cases run from tables through one loop of EXPECTs.
 */
#include "calc/Colours.h"

#include "discovery/PrintCString.h"

#include <gtest/gtest.h>

namespace {

// Packs red into the low byte, green into bits 8 to 15 and blue into bits 16 to 23: Rgb(80, 166,
// 101) = 80 + 166·256 + 101·65536 = 6661712.
constexpr int Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

TEST(Colours, PresetsAndTheirTextColours) {
    struct Case { int (*preset)(int*); int colour; int text; };
    // Only violet gets white text (0xFFFFFF); a null text pointer still returns the same colour.
    const Case cases[] = {
        {GetPresetColourGreen, 6661712, 0},     {GetPresetColourRed, 255, 0},
        {GetPresetColourMagenta, 13107400, 0},  {GetPresetColourViolet, 16725915, 0xFFFFFF},
        {GetPresetColourAmber, 57599, 0},       {GetPresetColourBeige, 11976926, 0},
    };
    for (const Case& c : cases) {
        int text = -1;
        EXPECT_EQ(c.preset(&text), c.colour);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(c.preset(nullptr), c.colour);
    }
    int text = -1, second = -1;
    // The system preset also reports a second colour through its extra pointer.
    EXPECT_EQ(GetPresetColourSystem(&text, &second), Rgb(205, 205, 205));
    EXPECT_EQ(text, 0);
    EXPECT_EQ(second, 0);
}

TEST(Colours, ComponentTextsAndTheirFallbacks) {
    EXPECT_EQ(ColourToText(6661712), L"80,166,101");
    struct Case { const wchar_t* text; int colour; int valid; };
    // Components accept hex (0x10) and octal (010) forms, and 300 comes back as 44, which is 300 −
    // 256. A text that is not three numbers gives 6579300 with valid 0.
    const Case cases[] = {
        {L"80,166,101", 6661712, 1}, {L"300,0,0", 44, 1}, {L"0x10,010,2", Rgb(16, 8, 2), 1},
        {L"80,166", 6579300, 0},     {L"", 6579300, 0},   {L"a,b,c", 6579300, 0},
    };
    for (const Case& c : cases) {
        int valid = -1;
        EXPECT_EQ(TextToColour(c.text, &valid), c.colour) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }
    EXPECT_EQ(TextToColour(L"1,2,3"), Rgb(1, 2, 3));  // the flag is optional

    struct Replace { const wchar_t* text; int index; int value; const wchar_t* result; };
    // Replacing a component needs an index from 0 to 2 and a value from 0 to 255; anything else,
    // or a text without three components, comes back unchanged.
    const Replace replaces[] = {
        {L"1,2,3", 2, 9, L"1,2,9"}, {L"1,2,3", 0, 255, L"255,2,3"}, {L"1,2,3", 3, 9, L"1,2,3"},
        {L"1,2,3", 1, 256, L"1,2,3"}, {L"1,2,3", -1, 9, L"1,2,3"}, {L"1,2", 0, 9, L"1,2"}, {L"junk", 0, 9, L"junk"},
    };
    for (const Replace& r : replaces) EXPECT_EQ(SetColourTextComponent(r.text, r.index, r.value), r.result) << r.text;
}

TEST(Colours, UpDownPairsAreWrittenAndRead) {
    // A set absent flag writes "-" for that side.
    EXPECT_EQ(FormatUpDownColours(255, 6661712, 0, 0), L"up:255,0,0;dn:80,166,101");
    EXPECT_EQ(FormatUpDownColours(255, 6661712, 1, 0), L"up:-;dn:80,166,101");
    EXPECT_EQ(FormatUpDownColours(255, 6661712, 0, 1), L"up:255,0,0;dn:-");

    const int defUp = GetPresetColourSystem(nullptr), defDown = GetPresetColourGreen();
    struct Case { const wchar_t* text; int result, up, down, upAbsent, downAbsent; };
    // OFF and ON read as up and down, the order is free, and tags ignore case and surrounding
    // spaces. A missing component reads as 255, so "up:10" gives 10,255,255, and "?" or "-" marks
    // a side absent with its default. Only one side present fails with the defaults, while an
    // empty, "-" or "?" text is valid with both sides absent.
    const Case cases[] = {
        {L"OFF:255,0,0;ON:80,166,101", 1, 255, 6661712, 0, 0},
        {L"dn:1,2,3;up:4,5,6", 1, Rgb(4, 5, 6), Rgb(1, 2, 3), 0, 0},
        {L"up:10;dn:-", 1, Rgb(10, 255, 255), defDown, 0, 1},
        // The components not read keep the up colour's.
        {L"up:1,2,3;dn:9", 1, Rgb(1, 2, 3), Rgb(9, 2, 3), 0, 0},
        {L" UP:?;DN:- ", 1, defUp, defDown, 1, 1},
        {L"up:1,2,3", 0, defUp, defDown, 1, 1},
        {L"dn:1,2,3", 0, defUp, defDown, 1, 1},
        {L"", 1, defUp, defDown, 1, 1},
        {L" - ", 1, defUp, defDown, 1, 1},
        {L"?", 1, defUp, defDown, 1, 1},
    };
    for (const Case& c : cases) {
        int up = -7, down = -7, upAbsent = -7, downAbsent = -7;
        EXPECT_EQ(ParseUpDownColours(c.text, &up, &down, &upAbsent, &downAbsent), c.result) << c.text;
        EXPECT_EQ(up, c.up) << c.text;
        EXPECT_EQ(down, c.down) << c.text;
        EXPECT_EQ(upAbsent, c.upAbsent) << c.text;
        EXPECT_EQ(downAbsent, c.downAbsent) << c.text;
    }
    EXPECT_EQ(ParseUpDownColours(L"up:1,2,3;dn:4,5,6", nullptr, nullptr, nullptr, nullptr), 1);
    // What is written reads back.
    int up = 0, down = 0, upAbsent = 0, downAbsent = 0;
    EXPECT_EQ(ParseUpDownColours(FormatUpDownColours(Rgb(7, 8, 9), 0, 0, 1), &up, &down, &upAbsent, &downAbsent), 1);
    EXPECT_EQ(up, Rgb(7, 8, 9));
    EXPECT_EQ(upAbsent, 0);
    EXPECT_EQ(downAbsent, 1);
}

TEST(Colours, MarkerBitAndDarkness) {
    int colour = Rgb(0, 0, 255);
    // The marker bit lies outside the low 24 colour bits, so setting and clearing it leaves the
    // RGB part alone; a null pointer is accepted.
    SetColourFlag(&colour, 1);
    EXPECT_EQ(IsColourFlagSet(colour), 1);
    EXPECT_EQ(colour & 0xFFFFFF, Rgb(0, 0, 255));
    SetColourFlag(&colour, 0);
    EXPECT_EQ(IsColourFlagSet(colour), 0);
    EXPECT_EQ(colour, Rgb(0, 0, 255));
    SetColourFlag(nullptr, 1);

    struct Case { int colour; int dark; };
    // Pure green turns from dark to light between 128 and 134, while full red counts as dark.
    const Case cases[] = {{0, 1}, {0xFFFFFF, 0}, {Rgb(0, 128, 0), 1}, {Rgb(0, 134, 0), 0}, {Rgb(255, 0, 0), 1},
                          {Rgb(80, 166, 101), 0}};
    for (const Case& c : cases) EXPECT_EQ(IsDarkColour(c.colour), c.dark) << c.colour;
}

TEST(Colours, XtermPaletteHasAllEntries) {
    // Entries 0 to 15 are the sixteen system colours.
    const int system[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (unsigned i = 0; i < 16; ++i) EXPECT_EQ(XtermColourToRgb(i), Rgb(system[i][0], system[i][1], system[i][2])) << i;
    const int levels[6] = {0, 95, 135, 175, 215, 255};
    // Entries 16 to 231 form a 6×6×6 cube at index 16 + 36r + 6g + b, each axis taking one of six
    // levels.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                EXPECT_EQ(XtermColourToRgb(static_cast<unsigned>(16 + 36 * r + 6 * g + b)),
                          Rgb(levels[r], levels[g], levels[b]));
    // Entries 232 to 255 are the greys 8 + 10k.
    for (unsigned k = 0; k < 24; ++k) {
        const int grey = 8 + 10 * static_cast<int>(k);
        EXPECT_EQ(XtermColourToRgb(232 + k), Rgb(grey, grey, grey)) << k;
    }
    // 196 = 16 + 36·5 is full red, 231 = 16 + 215 is white, and 255 = 232 + 23 gives grey 8 + 230
    // = 238.
    EXPECT_EQ(XtermColourToRgb(196), Rgb(255, 0, 0));
    EXPECT_EQ(XtermColourToRgb(231), Rgb(255, 255, 255));
    EXPECT_EQ(XtermColourToRgb(255), Rgb(238, 238, 238));
    // Outside the palette: one fixed value that no entry has.
    for (const unsigned index : {256u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(XtermColourToRgb(index), kXtermIndexOutOfRange);
        // It carries the marker bit, which lets IsColourFlagSet tell it from any palette colour.
        EXPECT_EQ(IsColourFlagSet(XtermColourToRgb(index)), 1);
    }
}

} // namespace
