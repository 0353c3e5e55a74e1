// Pixel entries of image and text objects: present under prefix + index, inflated by Python's
// zlib into exactly the line stream of the object's image, and read back pixel-equal; entries
// that do not fit the description they come with.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sstream>

#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_vector.h"
#include "kelm/base/bit_buffer.h"
#include "kelm/base/packer.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"
#include "tile_fixture.h"
#include "vector_xml_fixture.h"

namespace kelm {
namespace {

using velmio_test::PaintLike;
using velmio_test::SamePixels;
using velmio_test::TempFolder;
using velmio_test::VectorDoc;

// Checks that the pixels of image and text objects survive a packer, and what is read when an
// entry and its element disagree. Stream gives the expected bytes of one image, and MakeObjects
// the objects. The first test writes elements and entries, lets Python inflate the entries for
// comparison with Stream, then reads both back; the two others lose or distort an entry. Entries
// are added to an open CPackerEncode and written by its Save, before CPackerDecode opens the file.
template <class Tile>
std::vector<unsigned char> Stream(const Tile& image) {
  CBitBuffer b;
  EXPECT_TRUE(GetPackedTile_Old(image, b));
  return std::vector<unsigned char>(b.m_data, b.m_data + b.m_pos);
}

// An image object of each depth and a rendered text object.
void MakeObjects(VectorDoc& doc, CDizovLayerVector& objects) {
  CDizovVector::TileImage32 i32;
  i32.Resize(150, 130);
  PaintLike(i32, 1);
  doc.Add(objects)->SetImg32(i32, VECTOR_IMAGE);
  CDizovVector::TileImage8 i8;
  i8.Resize(70, 40);
  PaintLike(i8, 2);
  CDizovVector* v8 = doc.Add(objects);
  v8->SetImg8(i8, VECTOR_IMAGE);
  v8->SetOffset(-5, 9);
  CDizovVector::TileImage1 i1;
  i1.Resize(130, 9);
  PaintLike(i1, 3);
  doc.Add(objects)->SetImg1(i1, VECTOR_IMAGE);
  CDizovVector* text = doc.Add(objects);
  text->SetText(L"");
  text->text.AddLine(L"Ab");
  text->text.cs = 9;
  // With aa on, the text is expected to render at 32 bits, which the first test asserts before it
  // uses image32; a plain text would be a one-bit mask.
  text->prop.aa = true;
  text->UpdateText();
  text->SetOffset(30, 40);
  doc.Add(objects)->SetRect(1, 2, 3, 4);  // no entry for other kinds
}

TEST(VliVectorPixels, EntriesInflateToTheLineStreamAndReadBack) {
  ASSERT_TRUE(velmio_test::kVectorFontsConfSet);
  VectorDoc doc;
  CDizovLayerVector objects;
  MakeObjects(doc, objects);
  TempFolder folder("vxml_pixels");
  const std::wstring path = folder.Wide("p.pac");
  TiXmlElement parent("L");
  {
    // The encoder lives in its own block and is gone before the same path is opened for reading.
    CPackerEncode packer;
    ASSERT_TRUE(packer.Open(path));
    EXPECT_TRUE(CDizovFileVLIVector::Save(objects, parent, &packer, "layer3vector"));
    ASSERT_TRUE(packer.Save());
  }
  std::vector<std::string> bins;
  // An element without "bin" adds an empty string, which keeps the list in step with the objects:
  // the rectangle is the fifth, empty one.
  for (TiXmlElement* s = parent.FirstChildElement("S"); s; s = s->NextSiblingElement("S")) {
    bins.push_back(s->Attribute("bin") != nullptr ? s->Attribute("bin") : "");
  }
  EXPECT_EQ(bins, (std::vector<std::string>{"layer3vector0", "layer3vector1", "layer3vector2",
                                            "layer3vector3", ""}));

  // Python walks the container and inflates every entry with its own zlib.
  const std::string script =
      "import struct, zlib\n"
      "data = open(r'''" + folder.Utf8("p.pac") + "''', 'rb').read()\n"
      "pos = 0\n"
      "while pos + 132 <= len(data):\n"
      "    magic, size, storage, stored, unpacked = struct.unpack('<4sIIII', data[pos:pos+20])\n"
      "    name = data[pos+68:pos+132].split(b'\\0')[0].decode()\n"
      "    body = data[pos+132:pos+132+stored]\n"
      "    raw = zlib.decompress(body) if storage == 1 else body\n"
      "    assert len(raw) == unpacked\n"
      "    open(r'''" + folder.Utf8("") + "''' + '/' + name + '.raw', 'wb').write(raw)\n"
      "    print(name, storage)\n"
      "    pos += 132 + stored\n";
  // The script above walks records made of a 132-byte header and a body. Five fields take the
  // first 20 bytes, the name the 64 bytes from offset 68, and the next record starts 132 + stored
  // bytes further on. Storage 1 marks a zlib body, and the inflated length must equal the unpacked
  // field.
  std::string out;
  // When RunPython returns false the test ends here, without the read-back below.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out,
            "layer3vector0 1\nlayer3vector1 1\nlayer3vector2 1\nlayer3vector3 1\n");
  const auto raw = [&](int i) {
    return folder.Read("layer3vector" + std::to_string(i) + ".raw");
  };
  // Inflated bytes are compared, not compressed ones, because a compressor may encode the same
  // data in more than one way.
  EXPECT_EQ(raw(0), Stream(objects.Object(0)->image32));
  EXPECT_EQ(raw(1), Stream(objects.Object(1)->image8));
  EXPECT_EQ(raw(2), Stream(objects.Object(2)->image1));
  const CDizovVector& text = *objects.Object(3);
  ASSERT_EQ(text.bpp, 32);
  EXPECT_EQ(raw(3), Stream(text.image32));
  // Two empty streams would also be equal, so the text must really have produced bytes.
  EXPECT_FALSE(raw(3).empty());

  CPackerDecode packer;
  ASSERT_TRUE(packer.Open(path));
  CDizovLayerVector back;
  ASSERT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, &parent, &packer, "layer3vector",
                                        nullptr, nullptr));
  ASSERT_EQ(back.Num(), 5);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Object(i)->prop.type, VECTOR_IMAGE);
    EXPECT_EQ(back.Object(i)->bpp, objects.Object(i)->bpp);
    EXPECT_EQ(back.Object(i)->rect, objects.Object(i)->rect);
  }
  EXPECT_TRUE(SamePixels(back.Object(0)->image32, objects.Object(0)->image32));
  EXPECT_TRUE(SamePixels(back.Object(1)->image8, objects.Object(1)->image8));
  EXPECT_TRUE(SamePixels(back.Object(2)->image1, objects.Object(2)->image1));
  const CDizovVector& t = *back.Object(3);
  EXPECT_EQ(t.prop.type, VECTOR_TEXT);
  EXPECT_EQ(t.prop.name, L"Ab");
  EXPECT_EQ(t.rect, text.rect);
  EXPECT_TRUE(SamePixels(t.image32, text.image32));
}

TEST(VliVectorPixels, ANameTooLongForThePackerLeavesTheEntryOut) {
  VectorDoc doc;
  CDizovLayerVector objects;
  MakeObjects(doc, objects);
  TempFolder folder("vxml_long");
  // The container's name field has 64 bytes; with a closing zero 63 characters fit, so this name
  // is one too long.
  const std::string prefix(63, 'p');  // prefix + "0" has 64 characters
  TiXmlElement parent("L");
  {
    CPackerEncode packer;
    ASSERT_TRUE(packer.Open(folder.Wide("p.pac")));
    CDizovFileVLIVector::Save(objects, parent, &packer, prefix);
    ASSERT_TRUE(packer.Save());
  }
  // The element is written with the entry's name although the packer did not take the entry, so
  // "bin" does not prove that pixels exist.
  EXPECT_EQ(parent.FirstChildElement("S")->Attribute("bin"), prefix + "0");
  CPackerDecode packer;
  ASSERT_TRUE(packer.Open(folder.Wide("p.pac")));
  TPackerHeader h;
  EXPECT_FALSE(packer.GetHeader(prefix + "0", h));
  CDizovLayerVector back;
  ASSERT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, &parent, &packer, prefix, nullptr,
                                        nullptr));
  // A missing entry is not an error: Open succeeds and the image becomes kind 0.
  EXPECT_EQ(back.Object(0)->prop.type, VECTOR_NONE);
  // A text object whose entry is missing is rendered again from its properties.
  EXPECT_EQ(back.Object(3)->prop.type, VECTOR_TEXT);
  EXPECT_GT(back.Object(3)->image32.Width(), 1);
}

// One "img" element read against a packer holding the entry "e0".
struct Entry {
  const char* what;
  std::string attributes;
  std::vector<unsigned char> stream;
  // Expected result of Open, separate from whether an image appears: a size of 0 gives true and no
  // image, a size that is no int gives false.
  bool ok;
  int width, height;  // 0: no image (kind 0)
};

TEST(VliVectorPixels, EntriesThatDoNotFitTheirDescription) {
  VectorDoc doc;
  CDizovVector::TileImage32 ten;
  ten.Resize(20, 10);
  PaintLike(ten, 5);
  const std::vector<unsigned char> rows = Stream(ten);
  const std::vector<unsigned char> cut(rows.begin(), rows.end() - 7);
  CDizovVector::TileImage32 wide;
  wide.Resize(300, 3);
  PaintLike(wide, 6);
  // A size that is no int fails the read: "20px", and also 4294967297, which is 2^32 + 1 and would
  // turn into 1 if cut to 32 bits. Sides of 0, below 0 or above 32760 are numbers, so the read
  // succeeds but makes no image. With a good size, a short, foreign or garbage stream still gives
  // an image of the described size; an empty stream gives none.
  const std::vector<Entry> kRows = {
      {"fits", R"(width="20" height="10")", rows, true, 20, 10},
      {"fewer rows than the stream", R"(width="20" height="4")", rows, true, 20, 4},
      {"more rows than the stream", R"(width="20" height="300")", rows, true, 20, 300},
      {"stream cut short", R"(width="20" height="10")", cut, true, 20, 10},
      {"stream of another width", R"(width="20" height="10")", Stream(wide), true, 20, 10},
      {"empty stream", R"(width="5" height="5")", {}, true, 0, 0},
      {"garbage", R"(width="64" height="64")", {1, 2, 3, 4, 5, 6, 7}, true, 64, 64},
      {"zero width", R"(width="0" height="10")", rows, true, 0, 0},
      {"negative height", R"(width="20" height="-10")", rows, true, 0, 0},
      {"huge", R"(width="2000000000" height="2000000000")", rows, true, 0, 0},
      {"just too wide", R"(width="32761" height="1")", rows, true, 0, 0},
      {"largest side", R"(width="32760" height="1")", rows, true, 32760, 1},
      {"beyond int", R"(width="4294967297" height="1")", rows, false, 0, 0},
      {"width not a number", R"(width="20px" height="10")", rows, false, 0, 0},
      {"missing sizes", "", rows, true, 0, 0},
  };
  TempFolder folder("vxml_bad");
  for (const Entry& r : kRows) {
    const std::wstring path = folder.Wide("e.pac");
    {
      CPackerEncode packer;
      ASSERT_TRUE(packer.Open(path));
      // Prefix "e" with index 0. The elements have no "bin" attribute, so the entry is found by
      // this name.
      packer.AddData(r.stream.data(), int32_t(r.stream.size()), "e0", kPackerZlib);
      ASSERT_TRUE(packer.Save());
    }
    CPackerDecode packer;
    ASSERT_TRUE(packer.Open(path));
    TiXmlDocument xml;
    TiXmlElement* parent = velmio_test::Parse(
        xml, "<L><S type=\"img\" bpp=\"32\" x=\"3\" " + r.attributes + "/></L>");
    CDizovLayerVector back;
    EXPECT_EQ(CDizovFileVLIVector::Open(back, &doc.core, parent, &packer, "e", nullptr,
                                        nullptr),
              r.ok)
        << r.what;
    ASSERT_EQ(back.Num(), 1) << r.what;
    const CDizovVector& v = *back.Object(0);
    if (r.width == 0) {
      EXPECT_EQ(v.prop.type, VECTOR_NONE) << r.what;
      continue;
    }
    EXPECT_EQ(v.prop.type, VECTOR_IMAGE) << r.what;
    EXPECT_EQ(v.image32.Width(), r.width) << r.what;
    EXPECT_EQ(v.image32.Height(), r.height) << r.what;
    EXPECT_EQ(v.OfsX(), 3) << r.what;
    // Pixels are compared where the stream has the right width and holds every row asked for. With
    // height 4, the first 4 of its 10 rows are used.
    if (std::string(r.what) == "fits" || std::string(r.what) == "fewer rows than the stream") {
      for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
          ASSERT_EQ(v.image32.PixelGet(x, y), ten.PixelGet(x, y)) << r.what;
    }
  }
}

}  // namespace
}  // namespace kelm
