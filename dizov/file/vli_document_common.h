// The key words of a native description shared by its writer and its reader.
#pragma once

#include <string>

#include "dizov/model/layer_aa.h"
#include "dizov/model/layer_prop.h"

namespace kelm {

inline constexpr char kVliRoot[] = "Velmio";
inline constexpr char kVliProfileRGB[] = "icc_rgb";
inline constexpr char kVliProfileCMYK[] = "icc_cmyk";
// Rulers a reader takes from "Snaps"; the writer writes every one.
constexpr int kVliMaxSnaps = 10;

// Anti-aliasing of a layer's objects: 1 "on", 2 "off", anything else "each"; and back, any
// other text giving 0.
const char* AAString(TLayerAA aa);
TLayerAA StringAA(const std::string& text);

// The "type" word of a layer kind ("" for kinds the file does not restore) and back
// (0 for an unknown word).
const char* VliLayerTypeWord(TLayerType type);
int VliLayerTypeFromWord(const std::string& word);

// Ruler kinds: "para", "radial", "circle", "curve", "vanish"; and back, -1 when unknown.
const char* VliSnapWord(int type);
int VliSnapFromWord(const std::string& word);

// Rendering intents 0..3: "perceptual", "saturation", "relative", "absolute" (any other value
// "perceptual"); and back, -1 when unknown.
const char* VliIntentWord(int intent);
int VliIntentFromWord(const std::string& word);

}  // namespace kelm
