// Saves killed at random: a child replaces a container of layer records again and again and is
// killed with SIGKILL at a random moment; the file under the name is always one whole save.
#include <gtest/gtest.h>

#include "dizov/file/vli_tile_stream.h"
#include "kelm/base/packer.h"
#include "kill_rounds.h"
#include "layer_doc.h"
#include "tile_fixture.h"

namespace {

using namespace velmio_test;

// Version v of the container: a "version" entry and the tile streams of two images painted
// from v.
bool SaveVersion(const std::wstring& path, uint32_t v) {
  kelm::CPackerEncode packer;
  if (!packer.Open(path)) return false;
  packer.AddData(&v, 4, "version", kelm::kPackerRaw);
  for (int k = 0; k < 2; ++k) {
    Tile32 image;
    image.Resize(300, 200);
    PaintLike(image, v * 2 + uint32_t(k));
    int32_t at = 0;
    kelm::CFileSeek& file = packer.BeginAddData(at);
    const int64_t start = file.Pos();
    kelm::GetPackedTile2_Old(image, file, true);
    packer.EndAddData(at, int32_t(file.Pos() - start), "layer" + std::to_string(k) + "img");
  }
  return packer.Save();
}

// The container holds one whole version: its images decode to what that version painted.
::testing::AssertionResult WholeVersion(const std::wstring& path, uint32_t* version) {
  const ReadEntry v = GetEntry(path, "version");
  if (!v.found || v.bytes.size() != 4) return ::testing::AssertionFailure() << "no version entry";
  std::memcpy(version, v.bytes.data(), 4);
  for (int k = 0; k < 2; ++k) {
    const ReadEntry e = GetEntry(path, "layer" + std::to_string(k) + "img");
    if (!e.found) return ::testing::AssertionFailure() << "layer " << k << " missing";
    Tile32 expected, back;
    expected.Resize(300, 200);
    back.Resize(300, 200);
    PaintLike(expected, *version * 2 + uint32_t(k));
    expected.Optimize(0, 0, 300, 200);  // as the reader leaves its tiles
    if (!kelm::ExtractPackedTile2_Old(back, e.bytes.data(), int(e.bytes.size())))
      return ::testing::AssertionFailure() << "layer " << k << " does not decode";
    if (!SameCells(expected, back)) return ::testing::AssertionFailure() << "layer " << k << " differs";
  }
  return ::testing::AssertionSuccess();
}

TEST(VliKill, SigkillDuringSavesLeavesOneWholeSave) {
  TempFolder dir("vli_kill");
  const std::wstring path = dir.Wide("doc.vlibin");
  ASSERT_TRUE(SaveVersion(path, 1));
  uint32_t last = 1;
  int newer = 0;
  KillRounds(
      8, 7, 100, 999,
      [&](int round) {
        for (uint32_t v = 100 * uint32_t(round + 1);; ++v) SaveVersion(path, v);
      },
      [&](int round) {
        const uint32_t base = 100 * uint32_t(round + 1);
        uint32_t version = 0;
        ASSERT_TRUE(WholeVersion(path, &version)) << "round " << round;
        EXPECT_TRUE(version == last || version >= base) << version;
        newer += version >= base;
        last = version;
      },
      [&](int round) {
        uint32_t version = 0;
        return WholeVersion(path, &version) && version >= 100 * uint32_t(round + 1);
      });
  // The child got through a save of its round before each delay began, so the kills fell inside
  // later ones.
  EXPECT_EQ(newer, 8);
}

}  // namespace
