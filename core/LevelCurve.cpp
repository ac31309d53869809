/*
 * Converts arc levels to and from percentages on the logarithmic curve, then builds on those two
 * conversions: clamped and text forms, the 101-step table, sub-range scaling, and stepping by
 * percent. ArcLevelToPercent and PercentToArcLevel are the only places the curve is evaluated. The
 * text, adding and percent-stepping functions reach the curve only through them, called with null
 * outs, so a change to the curve or its rounding moves all of them together. ScaleLevelToRange's
 * percentage is a linear share of 254 instead. No state is kept between calls.
 */
#include "core/LevelCurve.h"

#include "core/Rounding.h"
#include "core/ValueText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Raised to min first, then lowered to max (so an inverted range yields max).
int LimitTo(int value, int min, int max) {
    if (value < min) value = min;
    if (value > max) value = max;
    return value;
}

} // namespace

int ArcLevelToPercent(int nLevel, CString* pszText, double* pdExact, BOOL bWithSign, BOOL bBracketed, float* pfExact2) {
    double value;
    int result;
    if (nLevel < 0) {
        value = -1.0;
        result = -1;
    } else if (nLevel == 0) {
        value = 0.0;
        result = 0;
    } else if (nLevel >= 255) {
        value = 255.0;
        result = 255;
    } else {
        // Level 1 gives 10^-1 = 0.1 (rounded result 0), level 254 gives 10^(253 / kArcCurveSteps -
        // 1) = 10^2 = 100, and level 170 gives about 10^1.004 = 10.09, rounded to 10.
        value = std::pow(10.0, (nLevel - 1) / kArcCurveSteps - 1.0);
        result = RoundToInt(value);
    }
    if (pszText) {
        // "?" for no level, "-" for none (255), the percentage otherwise.
        const CString text = FormatPercentText(result, nullptr, bWithSign);
        *pszText = bBracketed ? L"[ " + text + L" ]" : text;
    }
    // For the sentinel cases the exact outs carry -1, 0 or 255 as well, not a percentage.
    if (pdExact) *pdExact = RoundTo4Dec(value);
    if (pfExact2) *pfExact2 = static_cast<float>(RoundTo2Dec(value));
    return result;
}

CString ArcLevelToPercentText(int nLevel, BOOL bWithSign) {
    CString text;
    ArcLevelToPercent(nLevel, &text, nullptr, bWithSign, FALSE, nullptr);
    return text;
}

int ArcLevelToPercentClamped(int nLevel, BOOL bWithSign, CString* pszText) {
    int percent = ArcLevelToPercent(nLevel, nullptr, nullptr, bWithSign, FALSE, nullptr);
    if (nLevel > 0 && percent == 0) percent = 1;  // a lamp that is on never shows 0 %
    // A negative level's -1 becomes 0 here, and the 255 of "none" becomes 100.
    percent = std::clamp(percent, 0, 100);
    if (pszText) *pszText = FormatPercentText(percent, nullptr, bWithSign);
    return percent;
}

int PercentToArcLevel(double dPercent, CString* pszLevelText, double* pdExact, CString* pszPercentText, BOOL bWithSign,
                      float* pfExact2) {
    double value;
    int level;
    CString levelText, percentText;
    // NaN fails every comparison, so it needs its own test; otherwise it would reach log10 below.
    if (dPercent < 0.0 || std::isnan(dPercent)) {
        value = -1.0;
        level = -1;
        levelText = percentText = L"?";
    } else if (dPercent > 100.0) {
        value = 255.0;
        level = 255;
        levelText = percentText = L"-";
    } else {
        // 10 % gives 84.33 * (1 + 1) + 1 = 169.67, level 170; 100 % gives 84.33 * 3 + 1 = 254.
        // Values between 0 and about 0.0986 end at a level of 0 or below; for example, 0.05 %
        // gives about -24.
        value = dPercent <= 0.0 ? 0.0 : kArcCurveSteps * (std::log10(dPercent) + 1.0) + 1.0;
        level = RoundToInt(value);
        levelText.Format(L"%i", level);
        // The percent text shows the input rounded, not the percentage of the rounded level.
        percentText = FormatPercentText(RoundToInt(dPercent), nullptr, bWithSign);
    }
    if (pszLevelText) *pszLevelText = levelText;
    if (pszPercentText) *pszPercentText = percentText;
    if (pdExact) *pdExact = RoundTo4Dec(value);
    if (pfExact2) *pfExact2 = static_cast<float>(RoundTo2Dec(value));
    return level;
}

int PercentToArcLevelI(int nPercent, CString* pszLevelText, double* pdExact, CString* pszPercentText, BOOL bWithSign) {
    return PercentToArcLevel(nPercent, pszLevelText, pdExact, pszPercentText, bWithSign, nullptr);
}

int PercentTextToArcLevel(CString szText) {
    return PercentToArcLevelI(ParsePercentText(szText, nullptr), nullptr, nullptr, nullptr, FALSE);
}

int PercentTextFToArcLevel(CString szText) {
    return PercentToArcLevel(ParsePercentTextF(szText, nullptr), nullptr, nullptr, nullptr, FALSE, nullptr);
}

int AddPercentToLevel(int nLevel, int nPercent) {
    if (nPercent < 0) return nLevel;
    if (nPercent >= 100) return 254;
    // The sum is computed in 64 bits so a large level cannot overflow before the cap. Any
    // percentage of 1-99 adds at least 85 levels (1 % is level 85.33 rounded); 0 % adds none.
    const long long raised = static_cast<long long>(nLevel) + PercentToArcLevelI(nPercent, nullptr, nullptr, nullptr, FALSE);
    return static_cast<int>(std::min<long long>(raised, 254));
}

int AddStepToLevel(int nLevel, int nStep) {
    if (nStep < 0 || nStep > 254) return nLevel;
    return static_cast<int>(std::min<long long>(static_cast<long long>(nLevel) + nStep, 254));
}

int LevelToStep(int nLevel, int nMin, int nMax) {
    const int level = LimitTo(nLevel, nMin, nMax);
    // Each band's divisor makes StepToLevel's level map back to its step: 58 gives (58 - 54) / 4 =
    // 1, 153 gives 24, 154 gives 25, 203 gives 49, 204 gives 50 and 253 gives 99. A level above
    // 255 only gets this far when nMax allows it, and it then gives 0.
    if (level <= 57) return 0;
    if (level <= 153) return (level - 54) / 4;
    if (level <= 203) return (level - 104) / 2;
    if (level <= 253) return level - 154;
    if (level <= 255) return 100;
    return 0;
}

int StepToLevel(int nStep, int nMin, int nMax) {
    int level = 0;
    // Each step lands on the first level of its band: step 24 is 150, 25 is 154, 49 is 202, 50 is
    // 204 and 99 is 253.
    if (nStep >= 1 && nStep <= 24) level = 54 + 4 * nStep;
    else if (nStep >= 25 && nStep <= 49) level = 104 + 2 * nStep;
    else if (nStep >= 50 && nStep <= 99) level = 154 + nStep;
    else if (nStep == 100) level = 254;
    // A step of 0 or outside 1-100 leaves level 0, which the limit raises to nMin when nMin is
    // above 0.
    return LimitTo(level, nMin, nMax);
}

int ScaleLevelToRange(int nLevel, int nMin, int nMax, int* pnPercent) {
    if (pnPercent) *pnPercent = 0;
    if (nLevel < 0) return -1;
    if (nLevel > 254) return 255;
    // Linear share, not the curve: level 127 gives 50.
    if (pnPercent) *pnPercent = RoundToInt(100.0 * nLevel / 254.0);
    if (nMin == 0 && nMax == 254) return nLevel;
    // Level 127 in 10..110 gives 127 * 100 / 254 + 10 = 60. The width is taken in double, so an
    // extreme range cannot overflow int.
    return RoundToInt(nLevel * (static_cast<double>(nMax) - nMin) / 254.0 + nMin);
}

int ScaleLevelFromRange(int nValue, int nMin, int nMax) {
    if (nValue < 0) return -1;
    if (nValue > 254) return 255;
    if (nMin == 0 && nMax == 254) return nValue;
    double e = static_cast<double>(nValue) - nMin;
    const double d = (static_cast<double>(nMax) - nMin) / 254.0;
    // For an empty range (nMin == nMax) the division is skipped and the value minus nMin is
    // returned. 60 in 10..110 gives 50 / (100 / 254) = 127, the inverse of ScaleLevelToRange. A
    // value below nMin gives a negative result.
    if (d != 0.0) e /= d;
    return RoundToInt(e);
}

int LevelToPercentInRange(int nValue, int nMin, int nMax) {
    // A negative value counts as nMin, and the clamp accepts the range in either order.
    if (nValue < 0) nValue = nMin;
    nValue = std::clamp(nValue, std::min(nMin, nMax), std::max(nMin, nMax));
    // An empty range (min == max) gets -1 from PercentOfRange instead of a division by zero.
    if (nMax < nMin) return 100 - PercentOfRange(nValue, nMax, nMin, nullptr, nullptr);
    return PercentOfRange(nValue, nMin, nMax, nullptr, nullptr);
}

int PercentToLevelInRange(int nPercent, int nMin, int nMax) {
    nPercent = std::clamp(nPercent, 0, 100);
    if (nMax < nMin) return nMin - ValueAtPercent(nPercent, nMax, nMin);
    return ValueAtPercent(nPercent, nMin, nMax);
}

int IncreaseByPercent(int nValue, int nPercent) {
    // The arithmetic is single precision: 200 and 10 give 200 * 1.1 = 220, and a negative
    // percentage moves the other way.
    return RoundToIntF(static_cast<float>(nValue) * (1.0f + static_cast<float>(nPercent) / 100.0f));
}

int DecreaseByPercent(int nValue, int nPercent) {
    return RoundToIntF(static_cast<float>(nValue) * (1.0f - static_cast<float>(nPercent) / 100.0f));
}

int StepLevelByPercent(int nLevel, BOOL bDown, int nMin, int nMax, int* pnPercent) {
    constexpr long long kMaxMove = 5;
    const int p = ArcLevelToPercent(nLevel, nullptr, nullptr, FALSE, FALSE, nullptr);
    const long long level = nLevel;  // moved by five without overflow, whatever the level
    long long result;
    if (bDown) {
        if (level <= nMin) {
            result = nMin;
        } else {
            // Level 200 (23 %) down: 22 % is level 199, less than five away, so 199 is the result.
            // Level 30 (0 %) down: -1 % gives -1, more than five below, so the move stops at 25
            // (or nMin).
            const int c = PercentToArcLevelI(p - 1, nullptr, nullptr, nullptr, FALSE);
            // When the neighbouring percentage maps back onto the same level, a single level is
            // moved instead.
            if (c == level) result = c > nMin ? c - 1 : nMin;
            else if (c > level - kMaxMove) result = c;
            else result = std::max<long long>(level - kMaxMove, nMin);
        }
    } else {
        if (level >= nMax) {
            result = nMax;
        } else {
            // Level 200 up: 24 % is level 202. Level 60 (1 %) up: 2 % is level 111, so the move
            // stops at 65.
            const int c = PercentToArcLevelI(p + 1, nullptr, nullptr, nullptr, FALSE);
            if (c == level) result = c < nMax ? c + 1 : nMax;
            else if (c < level + kMaxMove) result = c;
            else result = std::min<long long>(level + kMaxMove, nMax);
        }
    }
    // Clamping to int first keeps the cast defined; LimitTo then keeps the result in nMin..nMax,
    // yielding nMax for an inverted range.
    const int limited = LimitTo(static_cast<int>(std::clamp<long long>(result, INT_MIN, INT_MAX)), nMin, nMax);
    if (pnPercent) *pnPercent = ArcLevelToPercent(limited, nullptr, nullptr, FALSE, FALSE, nullptr);
    return limited;
}

int StepPercentUntilLevelChanges(int nLevel, BOOL bUp, int* pnPercent) {
    int n = ArcLevelToPercent(nLevel, nullptr, nullptr, FALSE, FALSE, nullptr);
    int previous = nLevel;
    // previous is only reassigned when it equals b, so the loop stops at the first percentage
    // whose level differs from nLevel, or at 0 or 100. Level 200 up reaches 24 % and level 202 at
    // once. Level 255 (percent 255) up ends on 256, which is clamped to 100, level 254.
    for (;;) {
        n += bUp ? 1 : -1;
        const int b = PercentToArcLevelI(n, nullptr, nullptr, nullptr, FALSE);
        if (n <= 0 || n >= 100 || b != previous) break;
        previous = b;
    }
    n = std::clamp(n, 0, 100);
    if (pnPercent) *pnPercent = n;
    return PercentToArcLevelI(n, nullptr, nullptr, nullptr, FALSE);
}

BOOL IsLevelWithinTolerance(int nValue, int nMin, int nMax, int nReference, int nTolerance) {
    if (nValue < nMin || nValue > nMax) return FALSE;
    const int lo = DecreaseByPercent(nReference, nTolerance);
    const int hi = IncreaseByPercent(nReference, nTolerance);
    // Reference 100 with tolerance 10 accepts 90-110, narrowed to min..max.
    return std::max(lo, nMin) <= nValue && nValue <= std::min(hi, nMax) ? TRUE : FALSE;
}
