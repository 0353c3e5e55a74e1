/*
 * Builds the table of command shortcuts from one fixed list, edits it, and writes it to or reads
 * it from an XML file. PrepareList lays out one entry per command, and SetDefault or Open then
 * fills in the combinations, both clearing the old ones first. Entries are matched by id rather
 * than by position, through a linear Find that the editing calls share. Names and categories are
 * for display only: Translate sets them, and neither Save nor Open touches them. Clashes are not
 * prevented when a combination is stored; IsDuplicate has to be asked beforehand.
 */
#include "app/frame/shortcut_table.h"

#include <tinyxml.h>

#include "kelm/base/file.h"
#include "kelm/base/xml.h"

namespace {

// Flag columns of the list below.
constexpr bool kScC = true, kScS = true, kScA = true, kScNo = false;

}  // namespace

// The position here is the group number used in the command list, and the text doubles as the id
// prefix that GetCategory matches, so reordering or renaming an entry means changing both. The
// array length is fixed by kShortcutGroupCount: a surplus entry does not compile, while a lacking
// one would leave a null pointer at the end.
const wchar_t* const kShortcutCategoryKeys[kShortcutGroupCount] = {
    L"File", L"Edit", L"Select", L"Filter", L"View", L"Snap", L"Color", L"Tool", L"Layer", L"Brush"};

// The list order is the editor's row order, the file's element order and the order in which
// clashes are searched; the rows are those of the groups' name tables.
const TShortcutCommand kShortcutCommands[kShortcutCommandCount] = {
    {L"FileNew", 0, 0, kScC, kScNo, kScNo, L"N"},
    {L"FileNewProject", 0, 1, kScNo, kScNo, kScNo, nullptr},
    {L"FileNewClip", 0, 2, kScC, kScS, kScNo, L"N"},
    {L"FileOpen", 0, 3, kScC, kScNo, kScNo, L"O"},
    {L"FileSave", 0, 4, kScC, kScNo, kScNo, L"S"},
    {L"FileSaveAs", 0, 5, kScC, kScS, kScNo, L"S"},
    {L"FileTimelapseBegin", 0, 11, kScNo, kScNo, kScNo, nullptr},
    {L"FileTimelapseEnd", 0, 12, kScNo, kScNo, kScNo, nullptr},
    {L"FileClose", 0, 6, kScC, kScNo, kScNo, L"W"},
    {L"FileRasterNew", 0, 7, kScNo, kScNo, kScNo, nullptr},
    {L"FileRasterClip", 0, 8, kScNo, kScNo, kScNo, nullptr},
    {L"FilePrint", 0, 9, kScC, kScNo, kScNo, L"P"},
    {L"FileEnv", 0, 10, kScC, kScNo, kScNo, L"K"},

    {L"EditUndo", 1, 0, kScC, kScNo, kScNo, L"Z"},
    {L"EditRedo", 1, 1, kScC, kScNo, kScNo, L"Y"},
    {L"EditCut", 1, 2, kScC, kScNo, kScNo, L"X"},
    {L"EditCopy", 1, 3, kScC, kScNo, kScNo, L"C"},
    {L"EditPaste", 1, 4, kScC, kScNo, kScNo, L"V"},
    {L"EditFill", 1, 5, kScNo, kScNo, kScNo, L"Ins"},
    {L"EditFillPat", 1, 6, kScNo, kScS, kScNo, L"Ins"},
    {L"EditClear", 1, 7, kScNo, kScNo, kScNo, L"Del"},
    {L"EditClearThrough", 1, 18, kScNo, kScS, kScNo, L"Del"},
    {L"EditCrop", 1, 8, kScNo, kScNo, kScNo, nullptr},
    {L"EditResolution", 1, 9, kScC, kScNo, kScA, L"I"},
    {L"EditResize", 1, 10, kScC, kScNo, kScA, L"C"},
    {L"EditRotLeft", 1, 11, kScNo, kScNo, kScNo, nullptr},
    {L"EditRotRight", 1, 12, kScNo, kScNo, kScNo, nullptr},
    {L"EditRot180", 1, 13, kScNo, kScNo, kScNo, nullptr},
    {L"EditRotMirror", 1, 14, kScNo, kScNo, kScNo, nullptr},
    {L"EditRotUpside", 1, 15, kScNo, kScNo, kScNo, nullptr},
    {L"EditLayerMerge", 1, 16, kScNo, kScNo, kScNo, nullptr},
    {L"EditDeleteDraft", 1, 17, kScNo, kScNo, kScNo, nullptr},

    {L"SelectAll", 2, 0, kScC, kScNo, kScNo, L"A"},
    {L"SelectDeselect", 2, 1, kScC, kScNo, kScNo, L"D"},
    {L"SelectInverse", 2, 2, kScC, kScS, kScNo, L"I"},
    {L"SelectExpand", 2, 3, kScNo, kScNo, kScNo, nullptr},
    {L"SelectContract", 2, 4, kScNo, kScNo, kScNo, nullptr},
    {L"SelectGauss", 2, 5, kScNo, kScNo, kScNo, nullptr},
    {L"SelectRectize", 2, 6, kScNo, kScNo, kScNo, nullptr},
    {L"SelectTransform", 2, 7, kScC, kScNo, kScNo, L"T"},
    {L"SelectMesh", 2, 8, kScC, kScS, kScNo, L"T"},
    {L"SelectDrawBorder", 2, 9, kScC, kScNo, kScNo, L"B"},

    {L"FilterLast", 3, 19, kScC, kScNo, kScNo, L"F"},
    {L"FilterColorLevel", 3, 0, kScC, kScNo, kScNo, L"L"},
    {L"FilterColorTone", 3, 1, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorChannel", 3, 2, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorARGB", 3, 3, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorHue", 3, 4, kScC, kScNo, kScNo, L"U"},
    {L"FilterColorBalance", 3, 5, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorMonoY", 3, 6, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorMonoRGB", 3, 7, kScNo, kScNo, kScNo, nullptr},
    {L"FilterColorPoster", 3, 8, kScNo, kScNo, kScNo, nullptr},
    {L"FilterBlurGauss", 3, 9, kScNo, kScNo, kScNo, nullptr},
    {L"FilterBlurMotion", 3, 10, kScNo, kScNo, kScNo, nullptr},
    {L"FilterBlurRadial", 3, 11, kScNo, kScNo, kScNo, nullptr},
    {L"FilterPixelMosaic", 3, 12, kScNo, kScNo, kScNo, nullptr},
    {L"FilterPixelNoise", 3, 13, kScNo, kScNo, kScNo, nullptr},
    {L"FilterDrawConcent", 3, 14, kScNo, kScNo, kScNo, nullptr},
    {L"FilterDrawRyusen", 3, 15, kScNo, kScNo, kScNo, nullptr},
    {L"FilterDrawUni", 3, 16, kScNo, kScNo, kScNo, nullptr},
    {L"FilterDrawCloud", 3, 17, kScNo, kScNo, kScNo, nullptr},
    {L"FilterDrawSand", 3, 18, kScNo, kScNo, kScNo, nullptr},

    {L"ViewZoomIn", 4, 0, kScC, kScNo, kScNo, L";"},
    {L"ViewZoomOut", 4, 1, kScC, kScNo, kScNo, L"-"},
    {L"ViewZoomAdjust", 4, 2, kScC, kScNo, kScNo, L"0"},
    {L"ViewZoom100", 4, 3, kScNo, kScNo, kScNo, nullptr},
    {L"ViewLeft", 4, 4, kScNo, kScNo, kScNo, L"Left"},
    {L"ViewFlipInit", 4, 5, kScNo, kScNo, kScNo, L"Up"},
    {L"ViewRight", 4, 6, kScNo, kScNo, kScNo, L"Right"},
    {L"ViewFlip", 4, 7, kScNo, kScNo, kScNo, L"Down"},
    {L"ViewActiveLayer", 4, 14, kScNo, kScNo, kScNo, nullptr},
    {L"ViewRuler", 4, 8, kScNo, kScNo, kScNo, nullptr},
    {L"ViewGrid", 4, 9, kScC, kScNo, kScNo, L"G"},
    {L"ViewPixelGrid", 4, 10, kScNo, kScNo, kScNo, nullptr},
    {L"ViewTransparentBG", 4, 11, kScNo, kScNo, kScNo, nullptr},
    {L"ViewBGColor", 4, 12, kScNo, kScNo, kScNo, nullptr},
    {L"ViewOnion", 4, 13, kScNo, kScNo, kScNo, nullptr},

    {L"SnapOff", 5, 0, kScNo, kScNo, kScNo, L"1"},
    {L"SnapParallel", 5, 1, kScNo, kScNo, kScNo, L"2"},
    {L"SnapCrisscross", 5, 2, kScNo, kScNo, kScNo, L"3"},
    {L"SnapFour", 5, 3, kScNo, kScNo, kScNo, L"4"},
    {L"SnapRadial", 5, 4, kScNo, kScNo, kScNo, L"5"},
    {L"SnapCircle", 5, 5, kScNo, kScNo, kScNo, L"6"},
    {L"SnapCurve", 5, 6, kScNo, kScNo, kScNo, L"7"},
    {L"Snap3D", 5, 7, kScNo, kScNo, kScNo, L"8"},
    {L"SnapGrid", 5, 8, kScNo, kScNo, kScNo, L"F1"},
    {L"SnapCm", 5, 9, kScNo, kScNo, kScNo, L"F2"},
    {L"SnapMm", 5, 10, kScNo, kScNo, kScNo, L"F3"},
    {L"SnapDraw", 5, 11, kScNo, kScNo, kScNo, nullptr},
    {L"SnapDrawIri", 5, 12, kScNo, kScNo, kScNo, nullptr},
    {L"SnapSave", 5, 13, kScNo, kScNo, kScNo, nullptr},

    {L"ColorInit", 6, 0, kScNo, kScNo, kScNo, L"D"},
    {L"ColorSwap", 6, 1, kScNo, kScNo, kScNo, L"X"},
    {L"ColorForeBG", 6, 2, kScNo, kScNo, kScNo, nullptr},
    {L"ColorTrans", 6, 3, kScNo, kScNo, kScNo, nullptr},
    {L"ColorToggle", 6, 4, kScNo, kScNo, kScNo, nullptr},

    {L"ToolBrush", 7, 0, kScNo, kScNo, kScNo, L"B"},
    {L"ToolEraser", 7, 1, kScNo, kScNo, kScNo, L"E"},
    {L"ToolDotBrush", 7, 2, kScNo, kScS, kScNo, L"B"},
    {L"ToolStamp", 7, 3, kScNo, kScNo, kScNo, nullptr},
    {L"ToolLiquify", 7, 26, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillRect", 7, 4, kScNo, kScNo, kScNo, L"N"},
    {L"ToolFillEllipse", 7, 5, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillPolygon", 7, 6, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillLine", 7, 7, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillFrame", 7, 8, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillFrameRect", 7, 9, kScNo, kScNo, kScNo, nullptr},
    {L"ToolFillLasso", 7, 27, kScNo, kScNo, kScNo, nullptr},
    {L"ToolObject", 7, 10, kScNo, kScNo, kScNo, L"O"},
    {L"ToolDivide", 7, 11, kScNo, kScS, kScNo, L"O"},
    {L"ToolBucket", 7, 12, kScNo, kScNo, kScNo, L"G"},
    {L"ToolGradient", 7, 13, kScNo, kScS, kScNo, L"G"},
    {L"ToolText", 7, 14, kScNo, kScNo, kScNo, L"T"},
    {L"ToolMove", 7, 15, kScNo, kScNo, kScNo, L"V"},
    {L"ToolSelectRect", 7, 16, kScNo, kScNo, kScNo, L"M"},
    {L"ToolSelectEllipse", 7, 17, kScNo, kScNo, kScNo, nullptr},
    {L"ToolSelectPolygon", 7, 18, kScNo, kScNo, kScNo, nullptr},
    {L"ToolLasso", 7, 19, kScNo, kScNo, kScNo, L"L"},
    {L"ToolWand", 7, 20, kScNo, kScNo, kScNo, L"W"},
    {L"ToolSelectPen", 7, 21, kScNo, kScNo, kScNo, L"S"},
    {L"ToolSpoit", 7, 22, kScNo, kScNo, kScNo, L"I"},
    {L"ToolRuler", 7, 23, kScNo, kScNo, kScNo, nullptr},
    {L"ToolHand", 7, 24, kScNo, kScNo, kScNo, L"H"},
    {L"ToolHandRot", 7, 25, kScNo, kScNo, kScNo, L"R"},

    {L"LayerAdd1", 8, 0, kScC, kScS, kScNo, L"1"},
    {L"LayerAdd8", 8, 1, kScC, kScS, kScNo, L"2"},
    {L"LayerAdd32", 8, 2, kScC, kScS, kScNo, L"3"},
    {L"LayerAddVector", 8, 3, kScC, kScS, kScNo, L"4"},
    {L"LayerAddFolder", 8, 4, kScC, kScS, kScNo, L"5"},
    {L"LayerAddMask", 8, 17, kScNo, kScNo, kScNo, nullptr},
    {L"LayerAddStencil", 8, 18, kScNo, kScNo, kScNo, nullptr},
    {L"LayerDup", 8, 5, kScNo, kScNo, kScNo, nullptr},
    {L"LayerRaster", 8, 6, kScNo, kScNo, kScNo, nullptr},
    {L"LayerMask", 8, 7, kScNo, kScNo, kScNo, nullptr},
    {L"LayerMaskInv", 8, 8, kScNo, kScNo, kScNo, nullptr},
    {L"LayerMergeDown", 8, 9, kScNo, kScNo, kScNo, nullptr},
    {L"LayerMergeFolder", 8, 10, kScNo, kScNo, kScNo, nullptr},
    {L"LayerFore2Layer", 8, 11, kScNo, kScNo, kScNo, nullptr},
    {L"LayerLayer2Fore", 8, 12, kScNo, kScNo, kScNo, nullptr},
    {L"LayerProtectAlpha", 8, 13, kScNo, kScNo, kScNo, nullptr},
    {L"LayerClipping", 8, 14, kScNo, kScNo, kScNo, nullptr},
    {L"LayerLock", 8, 15, kScNo, kScNo, kScNo, nullptr},
    {L"LayerProperty", 8, 16, kScNo, kScNo, kScNo, nullptr},

    {L"BrushPrev", 9, 0, kScNo, kScNo, kScNo, L"["},
    {L"BrushNext", 9, 1, kScNo, kScNo, kScNo, L"]"},
    {L"BrushSizeLarge", 9, 2, kScNo, kScNo, kScNo, L"@"},
    {L"BrushSizeSmall", 9, 3, kScNo, kScNo, kScNo, L":"},
};

// The modifier order is fixed, whichever order the flags were set in. GetShortcut builds the same
// text for the same pattern, so the two must change together.
std::wstring CShortcutPattern::Text() const {
  std::wstring text;
  if (ctrl) text += L"Ctrl+";
  if (shift) text += L"Shift+";
  if (alt) text += L"Alt+";
  return text + key;
}

CVelmioShortcut::CVelmioShortcut() {
  // The order matters: SetDefault only fills entries it can find, so on an empty list it would
  // change nothing.
  PrepareList();
  SetDefault();
}

// Rebuilds the list from nothing, so combinations, translated names and added entries are lost.
// Each new entry has its id as its name, an empty category and no key until Translate and
// SetDefault or Open supply them. The backup copy is left alone.
void CVelmioShortcut::PrepareList() {
  list.clear();
  for (const TShortcutCommand& c : kShortcutCommands) list.emplace_back(c.id);
}

void CVelmioShortcut::SetDefault() {
  // Clearing first takes the combination away from commands that have no default, which the loop
  // below skips.
  ClearKey();
  for (const TShortcutCommand& c : kShortcutCommands) {
    // A null key means no default and must not reach the assignment below, because a std::wstring
    // cannot be assigned from a null pointer.
    if (c.key == nullptr) continue;
    if (CShortcutPattern* p = Find(c.id)) {
      p->key = c.key;
      p->ctrl = c.ctrl;
      p->shift = c.shift;
      p->alt = c.alt;
    }
  }
}

// Ids, names, categories and the order of entries stay. Flags go together with the key, since a
// leftover flag would still show as text such as "Ctrl+".
void CVelmioShortcut::ClearKey() {
  for (CShortcutPattern& p : list) {
    p.key.clear();
    p.ctrl = p.shift = p.alt = false;
  }
}

// The pointer refers into the list's own storage, so it must not be kept across a call that adds
// entries or rebuilds the list. With duplicate ids the first entry wins.
CShortcutPattern* CVelmioShortcut::Find(const std::wstring& id) {
  for (CShortcutPattern& p : list) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const CShortcutPattern* CVelmioShortcut::Find(const std::wstring& id) const {
  // Casting const away is sound because the other overload changes nothing, and the result becomes
  // const again on return.
  return const_cast<CVelmioShortcut*>(this)->Find(id);
}

void CVelmioShortcut::Overwrite(const CShortcutPattern* pattern) {
  // An id that is not in the list is ignored rather than added, which is how Open drops actions
  // for unknown commands. No clash check is made, so two commands can end up with the same
  // combination.
  if (CShortcutPattern* p = Find(pattern->id)) {
    p->key = pattern->key;
    p->ctrl = pattern->ctrl;
    p->shift = pattern->shift;
    p->alt = pattern->alt;
  }
}

// Only the pattern's id is used. The entry itself stays in the list, so rows keep their places,
// and unlike Overwrite the loop goes on past the first match.
void CVelmioShortcut::Delete(const CShortcutPattern& pattern) {
  for (CShortcutPattern& p : list) {
    if (p.id != pattern.id) continue;
    p.key.clear();
    p.ctrl = p.shift = p.alt = false;
  }
}

void CVelmioShortcut::Translate(const std::wstring& id, const std::wstring& name, const std::wstring& category) {
  if (CShortcutPattern* p = Find(id)) {
    p->name = name;
    p->category = category;
  }
}

void CVelmioShortcut::AddString(std::wstring& text, const std::wstring& part) {
  // Only an empty text suppresses the plus sign; an empty part does not, so "Ctrl" with an empty
  // part becomes "Ctrl+".
  text = text.empty() ? part : text + L"+" + part;
}

// With the defaults, FileSaveAs grows from "Ctrl" to "Ctrl+Shift" to "Ctrl+Shift+S". An unknown id
// and a command without a combination both give an empty text, so the result cannot tell them
// apart.
std::wstring CVelmioShortcut::GetShortcut(const std::wstring& id) const {
  const CShortcutPattern* p = Find(id);
  if (p == nullptr) return {};
  std::wstring text;
  if (p->ctrl) AddString(text, L"Ctrl");
  if (p->shift) AddString(text, L"Shift");
  if (p->alt) AddString(text, L"Alt");
  AddString(text, p->key);
  return text;
}

void CVelmioShortcut::GetCategory(std::vector<CShortcutPattern>& out, const std::wstring& categoryKey) const {
  // Without this test an empty key would select the whole list, as comparing zero characters
  // always reports a match.
  if (categoryKey.empty()) return;
  for (const CShortcutPattern& p : list) {
    // The comparison is anchored at the start of the id: "File" takes FileNew but not FilterLast,
    // and "Color" takes ColorInit but not FilterColorLevel. Matches are added behind whatever out
    // already holds, in list order.
    if (p.id.compare(0, categoryKey.size(), categoryKey) == 0) out.push_back(p);
  }
}

// Keys are compared as exact text, including case. A candidate with neither key nor flags matches
// the first command without a combination, which is FileNewProject in the default table. On a
// match found receives the whole entry, so its id shows whether the match is the candidate's own
// command; otherwise found is left untouched.
bool CVelmioShortcut::IsDuplicate(const CShortcutPattern& candidate, CShortcutPattern& found) const {
  for (const CShortcutPattern& p : list) {
    if (p.key == candidate.key && p.ctrl == candidate.ctrl && p.shift == candidate.shift &&
        p.alt == candidate.alt) {
      found = p;
      return true;
    }
  }
  return false;
}

void CVelmioShortcut::Save(const std::wstring& path) const {
  TiXmlDocument doc;
  // LinkEndChild hands the node over to its parent, so the document frees the whole tree and
  // nothing here may delete a node.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Shortcut");
  doc.LinkEndChild(root);
  for (const CShortcutPattern& p : list) {
    // A command without a key is left out, and Open reads that absence as no shortcut. Flags set
    // without a key are therefore not kept across a save.
    if (p.key.empty()) continue;
    auto* action = new TiXmlElement("Action");
    kelm::SetAttributeUnicode(action, "id", p.id);
    kelm::SetAttributeUnicode(action, "key", p.key);
    // Open compares against the exact text "true", so the spelling from BoolStr is part of the
    // file format.
    action->SetAttribute("ctrl", BoolStr(p.ctrl));
    action->SetAttribute("shift", BoolStr(p.shift));
    action->SetAttribute("alt", BoolStr(p.alt));
    root->LinkEndChild(action);
  }
  // The document is printed to memory first, so the output file is opened only once the full text
  // exists.
  TiXmlPrinter printer;
  doc.Accept(&printer);
  // A file that cannot be written leaves the old one whole; nobody reads a result.
  kelm::CFileReplace out;
  if (!out.Open(path)) return;
  out.File().Write(printer.CStr(), int64_t(printer.Size()));
  out.Commit();
}

void CVelmioShortcut::Open(const std::wstring& path) {
  if (!kelm::IsFileExists(path)) return;
  TiXmlDocument doc;
  if (!kelm::TiLoadFile(doc, path) || doc.Error()) return;
  TiXmlElement* root = doc.FirstChildElement("Shortcut");
  if (root == nullptr) return;
  // This comes after all the checks, so an unreadable file leaves the current combinations in
  // place. Keeping the defaults instead would undo deletions: if the user removed Ctrl+N from
  // FileNew, Save wrote no action for it, and the default would come back.
  ClearKey();
  const int n = kelm::TiChildNum(root, "Action");
  for (int i = 0; i < n; ++i) {
    const TiXmlElement* e = kelm::TiChildElement(root, "Action", i);
    // This constructor also sets the name to the id, but Overwrite copies only key and flags, so
    // translated names in the list survive.
    CShortcutPattern p(kelm::AttributeUnicode(e, "id"));
    p.key = kelm::AttributeUnicode(e, "key");
    // Any other text, such as "1" or "True", reads as false.
    p.ctrl = kelm::Attribute(e, "ctrl") == "true";
    p.shift = kelm::Attribute(e, "shift") == "true";
    p.alt = kelm::Attribute(e, "alt") == "true";
    // If the file names an id twice, the later action wins.
    Overwrite(&p);
  }
}
