// Containers of tile streams checked by an independent Python reader (zlib, python3-snappy)
// against the raw tiles of the images, dumped here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "../../support/python_oracle.h"
#include "../../support/thread_limit.h"
#include "dizov/file/vli_tile_stream.h"
#include "kelm/base/packer.h"
#include "doc_fixture.h"
#include "tile_fixture.h"
#include "tile_stream_util.h"

namespace {

using namespace velmio_test;

struct Dump {
  Bytes bytes;
  template <class I>
  void Add(const std::string& name, const I& image) {
    PutLe32(bytes, uint32_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    const auto cells = image.ColoredTilePos();
    const size_t raw = size_t(I::kTileSize) * I::kRowBytes;
    PutLe32(bytes, uint32_t(cells.size()));
    PutLe32(bytes, uint32_t(raw));
    std::vector<uint8_t> flat(raw);
    for (const kelm::NPOS& p : cells) {
      PutLe32(bytes, uint32_t(p.x));
      PutLe32(bytes, uint32_t(p.y));
      if (const auto* t = image.Tile(p.x, p.y)) {
        const auto* b = reinterpret_cast<const uint8_t*>(t->Pixels());
        bytes.insert(bytes.end(), b, b + raw);
      } else {
        kelm::tile_detail::FillRow(flat.data(), raw, image.Color(p.x, p.y));
        bytes.insert(bytes.end(), flat.begin(), flat.end());
      }
    }
  }
};

// Runs the Python reader over doc.vlibin in the folder against the dumped tiles: the number of
// records it checked, or -1 when it did not answer "ok".
int RunOracle(const TempFolder& dir, const Dump& dump) {
  {
    std::ofstream f(dir.Path("dump"), std::ios::binary);
    f.write(reinterpret_cast<const char*>(dump.bytes.data()), std::streamsize(dump.bytes.size()));
  }
  const std::string out = dir.Utf8("oracle_out");
  const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/tile_stream_oracle.py' '" +
                          dir.Utf8("doc.vlibin") + "' '" + dir.Utf8("dump") + "' > '" + out + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream f(out);
  std::string word;
  int checked = 0;
  f >> word >> checked;
  EXPECT_EQ(word, "ok");
  return word == "ok" ? checked : -1;
}

template <class I>
void AddEntry(kelm::CPackerEncode& packer, Dump& dump, const std::string& name, I& image, bool zlib) {
  int32_t at = 0;
  kelm::CFileSeek& file = packer.BeginAddData(at);
  const int64_t start = file.Pos();
  ASSERT_TRUE(kelm::GetPackedTile2_MT(image, file, zlib));
  ASSERT_TRUE(packer.EndAddData(at, int32_t(file.Pos() - start), name));
  dump.Add(name, image);
}

template <class I>
void Painted(I& image, int w, int h, uint32_t seed) {
  ASSERT_TRUE(image.Resize(w, h));
  PaintLike(image, seed);
  image.SetTileColor(image.Columns() - 1, image.Rows() - 1, MakePixel<typename I::PixelType>(seed | 1u));
}

TEST(TileStreamOracleThreads, PythonReaderSeesEveryTile) {
  if (!velmio::testing_python::PythonHas({"snappy"})) return;
  TempFolder dir("tile_oracle");
  kelm::testing_threads::ThreadLimit threads(4);
  kelm::CPackerEncode packer;
  ASSERT_TRUE(packer.Open(dir.Wide("doc.vlibin")));
  Dump dump;
  // A small entry first, then images of every depth, both methods, one large enough for
  // several workers.
  const std::string first = "note";
  ASSERT_TRUE(packer.AddData(first.data(), int32_t(first.size()), "note", kelm::kPackerZlib));
  Tile1 a;
  Tile8 b;
  Tile16 c;
  Tile32 d;
  Tile64 e, big;
  Tile32 empty;
  Painted(a, 300, 200, 1);
  Painted(b, 129, 257, 2);
  Painted(c, 500, 140, 3);
  Painted(d, 260, 260, 4);
  Painted(e, 200, 100, 5);
  Painted(big, 2000, 1200, 6);
  // Every cell stored: 160 tiles, four workers at this limit.
  for (int r = 0; r < big.Rows(); ++r)
    for (int col = 0; col < big.Columns(); ++col)
      if (big.Tile(col, r) == nullptr && big.Color(col, r) == kelm::TBpp64{}) big.SetTileColor(col, r, MakePixel<kelm::TBpp64>(uint32_t(r * 100 + col) | 1u));
  ASSERT_EQ(big.ColoredTilePos().size(), 160u);
  ASSERT_TRUE(empty.Resize(100, 100));
  for (bool zlib : {true, false}) {
    const std::string m = zlib ? "z" : "s";
    AddEntry(packer, dump, "layer0img" + m, a, zlib);
    AddEntry(packer, dump, "layer1img" + m, b, zlib);
    AddEntry(packer, dump, "layer2mask" + m, c, zlib);
    AddEntry(packer, dump, "layer3img" + m, d, zlib);
    AddEntry(packer, dump, "layer4img" + m, e, zlib);
    AddEntry(packer, dump, "layer5img" + m, big, zlib);
    AddEntry(packer, dump, "layer6img" + m, empty, zlib);
  }
  ASSERT_TRUE(packer.Save());
  const int checked = RunOracle(dir, dump);
  const int expected = 2 * int(a.ColoredTilePos().size() + b.ColoredTilePos().size() + c.ColoredTilePos().size() +
                               d.ColoredTilePos().size() + e.ColoredTilePos().size() + big.ColoredTilePos().size());
  EXPECT_EQ(checked, expected);
}

// A whole saved document: every entry of its binary part walks, and every layer and mask
// record holds exactly the tiles of its image.
TEST(TileStreamOracle, WholeDocumentRecords) {
  if (!velmio::testing_python::PythonHas({"snappy"})) return;
  TempFolder dir("doc_oracle");
  Doc doc;
  BuildRich(doc);
  const Saved saved = SaveDoc(doc.engine, dir.Wide("doc.vli"));
  Dump dump;
  dump.Add("layer0img", doc.L(0)->img64);
  dump.Add("layer1img", doc.L(1)->img8);
  dump.Add("layer2img", doc.L(2)->img32);
  dump.Add("layer2mask", doc.L(2)->Mask()->image);
  dump.Add("layer4img", doc.L(4)->img1);
  const int checked = RunOracle(dir, dump);
  EXPECT_EQ(checked, int(doc.L(0)->img64.ColoredTilePos().size() + doc.L(1)->img8.ColoredTilePos().size() +
                         doc.L(2)->img32.ColoredTilePos().size() + doc.L(2)->Mask()->image.ColoredTilePos().size() +
                         doc.L(4)->img1.ColoredTilePos().size()));
  EXPECT_GT(checked, 10);
}

}  // namespace
