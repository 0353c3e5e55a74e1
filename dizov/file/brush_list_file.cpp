/*
 * Writes and reads the brush window's lists as XML under a Root element. The save methods build
 * the whole tree in memory and hand it to ResSaveXml; the open methods load and check the document
 * first and only then clear the caller's vectors. Brush elements go through CDizovFileVLB, which
 * gets the list version so that it can tell how to read them. Damaged numbers cost a single value
 * or entry, not the whole list.
 */
#include "dizov/file/brush_list_file.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "dizov/file/brush_xml.h"
#include "dizov/file/res_xml_file.h"
#include "kelm/base/config_file.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// An integer attribute that may be missing (fallback) or damaged (nothing).
bool BrushListInt(const TiXmlElement* e, const char* name, int fallback, int* value) {
  // A missing attribute gives the fallback and true. Text that ToInt throws on gives false and
  // leaves *value as it was, so the caller decides what damage means.
  const std::string s = Attribute(e, name);
  if (s.empty()) {
    *value = fallback;
    return true;
  }
  try {
    *value = ToInt(s);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool CDizovFileBrush::SaveList(std::wstring path, const std::vector<CBrushInfo>& brushes,
                               const std::vector<CBrushListGroup>& groups, int index,
                               int scrollPos) {
  TiXmlElement root("Root");
  TiXmlElement list("Brushes");
  for (const CBrushInfo& b : brushes) {
    TiXmlElement e("Brush");
    CDizovFileVLB::SetElement(e, b, true, true);
    // InsertEndChild stores a copy, so each element must be filled before it is inserted, and the
    // list before it joins root.
    list.InsertEndChild(e);
  }
  root.InsertEndChild(list);
  TiXmlElement groupList("Groups");
  for (const CBrushListGroup& g : groups) {
    TiXmlElement e("Group");
    SetAttributeNstring(&e, "name", g.name);
    e.SetAttribute("expand", g.expand ? "true" : "false");
    groupList.InsertEndChild(e);
  }
  root.InsertEndChild(groupList);
  TiXmlElement active("Active");
  active.SetAttribute("index", IntToString(index));
  active.SetAttribute("scrollPos", IntToString(scrollPos));
  root.InsertEndChild(active);
  TiXmlElement version("Version");
  version.SetAttribute("ver", IntToString(kListVersion));
  root.InsertEndChild(version);
  return ResSaveXml(root, path);
}

bool CDizovFileBrush::OpenList(std::wstring path, std::vector<CBrushInfo>& brushes,
                               std::vector<CBrushListGroup>& groups, int* index, int* scrollPos,
                               std::string* error) {
  if (index != nullptr) *index = 0;
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return false;
  TiXmlElement* root = doc.FirstChildElement("Root");
  if (root == nullptr) {
    ResSetError(error, "no <Root> element");
    return false;
  }
  TiXmlElement* list = root->FirstChildElement("Brushes");
  TiXmlElement* groupList = root->FirstChildElement("Groups");
  // Both counts are checked before either vector is cleared, so a refused file changes neither
  // list.
  if (ResTooMany(list, "Brush", error) || ResTooMany(groupList, "Group", error)) return false;

  int version = 0;
  // A damaged version is treated like a missing one and reads as 0.
  if (!BrushListInt(root->FirstChildElement("Version"), "ver", 0, &version)) version = 0;

  bool any = false;
  // Without a Brushes element the caller's brushes stay, but the result is false, even when the
  // groups below are replaced.
  if (list != nullptr) {
    brushes.clear();
    brushes.reserve(size_t(TiChildNum(list, "Brush")));
    for (TiXmlElement* e = list->FirstChildElement("Brush"); e != nullptr;
         e = e->NextSiblingElement("Brush")) {
      // The entry is added before it is read and stays when the reader rejects it, so positions
      // hold: with the second of three brushes rejected, a saved index of 2 still means the third.
      brushes.emplace_back();
      if (CDizovFileVLB::GetElement(e, brushes.back(), true, version, error)) any = true;
    }
  }
  if (groupList != nullptr) {
    groups.clear();
    for (TiXmlElement* e = groupList->FirstChildElement("Group"); e != nullptr;
         e = e->NextSiblingElement("Group")) {
      groups.push_back({ToBool(Attribute(e, "expand")), AttributeNstring(e, "name")});
    }
  }
  // The brush window indexes its groups with these numbers: anything outside them is no group.
  for (CBrushInfo& b : brushes) {
    // Runs once the groups are final. With two groups, 0 and 1 are kept while 2 and -3 become -1;
    // the negative test comes first because the cast would turn such a number into a huge one.
    if (b.group < 0 || size_t(b.group) >= groups.size()) b.group = -1;
  }
  if (const TiXmlElement* active = root->FirstChildElement("Active")) {
    int v = 0;
    // A damaged index also skips the scroll position, leaving *index at 0 and *scrollPos
    // unchanged.
    if (BrushListInt(active, "index", 0, &v)) {
      if (index != nullptr) *index = v;
      if (BrushListInt(active, "scrollPos", 0, &v) && scrollPos != nullptr) *scrollPos = v;
    }
  }
  // A message already left by a brush reader is kept, as it says more than this one.
  if (!any && error != nullptr && error->empty()) *error = "no brush read";
  return any;
}

bool CDizovFileBrushSize::SaveList(const wchar_t* path, const std::vector<double>& sizes) {
  if (path == nullptr) return false;
  TiXmlElement root("Root");
  TiXmlElement list("Sizes");
  for (double v : sizes) {
    TiXmlElement e("Size");
    e.SetAttribute("value", DoubleToString(v));
    list.InsertEndChild(e);
  }
  root.InsertEndChild(list);
  return ResSaveXml(root, path);
}

bool CDizovFileBrushSize::OpenList(const wchar_t* path, std::vector<double>& sizes,
                                   std::string* error) {
  if (path == nullptr) return false;
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return false;
  TiXmlElement* root = doc.FirstChildElement("Root");
  TiXmlElement* list = root != nullptr ? root->FirstChildElement("Sizes") : nullptr;
  if (list == nullptr) {
    ResSetError(error, "no <Root><Sizes> element");
    return false;
  }
  if (ResTooMany(list, "Size", error)) return false;
  sizes.clear();
  for (const TiXmlElement* e = list->FirstChildElement("Size"); e != nullptr;
       e = e->NextSiblingElement("Size")) {
    double v = 0;
    try {
      v = ToDouble(Attribute(e, "value"));
    } catch (const std::exception&) {
      continue;
    }
    // NaN is tested first because its comparisons are all false, so min and max would let it
    // through. Otherwise 0.02 becomes 0.1, 35 stays and 9000 becomes 2000.
    sizes.push_back(std::isnan(v) ? kMin : std::min(std::max(v, kMin), kMax));
  }
  return !sizes.empty();
}

}  // namespace kelm
