/*
 * Tests the dimming curve between arc levels and percentages, the 0–100 step table, range scaling,
 * tolerance checks and stepping by one curve percent. CurvePercent is an independent reference,
 * and every level from 1 to 254 is checked in both directions. By convention level 0 is 0%, 255
 * and above print "-", and negative or unreadable input gives -1 or "?".
 */
#include "core/LevelCurve.h"

#include "discovery/PrintCString.h"

#include <cmath>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// The dimming curve written out independently: 10^((n - 1) / (253/3) - 1) percent.
double CurvePercent(int level) { return std::pow(10.0, (level - 1) / (253.0 / 3.0) - 1.0); }

TEST(LevelCurve, EveryLevelOnTheCurveAndBack) {
    for (int level = 1; level <= 254; ++level) {
        const double expected = CurvePercent(level);
        double exact = 0;
        float exact2 = 0;
        // The exact outputs come rounded, the double to four decimals and the float to two, which
        // is where the tolerances come from.
        const int percent = ArcLevelToPercent(level, nullptr, &exact, FALSE, FALSE, &exact2);
        EXPECT_EQ(percent, static_cast<int>(std::floor(expected + 0.5))) << level;
        EXPECT_NEAR(exact, expected, 0.00005 + 1e-12) << level;
        EXPECT_NEAR(exact2, expected, 0.005 + 1e-4) << level;
        // The inverse of the exact percentage is the level again.
        EXPECT_EQ(PercentToArcLevel(expected, nullptr, nullptr, nullptr, FALSE, nullptr), level) << level;
    }
    // At level 254 the exponent is 253/(253/3) - 1 = 2, so the curve ends at exactly 10^2 = 100.
    EXPECT_DOUBLE_EQ(CurvePercent(254), 100.0);
}

TEST(LevelCurve, LevelsToPercentages) {
    const std::tuple<int, int, const wchar_t*> cases[] = {
        {-5, -1, L"?"}, {0, 0, L"0%"},  {1, 0, L"0%"},    {85, 1, L"1%"},   {86, 1, L"1%"},   {128, 3, L"3%"},
        {170, 10, L"10%"}, {200, 23, L"23%"}, {229, 51, L"51%"}, {254, 100, L"100%"}, {255, 255, L"-"}, {300, 255, L"-"},
    };
    for (const auto& [level, percent, text] : cases) {
        CString out;
        EXPECT_EQ(ArcLevelToPercent(level, &out, nullptr, TRUE, FALSE, nullptr), percent) << level;
        EXPECT_EQ(out, text) << level;
    }
    CString out;
    double exact = 0;
    // The last flag wraps the text in "[ ]". For level 170 the exponent is 169*3/253 - 1, about
    // 1.00395, which gives 10.0914.
    ArcLevelToPercent(170, &out, &exact, TRUE, TRUE, nullptr);
    EXPECT_EQ(out, L"[ 10% ]");
    EXPECT_DOUBLE_EQ(exact, 10.0914);
    ArcLevelToPercent(170, &out, nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(out, L"[ 10 ]");
    ArcLevelToPercent(-1, &out, &exact, FALSE, TRUE, nullptr);
    EXPECT_EQ(out, L"[ ? ]");
    EXPECT_DOUBLE_EQ(exact, -1.0);
    EXPECT_EQ(ArcLevelToPercentText(229, FALSE), L"51");
    EXPECT_EQ(ArcLevelToPercentText(255, TRUE), L"-");

    // The clamped form maps 255 to 100 and negative levels to 0, and it keeps level 1 at 1% rather
    // than 0%.
    const std::tuple<int, int, const wchar_t*> clamped[] = {{1, 1, L"1%"}, {255, 100, L"100%"}, {-1, 0, L"0%"}, {0, 0, L"0%"}, {170, 10, L"10%"}};
    for (const auto& [level, percent, text] : clamped) {
        EXPECT_EQ(ArcLevelToPercentClamped(level, TRUE, &out), percent) << level;
        EXPECT_EQ(out, text) << level;
    }
}

TEST(LevelCurve, PercentagesToLevels) {
    const std::tuple<double, int, const wchar_t*, const wchar_t*> cases[] = {
        {1, 85, L"85", L"1%"},    {3, 126, L"126", L"3%"},   {10, 170, L"170", L"10%"}, {50, 229, L"229", L"50%"},
        {99, 254, L"254", L"99%"}, {100, 254, L"254", L"100%"}, {0, 0, L"0", L"0%"},     {-0.5, -1, L"?", L"?"},
        {100.5, 255, L"-", L"-"}, {0.09, -3, L"-3", L"0%"},  {NAN, -1, L"?", L"?"},
    };
    for (const auto& [percent, level, levelText, percentText] : cases) {
        CString lt, pt;
        EXPECT_EQ(PercentToArcLevel(percent, &lt, nullptr, &pt, TRUE, nullptr), level) << percent;
        EXPECT_EQ(lt, levelText) << percent;
        EXPECT_EQ(pt, percentText) << percent;
    }
    double exact = 0;
    float exact2 = 0;
    PercentToArcLevel(10, nullptr, &exact, nullptr, FALSE, &exact2);
    // For 10 percent, 1 + 84.3333*2 = 169.6667, and the float keeps two decimals.
    EXPECT_DOUBLE_EQ(exact, 169.6667);
    EXPECT_FLOAT_EQ(exact2, 169.67f);
    EXPECT_EQ(PercentToArcLevelI(50, nullptr, nullptr, nullptr, FALSE), 229);

    // "-" and both mask spellings give 255, "?" gives -1, and empty text gives 0.
    const std::pair<const wchar_t*, int> texts[] = {{L"10", 170}, {L"10%", 170}, {L"-", 255}, {L"mask", 255}, {L"MSK", 255}, {L"?", -1}, {L"", 0}};
    for (const auto& [text, level] : texts) EXPECT_EQ(PercentTextToArcLevel(text), level) << zf::cp::EncodeUtf8(text);
    EXPECT_EQ(PercentTextFToArcLevel(L"10.0"), 170);
    EXPECT_EQ(PercentTextFToArcLevel(L"0.1"), 1);
}

TEST(LevelCurve, AddingPercentagesAndSteps) {
    // The result is capped at 254, and a negative percentage leaves the level unchanged.
    EXPECT_EQ(AddPercentToLevel(100, 10), 254);
    EXPECT_EQ(AddPercentToLevel(10, 1), 95);
    EXPECT_EQ(AddPercentToLevel(10, -1), 10);
    EXPECT_EQ(AddPercentToLevel(10, 100), 254);
    // Steps add plainly up to a cap of 254. A step of 255 or a negative step is ignored, and
    // INT_MAX plus 254 still caps rather than overflowing.
    EXPECT_EQ(AddStepToLevel(250, 10), 254);
    EXPECT_EQ(AddStepToLevel(10, 255), 10);
    EXPECT_EQ(AddStepToLevel(10, -1), 10);
    EXPECT_EQ(AddStepToLevel(10, 20), 30);
    EXPECT_EQ(AddStepToLevel(2147483647, 254), 254);
}

TEST(LevelCurve, TheStepTable) {
    // Levels below 58 map to step 0, and 254 and 255 both map to 100.
    const std::pair<int, int> toStep[] = {{0, 0},   {57, 0},   {58, 1},   {61, 1},  {62, 2},   {153, 24}, {154, 25},
                                          {155, 25}, {203, 49}, {204, 50}, {253, 99}, {254, 100}, {255, 100}, {-3, 0}};
    for (const auto& [level, step] : toStep) EXPECT_EQ(LevelToStep(level, 0, 255), step) << level;
    EXPECT_EQ(LevelToStep(10, 100, 254), 11);   // raised to min first
    EXPECT_EQ(LevelToStep(300, 0, 300), 0);     // above 255
    EXPECT_EQ(LevelToStep(254, 0, 200), 48);    // lowered to max

    // Steps outside 0–100 map to the minimum.
    const std::pair<int, int> toLevel[] = {{0, 0},     {1, 58},   {24, 150}, {25, 154}, {49, 202},
                                           {50, 204},  {99, 253}, {100, 254}, {101, 0}, {-1, 0}};
    for (const auto& [step, level] : toLevel) EXPECT_EQ(StepToLevel(step, 0, 254), level) << step;
    EXPECT_EQ(StepToLevel(101, 20, 254), 20);
    EXPECT_EQ(StepToLevel(100, 0, 200), 200);
    // Every step maps back to itself.
    for (int step = 0; step <= 100; ++step) EXPECT_EQ(LevelToStep(StepToLevel(step, 0, 254), 0, 254), step) << step;
}

TEST(LevelCurve, RangesAndTolerance) {
    int percent = -1;
    // 127*100/254 gives 50 in 0–100, and the last argument receives the level's share of 0–254 as
    // a percentage. Levels of -1 and 255 pass through unscaled.
    EXPECT_EQ(ScaleLevelToRange(127, 0, 100, &percent), 50);
    EXPECT_EQ(percent, 50);
    EXPECT_EQ(ScaleLevelToRange(127, 0, 254, &percent), 127);
    EXPECT_EQ(ScaleLevelToRange(254, 100, 200, &percent), 200);
    EXPECT_EQ(percent, 100);
    EXPECT_EQ(ScaleLevelToRange(-1, 0, 100, &percent), -1);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(ScaleLevelToRange(255, 0, 100, &percent), 255);
    // The inverse of the scaling above: 150 in 100–200 is half the range, which gives 127. An
    // input of -2 gives -1 and 255 passes through.
    EXPECT_EQ(ScaleLevelFromRange(50, 0, 100), 127);
    EXPECT_EQ(ScaleLevelFromRange(150, 100, 200), 127);
    EXPECT_EQ(ScaleLevelFromRange(77, 0, 254), 77);
    EXPECT_EQ(ScaleLevelFromRange(50, 60, 60), -10);  // an empty range: no division
    EXPECT_EQ(ScaleLevelFromRange(-2, 0, 100), -1);
    EXPECT_EQ(ScaleLevelFromRange(255, 0, 100), 255);

    // A reversed range counts from max, so 0 in 254–0 is 100%. Results are clamped to 0–100, and
    // an empty range gives -1.
    const std::tuple<int, int, int, int> toPercent[] = {
        {127, 0, 254, 50}, {-1, 0, 254, 0}, {300, 0, 254, 100}, {127, 254, 0, 50}, {0, 254, 0, 100},
        {254, 254, 0, 0},  {50, 0, 100, 50}, {7, 60, 60, -1},    {-1, 60, 60, -1},
    };
    for (const auto& [value, min, max, result] : toPercent) EXPECT_EQ(LevelToPercentInRange(value, min, max), result) << value << " " << min << "-" << max;
    // A reversed range counts down from 254: 254 - 25*254/100 = 190.5, which gives 190. Over-range
    // and negative percentages are clamped.
    const std::tuple<int, int, int, int> toLevel[] = {{50, 0, 254, 127}, {150, 0, 254, 254}, {-5, 0, 254, 0}, {25, 254, 0, 190}, {100, 254, 0, 0}};
    for (const auto& [pct, min, max, result] : toLevel) EXPECT_EQ(PercentToLevelInRange(pct, min, max), result) << pct << " " << min << "-" << max;

    EXPECT_EQ(IncreaseByPercent(100, 10), 110);
    EXPECT_EQ(DecreaseByPercent(100, 10), 90);
    EXPECT_EQ(IncreaseByPercent(5, 10), 6);  // 5.5 rounds away from zero
    // The level must lie within target ±10 (90–110) and also within min..max, so 105 fails when
    // max is 104.
    EXPECT_TRUE(IsLevelWithinTolerance(105, 0, 254, 100, 10));
    EXPECT_FALSE(IsLevelWithinTolerance(111, 0, 254, 100, 10));
    EXPECT_TRUE(IsLevelWithinTolerance(90, 0, 254, 100, 10));
    EXPECT_FALSE(IsLevelWithinTolerance(105, 0, 104, 100, 10));
    EXPECT_FALSE(IsLevelWithinTolerance(95, 96, 254, 100, 10));
}

TEST(LevelCurve, SteppingByOneCurvePercent) {
    // level, down, expected level, expected percent
    const std::tuple<int, BOOL, int, int> cases[] = {
        {100, FALSE, 105, 2}, {100, TRUE, 95, 1}, {240, FALSE, 241, 70}, {240, TRUE, 239, 66},
        {254, FALSE, 254, 100}, {0, FALSE, 5, 0}, {0, TRUE, 0, 0},       {3, TRUE, 0, 0},
    };
    for (const auto& [level, down, result, percent] : cases) {
        int p = -7;
        EXPECT_EQ(StepLevelByPercent(level, down, 0, 254, &p), result) << level << (down ? " down" : " up");
        EXPECT_EQ(p, percent) << level << (down ? " down" : " up");
    }
    EXPECT_EQ(StepLevelByPercent(100, FALSE, 0, 102, nullptr), 102);
    EXPECT_EQ(StepLevelByPercent(100, TRUE, 98, 254, nullptr), 98);
    EXPECT_EQ(StepLevelByPercent(2147483647, FALSE, 0, 254, nullptr), 254);
    EXPECT_EQ(StepLevelByPercent(-2147483647 - 1, TRUE, -2147483647 - 1, 254, nullptr), -2147483647 - 1);

    // Here TRUE raises the level. The step is the smallest level move that changes the rounded
    // curve percent, so from 100 it jumps to 111.
    const std::tuple<int, BOOL, int, int> untilChange[] = {
        {240, TRUE, 241, 70}, {240, FALSE, 239, 67}, {100, TRUE, 111, 2}, {254, TRUE, 254, 100}, {1, FALSE, 0, 0},
    };
    for (const auto& [level, up, result, percent] : untilChange) {
        int p = -7;
        EXPECT_EQ(StepPercentUntilLevelChanges(level, up, &p), result) << level << (up ? " up" : " down");
        EXPECT_EQ(p, percent) << level << (up ? " up" : " down");
    }
}

} // namespace
