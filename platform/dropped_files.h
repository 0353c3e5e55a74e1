// The local files a drag carries, as whole wide paths in the order the sender lists them; other
// URLs are left out.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace shim {

std::vector<std::wstring> DroppedLocalFiles(const QMimeData* data);

}  // namespace shim
