// Runs test code under a comma-decimal process locale (de_DE.UTF-8), the way the Qt application
// runs after setlocale(LC_ALL, ""), and restores the previous locale afterwards.
#pragma once

#include <clocale>
#include <gtest/gtest.h>
#include <string>

class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_saved = old ? old : "C";
        m_active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaDecimalLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

// Calls f() once in the current locale and once under the comma-decimal one; f checks its own results.
template <class F>
void InBothLocales(F&& f) {
    f();
    CommaDecimalLocale german;
    ASSERT_TRUE(german.Active()) << "the de_DE.UTF-8 locale is not installed";
    f();
}
