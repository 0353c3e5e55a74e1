// Checks a settings object's fields: each initial value, and that the fields were visited in
// declaration order (their addresses increase).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kelm/base/relaxed.h"
#include "kelm/image/pixel_types.h"

namespace kelm::testing_fields {

class FieldOrder {
 public:
  void Mark(const void* field) { order_.push_back(field); }
  template <class T, class V>
  void Is(const CRelaxed<T>& field, V value, const char* name) {
    Mark(&field);
    EXPECT_EQ(T(field), T(value)) << name;
  }
  void Color(const CRelaxed<TBpp32>& field, uint32_t value, const char* name) {
    Mark(&field);
    EXPECT_EQ(TBpp32(field).Value(), value) << name;
  }
  void ExpectDeclarationOrder() const {
    for (size_t k = 1; k < order_.size(); ++k)
      EXPECT_LT(static_cast<const char*>(order_[k - 1]), static_cast<const char*>(order_[k])) << "field " << k;
  }

 private:
  std::vector<const void*> order_;
};

}  // namespace kelm::testing_fields
