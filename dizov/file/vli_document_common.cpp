/*
 * Translates between the key words of a description and the program's values. Layer types, snaps
 * and intents have one table each, searched by value for writing and by word for reading, so both
 * directions share the same pairs. The caller supplies the result for no match.
 */
#include "dizov/file/vli_document_common.h"

#include <iterator>

namespace kelm {

namespace {

struct TWord {
  int value;
  const char* word;
};

constexpr TWord kLayerTypes[] = {{LAYER_64BPP, "64bpp"}, {LAYER_32BPP, "32bpp"}, {LAYER_8BPP, "8bpp"},
                                 {LAYER_1BPP, "1bpp"},   {LAYER_TEXT, "text"},    {LAYER_VECTOR, "vector"},
                                 {LAYER_FOLDER, "folder"}, {LAYER_PEN, "pen"}};
// These values must agree with the CSnapData TYPE_ constants, which the reader switches on.
constexpr TWord kSnaps[] = {{0, "para"}, {1, "radial"}, {2, "circle"}, {3, "curve"}, {4, "vanish"}};
constexpr TWord kIntents[] = {{0, "perceptual"}, {1, "saturation"}, {2, "relative"}, {3, "absolute"}};

template <size_t N>
const char* WordOf(const TWord (&table)[N], int value, const char* other) {
  for (const TWord& w : table)
    if (w.value == value) return w.word;
  return other;
}

// The match is exact, case included: "Vector" gives other.
template <size_t N>
int ValueOf(const TWord (&table)[N], const std::string& word, int other) {
  for (const TWord& w : table)
    if (word == w.word) return w.value;
  return other;
}

}  // namespace

const char* AAString(TLayerAA aa) {
  return aa == LAYER_AA_ON ? "on" : aa == LAYER_AA_OFF ? "off" : "each";
}

TLayerAA StringAA(const std::string& text) {
  return text == "on" ? LAYER_AA_ON : text == "off" ? LAYER_AA_OFF : LAYER_AA_OBJECT;
}

const char* VliLayerTypeWord(TLayerType type) { return WordOf(kLayerTypes, type, ""); }
// 0 tells the reader to make no layer, so no kind in the table may have the value 0.
int VliLayerTypeFromWord(const std::string& word) { return ValueOf(kLayerTypes, word, 0); }
const char* VliSnapWord(int type) { return WordOf(kSnaps, type, "para"); }
// -1 and not 0, since 0 is already "para".
int VliSnapFromWord(const std::string& word) { return ValueOf(kSnaps, word, -1); }
const char* VliIntentWord(int intent) { return WordOf(kIntents, intent, "perceptual"); }
// On -1 the reader leaves the intent as it is.
int VliIntentFromWord(const std::string& word) { return ValueOf(kIntents, word, -1); }

}  // namespace kelm
