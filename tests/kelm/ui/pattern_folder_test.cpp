/*
 * Checks the naming rules, remembered list positions and picture building behind a folder of
 * pattern images. Names go through tables covering file type, cache name and whether a name may be
 * used as an item at all. Pictures are made from small filled images and read back pixel by pixel,
 * with an empty source as the failing case.
 */
#include "kelm/ui/pattern_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace kelm {
namespace {

// The last dot becomes an underscore and ".png" is appended, so the old extension survives:
// "a.b.PsD" gives "a.b_PsD.png". A name without a dot still gets the underscore. Extensions match
// in either case.
TEST(PatternFolder, FileNamesAndCacheNames) {
  struct Case {
    const wchar_t* file;
    bool pattern;
    const wchar_t* cache;
  } cases[] = {
      {L"stone.jpg", true, L"stone_jpg.png"},
      {L"stone.png", true, L"stone_png.png"},  // same stem, no clash
      {L"stone", false, L"stone_.png"},
      {L"Stone.JPEG", true, L"Stone_JPEG.png"},
      {L"a.b.PsD", true, L"a.b_PsD.png"},
      {L"x.tga", true, L"x_tga.png"},
      {L"x.tif", false, L"x_tif.png"},
      {L"x.bmp", true, L"x_bmp.png"},
      {L"x.pngx", false, L"x_pngx.png"},
      {L".png", true, L"_png.png"},
      {L"\u77f3\U0001F3A8.Png", true, L"\u77f3\U0001F3A8_Png.png"},
  };
  for (const Case& c : cases) {
    // The wide name's length is printed to identify the case.
    EXPECT_EQ(IsPatternFile(c.file), c.pattern) << std::wstring(c.file).size();
    EXPECT_EQ(PatternCacheName(c.file), c.cache);
  }
}

// Folder and file names come from the user: none may reach outside the pattern root.
TEST(PatternFolder, ItemNamesStayInsideTheRoot) {
  struct Case {
    const wchar_t* name;
    bool ok;
  } cases[] = {
      {L"Folder", true},  {L"\u77f3\U0001F3A8", true}, {L"...", true},  {L"a..b", true},
      {L"0", true},       {L"", false},                {L".", false},   {L"..", false},
      {L"../x", false},   {L"..\\x", false},           {L"a/b", false}, {L"/abs", false},
      {L"x/", false},
  };
  // Separators of both kinds are refused anywhere, but dots only when the whole name is "." or
  // "..".
  for (const Case& c : cases) EXPECT_EQ(IsPatternItemName(c.name), c.ok) << c.ok;
}

// Only 64 folders are remembered; any other index restores the first entry at the top.
TEST(PatternFolder, ListStateRemembersSixtyFourFolders) {
  CPatternListState state;
  state.Store(0, 3, 150);
  state.Store(63, 7, 25);
  // Stores outside 0..63 are dropped.
  state.Store(64, 9, 999);
  state.Store(-1, 9, 999);
  struct Case {
    int folder, active, pos;
  } cases[] = {{0, 3, 150}, {63, 7, 25}, {1, 0, 0}, {64, 0, 0}, {1000, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(state.Restore(c.folder), std::make_pair(c.active, c.pos)) << c.folder;
  }
}

// A 100 x 50 pattern becomes a 50 x 25 picture centred at rows 13..37, framed; a small one is
// enlarged to the whole box.
TEST(PatternFolder, ThumbnailIsFittedCentredAndFramed) {
  CImage32 wide(100, 50), thumb;
  wide.Fill(TBpp32::FromValue(0xFFFF0000u));
  ASSERT_TRUE(MakePatternThumb(wide, thumb));
  ASSERT_EQ(thumb.Width(), 50);
  ASSERT_EQ(thumb.Height(), 50);
  // The 25 picture rows leave 13 clear above and 12 below; rows 12 and 38 are the nearest clear
  // ones.
  EXPECT_EQ(thumb.PixelGet(25, 12).a, 0);
  EXPECT_EQ(thumb.PixelGet(25, 38).a, 0);
  const TBpp32 inside = thumb.PixelGet(25, 25);
  EXPECT_EQ(inside.a, 255);
  EXPECT_GE(inside.r, 250);
  for (auto [x, y] : {std::pair{0, 13}, {49, 37}, {25, 13}, {0, 25}}) {
    const TBpp32 edge = thumb.PixelGet(x, y);
    EXPECT_EQ(edge.a, 255) << x << "," << y;
    // The frame halves the colour beneath it but stays opaque.
    EXPECT_NEAR(edge.r, inside.r / 2, 2) << x << "," << y;
  }

  CImage32 small(10, 10);
  small.Fill(TBpp32::FromValue(0xFF00FF00u));
  ASSERT_TRUE(MakePatternThumb(small, thumb));
  EXPECT_EQ(thumb.PixelGet(25, 25).Value(), 0xFF00FF00u);
  EXPECT_EQ(thumb.PixelGet(0, 0).a, 255);

  CImage32 empty;
  empty.Free();
  EXPECT_FALSE(MakePatternThumb(empty, thumb));
  // A failed call leaves the previous thumbnail in place.
  EXPECT_EQ(thumb.PixelGet(25, 25).Value(), 0xFF00FF00u);
}

TEST(PatternFolder, LoopTilesFromTheCorner) {
  CImage32 source(3, 2), loop;
  source.Fill(TBpp32::FromValue(0x80102030u));
  source.PixelSet(0, 1, TBpp32::FromValue(0xFFA0B0C0u));
  ASSERT_TRUE(MakePatternLoop(source, loop));
  ASSERT_EQ(loop.Width(), 256);
  ASSERT_EQ(loop.Height(), 128);
  EXPECT_EQ(loop.PixelGet(255, 127).Value(), 0xFFA0B0C0u);  // 255 mod 3 = 0, 127 mod 2 = 1
  EXPECT_EQ(loop.PixelGet(3, 3).Value(), 0xFFA0B0C0u);
  // 4 mod 3 = 1 and 3 mod 2 = 1, a pixel of the half-transparent fill.
  EXPECT_EQ(loop.PixelGet(4, 3).Value(), 0x80102030u);  // onto transparent: kept as it is
  CImage32 empty;
  empty.Free();
  EXPECT_FALSE(MakePatternLoop(empty, loop));
  EXPECT_EQ(loop.Width(), 256);
}

}  // namespace
}  // namespace kelm
