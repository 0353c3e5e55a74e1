// The folder and colour choosers over the platform's chooser: the trailing "/", cancel as an
// empty path, the colour's top byte, the flags passed on, and the custom colours that last for
// the process.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/win/color_dialog.h"
#include "kelm/win/folder_dialog.h"

namespace kelm {
namespace {

TEST(FolderDialog, AddFolderDelimiter) {
  const struct {
    const wchar_t *in, *out;
  } cases[] = {{L"", L"/"}, {L"/", L"/"}, {L"/work", L"/work/"}, {L"/work/", L"/work/"},
               {L"/a\\", L"/a\\/"}, {L"\U0001F600", L"\U0001F600/"}};
  for (const auto& c : cases) EXPECT_EQ(AddFolderDelimiter(c.in), c.out);
}

// What the installed chooser answers next, and what it was asked.
struct FolderScript {
  bool confirm = true;
  std::wstring folder;
  std::wstring title;
  void* owner = nullptr;
};
FolderScript gFolderScript;

bool ScriptedFolder(void* owner, const std::wstring& title, std::wstring* folder) {
  gFolderScript.owner = owner;
  gFolderScript.title = title;
  *folder = gFolderScript.folder;
  return gFolderScript.confirm;
}

TEST(FolderDialog, GetPath) {
  CFolderDialog dialog;
  const CFolderDialog::TChoose saved = CFolderDialog::SetChooser(nullptr);
  EXPECT_EQ(dialog.GetPath(nullptr), L"");  // headless: cancelled
  CFolderDialog::SetChooser(ScriptedFolder);
  const struct {
    bool confirm;
    const wchar_t *folder, *path;
  } cases[] = {{true, L"/home/u/Work", L"/home/u/Work/"},
               {true, L"/home/u/Work/", L"/home/u/Work/"},
               {true, L"/", L"/"},
               {false, L"/home/u/Work", L""},
               {true, L"", L""}};  // confirming nothing is a cancel, never "/"
  int owner = 0;
  for (const auto& c : cases) {
    gFolderScript = FolderScript{c.confirm, c.folder, L"", nullptr};
    EXPECT_EQ(dialog.GetPath(&owner), c.path) << c.folder;
    EXPECT_EQ(gFolderScript.owner, &owner);
    EXPECT_EQ(gFolderScript.title, L"\u30D5\u30A9\u30EB\u30C0\u3092\u9078\u629E\u3057\u3066\u304F\u3060\u3055\u3044");
  }
  CFolderDialog::SetChooser(saved);
}

struct ColorScript {
  bool confirm = true;
  uint32_t answer = 0;
  int customIndex = -1;  // the custom colour the user sets, if any
  uint32_t customValue = 0;
  std::vector<uint32_t> initials, flags;
  std::vector<TColorCustom> customsSeen;
};
ColorScript gColorScript;

bool ScriptedColor(void*, uint32_t flags, uint32_t initial, TColorCustom* custom, uint32_t* chosen) {
  gColorScript.flags.push_back(flags);
  gColorScript.initials.push_back(initial);
  gColorScript.customsSeen.push_back(*custom);
  if (gColorScript.customIndex >= 0) (*custom)[size_t(gColorScript.customIndex)] = gColorScript.customValue;
  *chosen = gColorScript.answer;
  return gColorScript.confirm;
}

TEST(ColorDialog, ColourFlagsAndCustomColours) {
  const TChooseColor saved = SetColorChooser(nullptr);
  uint32_t color = 0x11223344;
  EXPECT_FALSE(ColorDialog(nullptr, 0x102, &color));  // headless: cancelled
  EXPECT_EQ(color, 0x11223344u);
  SetColorChooser(ScriptedColor);
  EXPECT_EQ(ColorDialogCustomColors(), TColorCustom{});  // black at start

  gColorScript = ColorScript{true, 0xFF00FF80u, 3, 0x00ABCDEFu, {}, {}, {}};
  EXPECT_TRUE(ColorDialog(nullptr, kColorDialogFullOpen | kColorDialogAnyColor, &color));
  EXPECT_EQ(color, 0x0000FF80u);  // the top byte cleared on the way out too
  ASSERT_EQ(gColorScript.initials.size(), 1u);
  EXPECT_EQ(gColorScript.initials[0], 0x00223344u);
  EXPECT_EQ(gColorScript.flags[0], 0x103u);

  // A cancelled second call leaves the colour, sees the first call's custom colour, and its own
  // custom colour lasts as well.
  gColorScript = ColorScript{false, 0x123456u, 5, 0x00010203u, {}, {}, {}};
  color = 0xAA000001;
  EXPECT_FALSE(ColorDialog(nullptr, 0x2, &color));
  EXPECT_EQ(color, 0xAA000001u);
  ASSERT_EQ(gColorScript.customsSeen.size(), 1u);
  EXPECT_EQ(gColorScript.customsSeen[0][3], 0x00ABCDEFu);
  EXPECT_EQ(gColorScript.flags[0], 0x3u);
  const TColorCustom now = ColorDialogCustomColors();
  EXPECT_EQ(now[3], 0x00ABCDEFu);
  EXPECT_EQ(now[5], 0x00010203u);
  EXPECT_FALSE(ColorDialog(nullptr, 0x2, nullptr));
  SetColorChooser(saved);
}

}  // namespace
}  // namespace kelm
