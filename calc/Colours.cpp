/*
 * Packs colours as 0x00BBGGRR integers through the local Rgb, Red, Green and Blue helpers, which
 * every preset, text conversion and palette lookup uses. Plain "r,g,b" texts go through one
 * three-number scan; the up/down pair is split at ";" and each keyed part is read by
 * ReadUpDownPart. The marker in bit 31 sits outside the channel bytes, which the extractors mask
 * to eight bits.
 */
#include "calc/Colours.h"

#include "core/Rounding.h"
#include "core/TextHelpers.h"
#include "platform/winapi/Crt.h"

#include <array>
#include <cstdint>

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 0xFFFFFF;
// Classic desktop scheme: button highlight white, window text black.
constexpr int kSystemButtonHighlight = kWhite;
constexpr int kSystemWindowText = kBlack;

// Each channel is cut to its low byte, so Rgb(256, 0, 0) is black and a channel of -1 becomes 255.
constexpr int Rgb(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }
constexpr int Red(int c) { return c & 0xFF; }
constexpr int Green(int c) { return (c >> 8) & 0xFF; }
constexpr int Blue(int c) { return (c >> 16) & 0xFF; }

int Preset(int colour, int text, int* textColour) {
    if (textColour) *textColour = text;
    return colour;
}

// White 255 gives 205; a channel of 150 or less gives 100.
int SoftenChannel(int channel) { return channel > 150 ? channel - 50 : 100; }

// The three numbers of an "r,g,b" text; false when fewer than three were read.
bool ScanColourText(const CString& text, int values[3]) {
    return zf::crt::swscanf(text.GetString(), L"%i,%i,%i", &values[0], &values[1], &values[2]) == 3;
}

CString UpDownPart(const wchar_t* key, int colour, int absent) {
    CString part;
    if (absent) part.Format(L"%s:-", key);
    else part.Format(L"%s:%i,%i,%i", key, Red(colour), Green(colour), Blue(colour));
    return part;
}

// One part of an up/down text that begins with its three-character key: absent when it names no
// colour, else the colour from up to three components (those not read keep their earlier values).
void ReadUpDownPart(const CString& part, int components[3], int* colour, int* absent) {
    // Mid(3) drops the first three characters, which are taken to be the key "up:" or "dn:".
    CString value = part.Mid(3);
    value.Trim();
    if (value.IsEmpty() || value == L"-" || value == L"?") {
        *absent = 1;
        return;
    }
    if (ParseIntList(value, 3, components, 3, L",", FALSE) > 0) {
        *colour = Rgb(components[0], components[1], components[2]);
        *absent = 0;
    } else {
        *absent = 1;
    }
}

} // namespace

int GetPresetColourSystem(int* textColour, int* secondOut) {
    if (secondOut) *secondOut = 0;
    const int h = kSystemButtonHighlight;
    return Preset(Rgb(SoftenChannel(Red(h)), SoftenChannel(Green(h)), SoftenChannel(Blue(h))), kSystemWindowText,
                  textColour);
}
int GetPresetColourGreen(int* textColour) { return Preset(Rgb(80, 166, 101), kBlack, textColour); }
int GetPresetColourRed(int* textColour) { return Preset(Rgb(255, 0, 0), kBlack, textColour); }
int GetPresetColourMagenta(int* textColour) { return Preset(Rgb(200, 0, 200), kBlack, textColour); }
int GetPresetColourViolet(int* textColour) { return Preset(Rgb(155, 55, 255), kWhite, textColour); }
int GetPresetColourAmber(int* textColour) { return Preset(Rgb(255, 224, 0), kBlack, textColour); }
int GetPresetColourBeige(int* textColour) { return Preset(Rgb(222, 192, 182), kBlack, textColour); }

CString ColourToText(int colour) {
    CString text;
    text.Format(L"%i,%i,%i", Red(colour), Green(colour), Blue(colour));
    return text;
}

int TextToColour(const CString& text, int* valid) {
    int v[3] = {0, 0, 0};
    const bool ok = ScanColourText(text, v);
    if (valid) *valid = ok ? 1 : 0;
    // The fallback grey is itself a legal colour, so only valid tells a failure apart.
    return ok ? Rgb(v[0], v[1], v[2]) : kFallbackGreyColour;
}

CString SetColourTextComponent(const CString& text, int index, int value) {
    int v[3] = {0, 0, 0};
    if (!ScanColourText(text, v)) return text;
    // An invalid index or value still reformats the text: " 1, 2,3" comes back as "1,2,3".
    if (index >= 0 && index <= 2 && value >= 0 && value <= 255) v[index] = value;
    CString out;
    out.Format(L"%i,%i,%i", v[0], v[1], v[2]);
    return out;
}

CString FormatUpDownColours(int upColour, int downColour, int upAbsent, int downAbsent) {
    CString text;
    // Red up and an absent down give "up:255,0,0;dn:-".
    text.Format(L"%s;%s", UpDownPart(L"up", upColour, upAbsent), UpDownPart(L"dn", downColour, downAbsent));
    return text;
}

int ParseUpDownColours(const CString& text, int* upColour, int* downColour, int* upAbsent, int* downAbsent) {
    int up = GetPresetColourSystem(nullptr);
    int down = GetPresetColourGreen();
    int upNone = 1, downNone = 1;
    const auto write = [&] {
        if (upColour) *upColour = up;
        if (downColour) *downColour = down;
        if (upAbsent) *upAbsent = upNone;
        if (downAbsent) *downAbsent = downNone;
    };
    // Written before parsing, so every early return leaves the defaults in each output given.
    write();

    CString t = text;
    t.Trim();
    t.MakeLower();
    if (t.IsEmpty() || t == L"?" || t == L"-") return 1;
    t.Replace(L"on", L"dn");
    t.Replace(L"off", L"up");

    CString first, second;
    SplitAtSeparator(t, &first, &second, L";");
    // Parts may come in either order; a leading down part is swapped behind the up part.
    if (first.Find(L"up:") < 0 && second.Find(L"up:") >= 0) std::swap(first, second);
    if (first.Find(L"up:") < 0) return 0;
    // Shared by both parts and starting at -1: components not read keep earlier values, so a down
    // part with one number takes green and blue from the up part, and components never read become
    // 255 once Rgb masks them.
    int components[3] = {-1, -1, -1};
    ReadUpDownPart(first, components, &up, &upNone);
    // A missing down key returns 0 after the up part was read into locals only; write() does not
    // run again, so the outputs keep the defaults.
    if (second.Find(L"dn:") < 0) return 0;
    ReadUpDownPart(second, components, &down, &downNone);
    write();
    return 1;
}

int IsColourFlagSet(int colour) { return colour < 0 ? 1 : 0; }

void SetColourFlag(int* colour, int set) {
    if (!colour) return;
    // Bit 31 is cleared before it is optionally set, so both directions work; a set marker makes
    // the int negative, which is what IsColourFlagSet tests.
    uint32_t v = static_cast<uint32_t>(*colour) & 0x7FFFFFFFu;
    if (set) v |= 0x80000000u;
    *colour = static_cast<int>(v);
}

int IsDarkColour(int colour) {
    // Green weighs most: pure green gives about 182 (light), pure blue about 18 (dark).
    const float luma = 0.2126f * static_cast<float>(Red(colour)) + 0.7152f * static_cast<float>(Green(colour)) +
                       0.0722f * static_cast<float>(Blue(colour));
    return RoundToIntF(luma) < 95 ? 1 : 0;
}

int XtermColourToRgb(unsigned index) {
    static constexpr std::array<int, 16> kSystem = {
        Rgb(0, 0, 0),       Rgb(128, 0, 0),   Rgb(0, 128, 0),   Rgb(128, 128, 0),
        Rgb(0, 0, 128),     Rgb(128, 0, 128), Rgb(0, 128, 128), Rgb(192, 192, 192),
        Rgb(128, 128, 128), Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(255, 255, 0),
        Rgb(0, 0, 255),     Rgb(255, 0, 255), Rgb(0, 255, 255), Rgb(255, 255, 255)};
    static constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
    if (index < 16) return kSystem[index];
    if (index < 232) {
        // Indexes 16-231 form a 6×6×6 cube with red varying slowest: 196 gives n 180, levels 5, 0,
        // 0, so (255, 0, 0).
        const unsigned n = index - 16;
        return Rgb(kCubeLevels[n / 36], kCubeLevels[(n / 6) % 6], kCubeLevels[n % 6]);
    }
    if (index < 256) {
        // Indexes 232-255 are greys in steps of 10: 255 gives 8 + 230 = 238.
        const int grey = 8 + 10 * static_cast<int>(index - 232);
        return Rgb(grey, grey, grey);
    }
    return kXtermIndexOutOfRange;
}
