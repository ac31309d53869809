#include "net/HtmlValues.h"

#include "support/UnitPages.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlValues, InputValueCases) {
    struct Case {
        const wchar_t* page;
        const wchar_t* name;
        int bNoValueIsEmpty;
        int result;
        const wchar_t* value;   // expected when found; the output stays untouched otherwise
    };
    const Case cases[] = {
        {L"<input name=\"a\" value=\"1\">", L"a", 0, 1, L"1"},
        {L"<form name=\"a\" value=\"1\"></form>", L"a", 1, 0, nullptr},                     // no "<input" at all
        {L"<input type=\"text\" name=a value=\"1\">", L"a", 1, 0, nullptr},                 // name without quotes
        {L"<input name=\"a\" value=\"\">", L"a", 0, 1, L""},                                // empty value
        {L"<input name=\"a\" value=\" x y \">", L"a", 0, 1, L" x y "},                      // not trimmed
        {L"<input name=\"a\" value=\"&amp;\">", L"a", 0, 1, L"&amp;"},                      // not decoded
        {L"<input name=\"a\"><input name=\"b\" value=\"2\">", L"a", 0, 1, L"2"},           // the next value attribute
        {L"<input name=\"b\" value=\"2\"><input name=\"a\">", L"a", 1, 1, L""},            // none after it: empty
        {L"<input name=\"b\" value=\"2\"><input name=\"a\">", L"a", 0, 0, nullptr},        // ... or not found
        {L"<input name=\"a\" value=\"open", L"a", 1, 0, nullptr},                           // unclosed value
        {L"<p>\"a\"</p><input name=\"b\" value=\"2\">", L"a", 0, 0, nullptr},              // name before the first input
        {L"<input name=\"b\" value=\"2\"> \"a\" value=\"3\"", L"a", 0, 1, L"3"},            // anywhere after it counts
        {L"<INPUT name=\"a\" value=\"1\">", L"a", 0, 0, nullptr},                           // tags are case-sensitive
        {L"<input name=\"a\" VALUE=\"1\">", L"a", 1, 1, L""},
        {L"", L"a", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        CString value = L"untouched";
        EXPECT_EQ(GetHtmlInputValue(c.page, c.name, &value, c.bNoValueIsEmpty), c.result) << CStringA(c.page).GetString();
        EXPECT_EQ(value, c.value ? c.value : L"untouched") << CStringA(c.page).GetString();
        EXPECT_EQ(GetHtmlInputValue(c.page, c.name, nullptr, c.bNoValueIsEmpty), c.result);
    }
}

TEST(HtmlValues, CheckBoxWithoutValueTakesTheNextValueAttribute) {
    zf::test::AIndexPage page;
    page.check1HasValue = false;   // <input type="checkbox" name="v09ListenCheck1"> Port 1, then port 0's value
    CString value;
    ASSERT_EQ(GetHtmlInputValue(CString(page.Html().c_str()), L"v09ListenCheck1", &value, 1), 1);
    EXPECT_EQ(value, L"23");
}

TEST(HtmlValues, TitleCases) {
    struct Case {
        const wchar_t* page;
        int result;
        const wchar_t* title;
    };
    const Case cases[] = {
        {L"<html><title>Zevlin DALI</title></html>", 1, L"Zevlin DALI"},
        {L"<title>  \t Quorvel serial\r\n </title>", 1, L"Quorvel serial"},  // trimmed
        {L"<title>   </title>", 1, L""},                                       // blank title
        {L"<title></title>", 1, L""},
        {L"<TITLE>Zevlin</TITLE>", 0, nullptr},                                 // upper-case tags
        {L"<title>Zevlin", 0, nullptr},
        {L"</title><title>x", 0, nullptr},                                      // the end only before the start
        {L"no title", 0, nullptr},
    };
    for (const Case& c : cases) {
        CString title = L"untouched";
        EXPECT_EQ(GetHtmlTitle(c.page, &title), c.result) << CStringA(c.page).GetString();
        EXPECT_EQ(title, c.title ? c.title : L"untouched") << CStringA(c.page).GetString();
    }
    EXPECT_EQ(GetHtmlTitle(L"<title>x</title>", nullptr), 1);
}

} // namespace
