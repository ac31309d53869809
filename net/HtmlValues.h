// Values scraped from the units' web pages: the value of an input element found by its name, and the page
// title. The page is plain text to these scanners: searches are case-sensitive substring searches, with no
// HTML parsing, no entity decoding and no case folding of tags.
#pragma once

#include "platform/winapi/CString.h"

// The value of the input named szName: after the page's first "<input", the first "\"szName\"", then the
// first value="..." after it (which may belong to a later element), taken unchanged. 1 with *pszVal set;
// 0 when there is no "<input", no quoted name, or an unclosed value. A name without any value attribute
// after it gives "" and 1 when bNoValueIsEmpty is set, else 0. pszVal may be null.
int GetHtmlInputValue(const CString& szPage, const CString& szName, CString* pszVal, int bNoValueIsEmpty);

// The text between "<title>" and the next "</title>" (tags in lower case only), trimmed of white space at
// both ends. 1 with *pszTitle set, else 0. pszTitle may be null.
int GetHtmlTitle(const CString& szPage, CString* pszTitle);
