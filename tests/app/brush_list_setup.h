// The brush window's brush list made for a test: n pens named b0, b1, ... (brush i in group
// groupOf[i], none where the vector ends) and `groups` groups named g0, g1, ...
#pragma once

#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"

namespace app_test {

inline void FillBrushList(int n, const std::vector<int>& groupOf, int groups) {
  // The editing state must not keep a brush of the list replaced here: the next windows made
  // read it.
  kelm::AM()->control->SetBrushInfo(nullptr);
  std::vector<kelm::CBrushInfo>& list = FormBrush->brushList;
  list.assign(size_t(n), kelm::CBrushInfo());
  for (int i = 0; i < n; ++i) {
    list[size_t(i)].name = L"b" + std::to_wstring(i);
    list[size_t(i)].group = i < int(groupOf.size()) ? groupOf[size_t(i)] : -1;
  }
  FormBrush->brushGroups.assign(size_t(groups), kelm::CBrushListGroup());
  for (int g = 0; g < groups; ++g) FormBrush->brushGroups[size_t(g)].name = L"g" + std::to_wstring(g);
}

}  // namespace app_test
