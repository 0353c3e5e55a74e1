// The editable gradient map: a named list of colour anchors along 0..1, each taking its colour
// from the foreground, the background or itself, with an opacity and the curve that leads to the
// next anchor, plus the drawing's properties (kind, spread, anti-aliasing, hue shift, repeat).
// A saved copy, the default, lets an editor tell whether the map was changed and revert it.
// Make renders the anchors into a 65536-entry lookup table of 8- or 16-bit channels.
//
// Not synchronised: makers are edited on one thread; a made table is only read afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/fill/fill_grad_param.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

template <class T>
struct CGradMap;

class CGradMapMaker {
 public:
  // Where an anchor's colour comes from. Values read from files may be anything: any other value
  // takes the anchor's own colour word as it is.
  enum ColorType : int32_t { fore = 0, bg = 1, spec = 2 };
  // The curve from an anchor to the next; any other value is a straight line.
  enum Interp : int32_t { flat = 0, linear = 1, smooth50 = 2, smooth = 3, cubic = 4, quint = 5 };

  struct Anchor {
    double position = 0;  // 0..1 along the ramp
    ColorType colorType = fore;
    TBpp32 color = TBpp32::FromValue(0xFF000000u);  // own colour; its alpha counts for spec
    double alpha = 1.0;                             // opacity multiplier, 0..1
    Interp interp = linear;                         // unused on the last anchor
  };

  struct Property {
    std::wstring name;
    TGradType type = GRAD_LINEAR;    // read by the drawing, not by Make
    TGradSpread spread = GRAD_PAD;   // read by the drawing
    bool aa = true;                  // read by the drawing
    int32_t hue = 0;                 // degrees added to the hue of 32-bit entries
    int32_t repeat = 1;              // ramps in the table; Make clamps it to 1..32
  };

  static void InitProperty(Property& p);
  static bool IsSame(const Property& a, const Property& b);
  // Doubles compared exactly.
  static bool IsSame(const Anchor& a, const Anchor& b);

  // ---- Working property ----
  void SetName(const std::wstring& name) { property_.name = name; }
  std::wstring GetName() const { return property_.name; }
  void SetType(TGradType t) { property_.type = t; }
  TGradType GetType() const { return property_.type; }
  void SetSpread(TGradSpread s) { property_.spread = s; }
  TGradSpread GetSpread() const { return property_.spread; }
  void SetAA(bool aa) { property_.aa = aa; }
  bool GetAA() const { return property_.aa; }
  void SetHue(int hue) { property_.hue = hue; }
  int GetHue() const { return property_.hue; }
  void SetRepeat(int repeat) { property_.repeat = repeat; }
  int GetRepeat() const { return property_.repeat; }

  // The four stored parts, for the gradient files.
  Property& Prop() { return property_; }
  const Property& Prop() const { return property_; }
  Property& PropSrc() { return propertySrc_; }
  const Property& PropSrc() const { return propertySrc_; }
  std::vector<Anchor>& Anchors() { return anchors_; }
  const std::vector<Anchor>& Anchors() const { return anchors_; }
  std::vector<Anchor>& AnchorsSrc() { return anchorsSrc_; }
  const std::vector<Anchor>& AnchorsSrc() const { return anchorsSrc_; }

  // Resets the working property to the defaults with this name, type and spread and empties the
  // working anchors; the default is untouched.
  void Init(const std::wstring& name, TGradType type, TGradSpread spread);

  // ---- Anchors ----
  int AnchorNum() const { return int(anchors_.size()); }
  // Null when i is outside the list. Callers edit anchors in place through these.
  Anchor* GetAnchor(int i);
  const Anchor* GetAnchor(int i) const;
  int AnchorSrcNum() const { return int(anchorsSrc_.size()); }
  Anchor* GetAnchorSrc(int i);
  const Anchor* GetAnchorSrc(int i) const;

  void AddAnchor(const Anchor& a) { anchors_.push_back(a); }
  // An anchor of that source with the colour word 0xFF000000. Alpha comes before position.
  void AddAnchor(ColorType type, double alpha, Interp interp, double position);
  // A spec anchor of its own colour.
  void AddAnchor(TBpp32 color, double alpha, Interp interp, double position);
  // Inserts the mean of anchors index and index + 1 between them, as a spec anchor of the
  // byte-wise mean colour (fore and bg anchors counted with the given colours) and the first's
  // curve. Nothing unless both exist.
  void AddAnchor(int index, TBpp32 foreColor, TBpp32 bgColor);
  // Nothing for an index outside the list.
  void RemoveAnchor(int index);
  // Mirrors the ramp; a flat segment keeps showing the same colour.
  void InvertAnchor();
  // Pins the ends of a list of two or more anchors to 0 and 1; when the anchor before the last is
  // flat, the last takes its colour word. With save, the default becomes the working property
  // and the working anchors of this object, whichever list was closed.
  void Close(std::vector<Anchor>& list, bool save);

  // ---- Default and change tracking ----
  void SetAsDefault();
  void Revert();
  bool Changed() const;
  void SetHasDefault(bool has) { hasDefault_ = has; }
  bool HasDefault() const { return hasDefault_; }
  bool RevertButtonEnabled() const { return Changed() && hasDefault_; }
  bool DefaultButtonEnabled() const { return Changed(); }

  // ---- File names ----
  void SetImportFileName(const std::wstring& name) { importFileName_ = name; }
  std::wstring ImportFileName() const { return importFileName_; }
  // The import file name, or the map's name when there is none.
  std::wstring ExportFileName() const;

  // ---- Rendering ----
  // Shapes t (0 <= t < 1) by the curve of the segment that starts at a.
  void Interpolate(const Anchor& a, double& t) const;
  // Fills the table with 65536 entries, entry i being the colour at i / 65535. The optional
  // byte tables (256 entries; 65536 for 64-bit maps, of which an output entry's low 16 bits
  // count) map each channel before and after interpolation; they apply only when both are given.
  // The hue shift applies to 32-bit tables only.
  void Make(CGradMap<TBpp32>* map, TBpp32 foreColor, TBpp32 bgColor, const uint8_t* inTable,
            const uint8_t* outTable) const;
  void Make(CGradMap<TBpp64>* map, TBpp32 foreColor, TBpp32 bgColor, const uint64_t* inTable,
            const uint64_t* outTable) const;
  void Make(CGradMap<TBpp32>* map, TBpp32 foreColor, TBpp32 bgColor) const {
    Make(map, foreColor, bgColor, nullptr, nullptr);
  }
  void Make(CGradMap<TBpp64>* map, TBpp32 foreColor, TBpp32 bgColor) const {
    Make(map, foreColor, bgColor, nullptr, nullptr);
  }

 private:
  Property property_;
  Property propertySrc_;
  std::vector<Anchor> anchors_;
  std::vector<Anchor> anchorsSrc_;
  bool hasDefault_ = true;
  std::wstring importFileName_;
};

// The hue shift of a 32-bit table entry, in single precision: red, green and blue turned by
// `degrees` round the hue circle with one wrap; alpha untouched.
TBpp32 GradMapHueShift(TBpp32 c, int degrees);

}  // namespace kelm
