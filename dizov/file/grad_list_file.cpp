/*
 * Stores gradients as XML in two layouts: a list under <Root><Gradients> and a single one directly
 * under <Root>. CDizovGradXml converts the <Gradient> element in both, so the layouts differ only
 * in nesting. That nesting keeps them apart, as ImportVLG finds no gradient in a list file. Both
 * writers make sure a gradient has a default before converting it.
 */
#include "dizov/file/grad_list_file.h"

#include <tinyxml.h>

#include <algorithm>

#include "dizov/file/grad_xml.h"
#include "dizov/file/res_xml_file.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"

namespace kelm {

namespace {

void GradTakeDefault(CGradMapMaker& grad) {
  grad.SetAsDefault();
  grad.SetHasDefault(true);
}

// The element into a fresh gradient; false, with *grad as far as it was read, on a damaged
// number.
bool GradRead(TiXmlElement* element, CGradMapMaker* grad, std::string* error) {
  // Turns whatever GetGrad throws into false plus an error text, so callers need no handler of
  // their own.
  try {
    CDizovGradXml::GetGrad(*grad, element);
    return true;
  } catch (const std::exception& x) {
    ResSetError(error, std::string("damaged gradient: ") + x.what());
  } catch (...) {
    ResSetError(error, "damaged gradient");
  }
  return false;
}

}  // namespace

bool CDizovFileGrad::SaveList(std::wstring path, std::vector<CGradMapMaker>& grads) {
  TiXmlElement root("Root");
  TiXmlElement list("Gradients");
  for (CGradMapMaker& g : grads) {
    if (!g.HasDefault()) GradTakeDefault(g);
    TiXmlElement e("Gradient");
    CDizovGradXml::SetGrad(g, e);
    list.InsertEndChild(e);
  }
  // TinyXML inserts a clone, so the list must be complete by now; children added to it later would
  // not reach the file.
  root.InsertEndChild(list);
  return ResSaveXml(root, path);
}

void CDizovFileGrad::OpenList(std::wstring path, std::vector<CGradMapMaker>& grads,
                              std::string* error) {
  if (!IsFileExists(path)) {
    ResSetError(error, "no gradient list");
    return;
  }
  // Cleared only after the existence check, so a missing file leaves the caller's gradients alone.
  grads.clear();
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return;
  TiXmlElement* root = doc.FirstChildElement("Root");
  TiXmlElement* list = root != nullptr ? root->FirstChildElement("Gradients") : nullptr;
  if (list == nullptr) {
    ResSetError(error, "no <Root><Gradients> element");
    return;
  }
  if (ResTooMany(list, "Gradient", error)) return;
  for (TiXmlElement* e = list->FirstChildElement("Gradient"); e != nullptr;
       e = e->NextSiblingElement("Gradient")) {
    // Read in place: if the third of five gradients is damaged, the list ends with three entries,
    // the third partly read.
    grads.emplace_back();
    if (!GradRead(e, &grads.back(), error)) return;
  }
}

bool CDizovFileGrad::ExportVLG(std::wstring path, const CGradMapMaker& grad) {
  // The new default and the emptied import name stay in this copy, and the caller's gradient is
  // unchanged.
  CGradMapMaker copy = grad;
  if (!copy.HasDefault()) GradTakeDefault(copy);
  copy.SetImportFileName(L"");
  TiXmlElement root("Root");
  TiXmlElement e("Gradient");
  CDizovGradXml::SetGrad(copy, e);
  root.InsertEndChild(e);
  return ResSaveXml(root, path);
}

bool CDizovFileGrad::ImportVLG(std::wstring path, std::vector<CGradMapMaker>& grads, int position,
                               std::string* error) {
  TiXmlDocument doc;
  if (!ResLoadXml(doc, path, error)) return false;
  TiXmlElement* root = doc.FirstChildElement("Root");
  TiXmlElement* element = root != nullptr ? root->FirstChildElement("Gradient") : nullptr;
  if (element == nullptr) {
    ResSetError(error, "no <Root><Gradient> element");
    return false;
  }
  // Read into a local, unlike OpenList, so a damaged gradient never reaches the list.
  CGradMapMaker grad;
  if (!GradRead(element, &grad, error)) return false;
  // Done without asking HasDefault: the state just read becomes the default in every case.
  GradTakeDefault(grad);
  grad.SetImportFileName(GetFileName(path));
  // The editor hands in its list position; anything outside the list lands at its nearer end.
  const size_t at = position < 0 ? 0 : std::min(size_t(position), grads.size());
  // With four gradients, position 9 gives 4 and appends, while -1 gives 0 and inserts at the
  // front.
  grads.insert(grads.begin() + std::ptrdiff_t(at), std::move(grad));
  return true;
}

}  // namespace kelm
