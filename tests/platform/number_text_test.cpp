// Numbers typed into dialog edits: the whole text or nothing, '.' under any locale, and a refused
// text never touches the value.
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "tests/support/requires.h"

namespace {

TEST(NumberText, WholeNumbers) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {L"0", true, 0},          {L"256", true, 256},      {L"-7", true, -7},        {L"+12", true, 12},
      {L"007", true, 7},        {L"2147483647", true, 2147483647},                  {L"-2147483648", true, INT32_MIN},
      {L"2147483648", false, 0}, {L"", false, 0},         {L"+", false, 0},         {L"-", false, 0},
      {L"+-1", false, 0},       {L"--1", false, 0},       {L"1-", false, 0},        {L" 5", false, 0},
      {L"5 ", false, 0},        {L"1.0", false, 0},       {L"1e3", false, 0},       {L"0x10", false, 0},
      {L"12a", false, 0},       {L"\uFF15", false, 0},    {L"\U0001D7D3", false, 0},
  };
  for (const Case& c : cases) {
    int v = -99;
    EXPECT_EQ(shim::TextToInt(std::wstring(c.text), &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
    int q = -99;
    EXPECT_EQ(shim::TextToInt(QString::fromWCharArray(c.text), &q), c.ok) << c.text;
    EXPECT_EQ(q, v) << c.text;
  }
}

TEST(NumberText, DecimalsWithADotUnderAnyLocale) {
  // A German locale would read and write "0,5"; the dialogs' numbers must not follow it.
  const std::string old = std::setlocale(LC_ALL, nullptr);
  // Without the locale (reported as missing) the texts are still checked under the C locale.
  const bool german = velmio::testing_deps::HaveGermanLocale();
  if (german) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  struct Case {
    const wchar_t* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {L"0.5", true, 0.5},   {L"-1.25", true, -1.25}, {L"+3", true, 3.0},     {L".5", true, 0.5},
      {L"5.", true, 5.0},    {L"1e2", true, 100.0},   {L"1E-1", true, 0.1},   {L"0,5", false, 0},
      {L"nan", false, 0},    {L"inf", false, 0},      {L"-inf", false, 0},    {L"infinity", false, 0},
      {L"0x1p3", false, 0},  {L"1e999", false, 0},    {L"", false, 0},        {L".", false, 0},
      {L"1.2.3", false, 0},  {L" 1.5", false, 0},     {L"1.5 ", false, 0},    {L"e5", false, 0},
  };
  for (const Case& c : cases) {
    double v = -99;
    EXPECT_EQ(shim::TextToDouble(std::wstring(c.text), &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;
  }
  std::setlocale(LC_ALL, old.c_str());
}

}  // namespace
