/*
 * Tests helpers over TinyXML that find child elements, read and write attributes in several text
 * encodings, and load a file into a document. The child tests share a fixture that parses one
 * small document before each test and keeps a pointer to its root. The attribute tests write
 * through one encoding and read through another to show that the element stores UTF-8. The load
 * test writes small files and checks both the returned result and what is left in the document.
 */
#include "kelm/base/xml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Children of several names, a text node that spells a child name, and a comment between them.
const char* kDoc =
    "<root>"
    "<item id=\"1\" kind=\"a\"/>"
    "<other id=\"2\"/>"
    "item"
    "<item id=\"3\"/>"
    "<!-- item -->"
    "<item id=\"4\" kind=\"A\"/>"
    "<item kind=\"a\" id=\"5\"><item id=\"nested\"/></item>"
    "<tail/>"
    "</root>";

class XmlTest : public testing::Test {
 protected:
  void SetUp() override {
    doc_.Parse(kDoc);
    ASSERT_FALSE(doc_.Error()) << doc_.ErrorDesc();
    // The element belongs to doc_, so this pointer holds until doc_ is parsed again or destroyed.
    root_ = doc_.RootElement();
  }
  // Turns a missing element into the word "null", so the tables can expect "no such child" as
  // plain text.
  static std::string Id(const TiXmlElement* e) { return e ? kelm::Attribute(e, "id") : "null"; }

  TiXmlDocument doc_;
  TiXmlElement* root_ = nullptr;
};

TEST_F(XmlTest, PicksChildrenByNameAndIndex) {
  // Ids 1, 3, 4 and 5 count; the item inside id 5 is a grandchild and does not.
  EXPECT_EQ(kelm::TiChildNum(root_, "item"), 4);  // the text node and comment do not count
  EXPECT_EQ(kelm::TiChildNum(root_, "other"), 1);
  EXPECT_EQ(kelm::TiChildNum(root_, "none"), 0);
  EXPECT_EQ(kelm::TiChildNum(nullptr, "item"), 0);

  // The index runs over children of the asked name alone: index 1 is id 3, since the "other"
  // element before it is passed over. An index past the end or below zero gives null.
  struct Case {
    int index;
    const char* id;
  } cases[] = {{0, "1"}, {1, "3"}, {2, "4"}, {3, "5"}, {4, "null"}, {-1, "null"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Id(kelm::TiChildElement(root_, "item", c.index)), c.id) << "index " << c.index;
  }
  EXPECT_EQ(kelm::TiChildElement(nullptr, "item", 0), nullptr);

  EXPECT_EQ(Id(kelm::TiLastChild(root_, "item")), "5");
  EXPECT_EQ(Id(kelm::TiLastChild(root_, "other")), "2");
  EXPECT_EQ(kelm::TiLastChild(root_, "none"), nullptr);
  // The "other" element exists but has no children, so the search starts from a valid parent and
  // still finds nothing.
  EXPECT_EQ(kelm::TiLastChild(kelm::TiChildElement(root_, "other", 0), "item"), nullptr);
}

TEST_F(XmlTest, PicksChildByAttributeValueByteForByte) {
  struct Case {
    const char* attr;
    const char* value;
    const char* id;
  } cases[] = {
      {"kind", "a", "1"},    // first of two matches
      {"kind", "A", "4"},    // case matters
      {"id", "3", "3"},      // matched by the attribute asked for, whatever else it holds
      {"id", "nested", "null"},  // grandchildren are not searched
      {"kind", "", "null"},  // a missing attribute is not an empty one
      {"missing", "", "null"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Id(kelm::TiChildElement(root_, "item", c.attr, c.value)), c.id)
        << c.attr << "=" << c.value;
  }
  EXPECT_EQ(kelm::TiChildElement(nullptr, "item", "kind", "a"), nullptr);
}

// An absent attribute and a null element both read as empty text, so the result alone does not
// tell the two apart.
TEST_F(XmlTest, MissingAttributeReadsEmptyInEveryForm) {
  TiXmlElement* e = kelm::TiChildElement(root_, "tail", 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(kelm::Attribute(e, "x"), "");
  EXPECT_EQ(kelm::AttributeSJIS(e, "x"), "");
  EXPECT_EQ(kelm::AttributeUnicode(e, "x"), L"");
  EXPECT_EQ(kelm::AttributeNstring(e, "x"), L"");
  EXPECT_EQ(kelm::Attribute(nullptr, "x"), "");
  EXPECT_EQ(kelm::AttributeNstring(nullptr, "x"), L"");
}

TEST(XmlAttributeTest, WideAndLegacyFormsStoreUtf8) {
  // Japanese text and a character outside the Basic Multilingual Plane.
  const std::wstring wide = L"\u30D6\u30E9\u30B7 \U0001F58C <&\">";
  // Each kana takes three bytes and U+1F58C takes four. The markup characters stay plain here,
  // because escaping happens in printing and not in the stored value.
  const std::string utf8 =
      "\xE3\x83\x96\xE3\x83\xA9\xE3\x82\xB7 \xF0\x9F\x96\x8C <&\">";
  // "あ" in CP932 and UTF-8.
  const std::string sjis = "\x82\xA0";
  const std::string sjisUtf8 = "\xE3\x81\x82";

  TiXmlElement e("e");
  kelm::SetAttributeUnicode(&e, "w", wide);
  kelm::SetAttributeNstring(&e, "n", wide);
  kelm::SetAttributeSJIS(&e, "s", sjis);
  EXPECT_EQ(kelm::Attribute(&e, "w"), utf8);
  EXPECT_EQ(kelm::Attribute(&e, "n"), utf8);
  EXPECT_EQ(kelm::Attribute(&e, "s"), sjisUtf8);

  // Through printed text and back.
  TiXmlPrinter printer;
  // Printing replaces markup characters with entities and parsing must undo that, or the values
  // read from back would differ from those set.
  e.Accept(&printer);
  TiXmlDocument doc;
  doc.Parse(printer.CStr());
  ASSERT_FALSE(doc.Error()) << printer.CStr();
  const TiXmlElement* back = doc.RootElement();
  EXPECT_EQ(kelm::AttributeUnicode(back, "w"), wide);
  EXPECT_EQ(kelm::AttributeNstring(back, "n"), wide);
  EXPECT_EQ(kelm::AttributeSJIS(back, "s"), sjis);
  // The CP932 bytes 82 A0 were stored as the UTF-8 of U+3042, so the wide form can read them too.
  EXPECT_EQ(kelm::AttributeNstring(back, "s"), L"\u3042");
}

// The second write to "a" goes through a different setter, yet it changes the value to 3 and
// leaves "a" ahead of "b".
TEST(XmlAttributeTest, SettingAgainReplacesInPlaceKeepingOrder) {
  TiXmlElement e("e");
  kelm::SetAttributeNstring(&e, "a", L"1");
  kelm::SetAttributeNstring(&e, "b", L"2");
  kelm::SetAttributeUnicode(&e, "a", L"3");
  kelm::SetAttributeSJIS(&e, "c", "4");
  TiXmlPrinter printer;
  // Stream printing leaves out indentation and line breaks, which the exact comparison below
  // relies on.
  printer.SetStreamPrinting();
  e.Accept(&printer);
  EXPECT_STREQ(printer.CStr(), "<e a=\"3\" b=\"2\" c=\"4\" />");
  kelm::SetAttributeNstring(nullptr, "a", L"x");  // ignored, no crash
}

}  // namespace

namespace {

TEST(XmlLoadTest, LoadsUtf8FilesAndRefusesOthers) {
  // The process number keeps test runs at the same time from sharing a file.
  const std::string path = testing::TempDir() + "velmio_xml_" + std::to_string(::getpid()) + ".xml";
  // Widens byte by byte, which gives the same path as long as it is ASCII.
  const std::wstring wpath(path.begin(), path.end());
  const struct {
    const char* label;
    std::string text;  // empty: no file
    bool loads;
    const char* value;  // the root's attribute "v" after loading; null: no root
  } cases[] = {
      {"missing file", "", false, nullptr},
      {"UTF-8", "<r v=\"caf\xC3\xA9\"/>", true, "caf\xC3\xA9"},
      {"CR LF line ends", "<r v=\"x\">\r\n<a/>\r</r>", true, "x"},
      {"not UTF-8", "<r v=\"caf\xE9\"/>", false, nullptr},
      // TinyXML would take the four bytes the lead byte announces, past the end of the text.
      {"cut inside a character", "<r v=\"a\xF4", false, nullptr},
      {"cut XML keeps what was parsed", "<r v=\"y\"><a", true, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears what an earlier case left, so that an empty text really means no file.
    std::remove(path.c_str());
    if (!c.text.empty()) {
      // Binary mode keeps the CR and LF bytes as the case gives them.
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.text.data(), 1, c.text.size(), f);
      std::fclose(f);
    }
    TiXmlDocument doc;
    // The document starts with an element in it, so a refused load has to clear it for the null
    // root below, and a good load has to replace it.
    doc.Parse("<old/>");
    EXPECT_EQ(kelm::TiLoadFile(doc, wpath), c.loads);
    const TiXmlElement* root = doc.RootElement();
    if (c.value == nullptr) {
      EXPECT_EQ(root, nullptr);
    } else {
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(kelm::Attribute(root, "v"), c.value);
    }
  }
  std::remove(path.c_str());
}

}  // namespace
