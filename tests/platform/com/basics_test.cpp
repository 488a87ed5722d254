/*
 * Checks the COM basics on their own, with no component or registry: GUID text parsing and
 * printing, BSTR allocation with its length prefix and its UTF-8 conversion, what becomes of
 * broken UTF-8 or UTF-16, and how Variant converts between types and owns its strings.
 */
#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/variant.h"

#include <gtest/gtest.h>

using namespace com;

TEST(Guid, TextRoundTripAndRejectsMalformedText) {
  // MakeGuid runs at compile time and takes lower-case hex; GuidToString prints upper case, so the
  // text that comes back differs from the input.
  constexpr GUID kClsid = MakeGuid("{9604791e-17E0-461E-8CFF-B69BAA100AEE}");
  EXPECT_EQ(kClsid.Data1, 0x9604791Eu);
  EXPECT_EQ(kClsid.Data2, 0x17E0);
  EXPECT_EQ(kClsid.Data4[0], 0x8C);
  EXPECT_EQ(kClsid.Data4[7], 0xEE);
  EXPECT_EQ(GuidToString(kClsid), "{9604791E-17E0-461E-8CFF-B69BAA100AEE}");

  GUID parsed;
  ASSERT_TRUE(GuidFromString(GuidToString(kClsid), &parsed));
  EXPECT_EQ(parsed, kClsid);

  // The bad forms are: empty, no braces, one digit short, one digit extra, an underscore for a
  // hyphen, a non-hex digit, and a hyphen moved by one place.
  for (const char* bad : {"", "9604791E-17E0-461E-8CFF-B69BAA100AEE", "{9604791E-17E0-461E-8CFF-B69BAA100AE}",
                          "{9604791E-17E0-461E-8CFF-B69BAA100AEEF}", "{9604791E_17E0-461E-8CFF-B69BAA100AEE}",
                          "{9604791G-17E0-461E-8CFF-B69BAA100AEE}", "{9604791E-17E0-461E-8CFFB-69BAA100AEE}"}) {
    EXPECT_FALSE(GuidFromString(bad, &parsed)) << bad;
  }
  CLSID clsid;
  // CLSIDFromString reports bad text as CO_E_CLASSSTRING rather than as a plain false.
  EXPECT_EQ(CLSIDFromString("not a guid", &clsid), CO_E_CLASSSTRING);
}

TEST(Bstr, CarriesLengthPrefixAndConvertsUtf8BothWays) {
  struct Case {
    const char* utf8;
    UINT length;  // UTF-16 units
  };
  const Case cases[] = {
      {"", 0},
      {"Radio", 5},
      {"Motörhead – Ace", 15},
      {"\xF0\x9F\x8E\xB5 note", 7},  // one character outside the basic plane: a surrogate pair
  };
  for (const Case& c : cases) {
    Bstr text(c.utf8);
    ASSERT_NE(text.get(), nullptr);
    EXPECT_EQ(text.length(), c.length) << c.utf8;
    // The byte length is twice the count of UTF-16 units, and a zero unit follows the last one.
    EXPECT_EQ(SysStringByteLen(text.get()), c.length * 2);
    EXPECT_EQ(text.get()[c.length], u'\0');
    EXPECT_EQ(text.utf8(), c.utf8);
  }

  // Embedded zero characters count: the length comes from the prefix.
  const char16_t withZero[] = {u'a', u'\0', u'b'};
  BSTR raw = SysAllocStringLen(withZero, 3);
  EXPECT_EQ(SysStringLen(raw), 3u);
  SysFreeString(raw);

  // A null BSTR counts as empty both for its length and for conversion.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(Utf8FromBstr(nullptr), "");
}

TEST(Bstr, BrokenInputBecomesReplacementCharacters) {
  // Conversion never fails on damaged input: the bad part turns into replacement characters and
  // the characters around it survive.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("a\xFF" "b")), "a\xEF\xBF\xBD" "b");          // stray byte
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("x\xE2\x82")), "x\xEF\xBF\xBD\xEF\xBF\xBD");  // cut short
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xC0\xAF")), "\xEF\xBF\xBD\xEF\xBF\xBD");    // overlong "/"
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD" "b");  // lone surrogate
}

TEST(Variant, ChangeTypeConvertsNumbersAndTextAndRefusesTheRest) {
  struct Case {
    Variant from;
    VARTYPE to;
    HRESULT result;
    LONG number;
  };
  LONG referenced = 42;
  Variant byRef;
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &referenced;
  Variant boolean;
  boolean.vt = VT_BOOL;
  boolean.boolVal = VARIANT_TRUE;

  // Surrounding spaces are allowed but trailing letters are not. A value beyond 32 signed bits
  // fails whether it comes as text or as an unsigned number. VARIANT_TRUE becomes -1, and an empty
  // Variant is refused.
  const Case cases[] = {
      {Variant(LONG{-5}), VT_I4, S_OK, -5},
      {Variant(" 17 "), VT_I4, S_OK, 17},
      {Variant("17x"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Variant("4294967295"), VT_I4, DISP_E_TYPEMISMATCH, 0},  // too big for 32 bits
      {Variant::UnsignedLong(3000000000u), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {byRef, VT_I4, S_OK, 42},
      {boolean, VT_I4, S_OK, -1},
      {Variant(), VT_I4, DISP_E_TYPEMISMATCH, 0},
  };
  for (const Case& c : cases) {
    Variant out;
    EXPECT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.result) << c.from.vt;
    if (c.result == S_OK) {
      EXPECT_EQ(out.lVal, c.number);
    }
  }

  Variant text;
  // Converting to VT_BSTR gives the decimal text of the number.
  ASSERT_EQ(VariantChangeType(&text, &cases[0].from, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Utf8FromBstr(text.bstrVal), "-5");
}

TEST(Variant, CopiesOwnTheirStrings) {
  Variant original("station");
  Variant copy = original;
  // The copy allocates a BSTR of its own, so replacing the original, which frees its string,
  // leaves the copy readable.
  ASSERT_NE(copy.bstrVal, original.bstrVal);
  original = Variant(LONG{1});  // frees the first string
  EXPECT_EQ(Utf8FromBstr(copy.bstrVal), "station");
}
