// Lighting-bus arc levels: the logarithmic dimming curve of IEC 62386 between levels and percentages, a
// 101-step table, scaling into sub-ranges, raising and lowering by percentages or steps, and a tolerance
// test.
//
// Arc level: 0 off, 1-254 on the curve (1 is 0.1 %, 254 is 100 %), 255 and above none (text "-"),
// negative undetermined (text "?"). Curve: percent(level) = 10^((level - 1) / (253/3) - 1); its inverse
// level(percent) = (253/3) * (log10(percent) + 1) + 1. Rounding is half away from zero. Text pointers
// and exact-value pointers are optional.
#pragma once

#include "platform/winapi/CString.h"

inline constexpr double kArcCurveSteps = 253.0 / 3.0;  // levels per decade of the curve

// The rounded percentage of a level (-1 for a negative level, 255 for 255 and above). text: "?", "-" or
// "10" / "10%" (withSign), "[ 10% ]" with bracketed; exact: to 4 decimals; exact2: to 2 decimals.
int ArcLevelToPercent(int nLevel, CString* pszText, double* pdExact, BOOL bWithSign, BOOL bBracketed, float* pfExact2);
CString ArcLevelToPercentText(int nLevel, BOOL bWithSign);
// The percentage limited to 0-100, and at least 1 for a level above 0.
int ArcLevelToPercentClamped(int nLevel, BOOL bWithSign, CString* pszText);
// The level of a percentage: -1 ("?") below 0 (and for NaN), 255 ("-") above 100, 0 for 0; percentages
// under the curve's start (below about 0.0986) give levels of 0 or below.
int PercentToArcLevel(double dPercent, CString* pszLevelText, double* pdExact, CString* pszPercentText, BOOL bWithSign,
                      float* pfExact2);
int PercentToArcLevelI(int nPercent, CString* pszLevelText, double* pdExact, CString* pszPercentText, BOOL bWithSign);
// The level of a percent text: "-", "mask" and "msk" give 255, "?" -1, the empty text 0.
int PercentTextToArcLevel(CString szText);
int PercentTextFToArcLevel(CString szText);

// The level raised by the level of a percentage (254 for 100 % or more, unchanged for a negative one),
// at most 254.
int AddPercentToLevel(int nLevel, int nPercent);
// The level raised by a step of 0-254, at most 254; another step leaves it unchanged.
int AddStepToLevel(int nLevel, int nStep);

// The 101-step table: step 0 is level 0 (levels up to 57), steps 1-24 four levels each from 58, steps
// 25-49 two levels each from 154, steps 50-99 one level each from 204, step 100 is 254 (and 255).
int LevelToStep(int nLevel, int nMin, int nMax);   // the level limited to min..max first
int StepToLevel(int nStep, int nMin, int nMax);    // 0 for a step outside 0-100; then limited to min..max

// A level 0-254 mapped into min..max (and *pnPercent its share of 254), and back.
int ScaleLevelToRange(int nLevel, int nMin, int nMax, int* pnPercent);
int ScaleLevelFromRange(int nValue, int nMin, int nMax);
// The percentage of a value against the width of min..max (a reversed range counts from its other end);
// -1 for an empty range.
int LevelToPercentInRange(int nValue, int nMin, int nMax);
int PercentToLevelInRange(int nPercent, int nMin, int nMax);

// value * (1 +- percent / 100), rounded, in single precision.
int IncreaseByPercent(int nValue, int nPercent);
int DecreaseByPercent(int nValue, int nPercent);

// The next level one curve percent up or down, moving at least one and at most five levels, within
// min..max; *pnPercent gets the percentage of the result.
int StepLevelByPercent(int nLevel, BOOL bDown, int nMin, int nMax, int* pnPercent);
// Steps the percentage one by one until the level it gives changes; *pnPercent gets that percentage.
int StepPercentUntilLevelChanges(int nLevel, BOOL bUp, int* pnPercent);

// TRUE when the value lies in min..max and within the tolerance (percent) around the reference.
BOOL IsLevelWithinTolerance(int nValue, int nMin, int nMax, int nReference, int nTolerance);
