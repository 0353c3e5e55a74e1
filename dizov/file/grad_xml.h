// One editable gradient map stored in an XML element that the caller creates and names
// ("Gradient" in the gradient files, "uGrad" in brushes): its properties, its stops and their
// saved copies, and the file it was imported from.
#pragma once

#include <vector>

#include "kelm/fill/grad_map_maker.h"

class TiXmlElement;

namespace kelm {

class CDizovGradXml {
 public:
  CDizovGradXml() = delete;

  static void SetGrad(const CGradMapMaker& grad, TiXmlElement& element);
  // A number that does not convert throws boost::bad_lexical_cast: what was read before it
  // stays in the gradient, so callers catch it and decide what to keep.
  static void GetGrad(CGradMapMaker& grad, TiXmlElement* element);

  static void SetPropW(const CGradMapMaker::Property& prop, TiXmlElement& element);
  static void GetPropW(CGradMapMaker::Property& prop, TiXmlElement* element);
  static void SetAnchors(const std::vector<CGradMapMaker::Anchor>& list, TiXmlElement& element);
  static void GetAnchors(std::vector<CGradMapMaker::Anchor>& list, TiXmlElement* element);

  // Stops read from one element at most: more come only from damaged or hostile files.
  static constexpr int kMaxAnchors = 4096;
};

}  // namespace kelm
