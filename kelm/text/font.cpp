/*
 * Makes fonts from requests and renders their glyphs, caching files, matches, fonts and glyphs in
 * one process-wide Library. FontCreate turns a request into a key, a fontconfig match, an opened
 * face, an em size and metrics; CFont::Glyph later finds a face that has the character, renders it
 * and converts the bitmap to 8-bit coverage. Helpers that take a Library expect its mutex to be
 * held already. The mutex is not recursive, so public functions that lock it must not be called
 * from code holding it. Faces are shared between fonts, so the active size must be selected again
 * before use.
 */
#include "kelm/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

#include "kelm/base/charcode.h"

namespace kelm {

namespace {

// Text sizes stop at 5000 pixels everywhere (balloons cut theirs there); the bound keeps glyph
// bitmaps and the em-size search finite on a hostile size.
constexpr int kMaxCellHeight = 5000;
// Glyphs kept per font and rendering mode before the cache starts afresh.
constexpr size_t kMaxGlyphsPerFont = 4096;

// One entry per file and face index, shared by the fonts that draw from it. A FreeType face has a
// single active size and a single transform, so neither can be assumed to be left over from an
// earlier call.
struct FaceFile {
  FT_Face face = nullptr;
  FT_Size probe = nullptr;           // scratch size for the em-size search
  std::map<int, FT_Size> sizes;      // by pixel em size
};

// One face fontconfig chose, with the synthesis its prepared pattern asks for.
struct Source {
  // Empty when fontconfig named no file; MatchLocked uses that as its mark for a failed match.
  std::string file;
  int index = 0;
  bool embolden = false;
  bool hasMatrix = false;
  // 16.16 fixed point, where 0x10000 is 1.0, so this is the identity.
  FT_Matrix matrix{0x10000, 0, 0, 0x10000};
  FcCharSet* charset = nullptr;      // owned reference; null for the primary face
};

struct Match {
  Source primary;
  std::vector<Source> fallbacks;     // fontconfig's sorted list after the primary face
};

// Entries of faces and matches are never erased, and std::map does not move elements when others
// are added. Raw pointers to them, such as Impl::match, therefore stay valid for the whole
// process.
struct Library {
  std::mutex mu;
  FT_Library ft = nullptr;
  FcConfig* config = nullptr;
  // A failed start is final: later calls give up at once instead of trying again.
  bool initFailed = false;
  std::map<std::pair<std::string, int>, FaceFile> faces;
  std::map<std::string, Match> matches;
  std::map<std::string, std::shared_ptr<const CFont>> fonts;
  std::vector<CFont::Impl*> impls;   // for FontClearGlyphs
};

// Never destroyed: fonts may be used by static objects until the very end of the process.
Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}

// A non-null ft means that fontconfig is ready too, because ft is reset to null when loading the
// configuration fails. Testing ft alone is therefore enough.
bool InitLocked(Library& lib) {
  if (lib.ft != nullptr) return true;
  if (lib.initFailed) return false;
  if (FT_Init_FreeType(&lib.ft) != 0) {
    lib.ft = nullptr;
    lib.initFailed = true;
    return false;
  }
  lib.config = FcInitLoadConfigAndFonts();
  if (lib.config == nullptr) {
    FT_Done_FreeType(lib.ft);
    lib.ft = nullptr;
    lib.initFailed = true;
    return false;
  }
  return true;
}

FaceFile* OpenFace(Library& lib, const std::string& file, int index) {
  auto key = std::make_pair(file, index);
  auto it = lib.faces.find(key);
  if (it != lib.faces.end()) return it->second.face != nullptr ? &it->second : nullptr;
  // The entry is made before the file is opened, so a failure stays recorded as a null face and
  // the file is not tried again.
  FaceFile& f = lib.faces[key];
  if (FT_New_Face(lib.ft, file.c_str(), index, &f.face) != 0) {
    f.face = nullptr;
    return nullptr;
  }
  // Not fatal: EmForCell does without the search when there is no probe.
  if (FT_New_Size(f.face, &f.probe) != 0) f.probe = nullptr;
  return &f;
}

// Activates the face's size object of pixel em size ppem, making it on first use.
bool ActivateSize(FaceFile& f, int ppem) {
  auto it = f.sizes.find(ppem);
  if (it != f.sizes.end()) return FT_Activate_Size(it->second) == 0;
  FT_Size s = nullptr;
  if (FT_New_Size(f.face, &s) != 0) return false;
  // FT_Set_Pixel_Sizes changes the face's active size, so the new object has to be activated first
  // or another font's size would be overwritten.
  if (FT_Activate_Size(s) != 0 || FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(ppem)) != 0) {
    FT_Done_Size(s);
    return false;
  }
  f.sizes[ppem] = s;
  return true;
}

// 26.6 value to whole pixels, rounded to nearest (FreeType's size metrics are already whole
// for hinted scalable faces).
int Pixels26(FT_Pos v) { return int((v + 32) >> 6); }

// Reads whichever size is active, so activate the right one first. FreeType's descender is
// negative below the baseline, hence the sign change: -192 in 26.6 units is -3 pixels and gives a
// descent of 3.
void CellOf(FT_Face face, int* ascent, int* descent) {
  *ascent = Pixels26(face->size->metrics.ascender);
  *descent = -Pixels26(face->size->metrics.descender);
}

// The largest em size at least 1 whose cell fits the height.
int EmForCell(FaceFile& f, int cell) {
  // Without a probe the cell height itself serves as the em size. The search uses the probe so
  // that it never alters a size cached in sizes.
  if (f.probe == nullptr || FT_Activate_Size(f.probe) != 0) return std::max(1, cell);
  auto fits = [&](int ppem) {
    // A size FreeType refuses counts as too large.
    if (FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(ppem)) != 0) return false;
    int a, d;
    CellOf(f.face, &a, &d);
    return a + d <= cell;
  };
  // Cells grow with the em size; search up to twice the height for faces with small cells.
  int lo = 1, hi = 2 * cell + 2;
  // Establishes what the loop relies on, that lo fits. If even 1 is too tall it is still the
  // answer, as the minimum.
  if (!fits(1)) return 1;
  while (lo < hi) {
    // Rounds up so that the range always shrinks: with lo 5 and hi 6, rounding down would try 5
    // for ever. For a cell of 13, hi starts at 28 and the first try is 15.
    const int mid = lo + (hi - lo + 1) / 2;
    if (fits(mid)) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

// Strings and matrix belong to the pattern, so they are copied and the caller may destroy it
// afterwards. Properties the pattern lacks leave the defaults of Source in place.
void FillSource(FcPattern* prepared, Source* s) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(prepared, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
    s->file = reinterpret_cast<const char*>(file);
  }
  int index = 0;
  if (FcPatternGetInteger(prepared, FC_INDEX, 0, &index) == FcResultMatch) s->index = index;
  FcBool embolden = FcFalse;
  if (FcPatternGetBool(prepared, FC_EMBOLDEN, 0, &embolden) == FcResultMatch) {
    s->embolden = embolden != FcFalse;
  }
  FcMatrix* m = nullptr;
  if (FcPatternGetMatrix(prepared, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr) {
    s->hasMatrix = true;
    // Converts doubles to 16.16, dropping the remainder: a slant of 0.2 becomes 13107.
    s->matrix.xx = FT_Fixed(m->xx * 0x10000);
    s->matrix.xy = FT_Fixed(m->xy * 0x10000);
    s->matrix.yx = FT_Fixed(m->yx * 0x10000);
    s->matrix.yy = FT_Fixed(m->yy * 0x10000);
  }
}

std::string Utf8Face(const std::wstring& face) {
  const size_t nul = face.find(L'\0');
  return unicode_to_utf8(nul == std::wstring::npos ? face : face.substr(0, nul));
}

// The newline divides the face name from the flags, and the language of varying length goes last.
// Bold sans-serif for Japanese gives sans-serif, a newline, then b-ja.
std::string MatchKey(const std::string& face, bool bold, bool italic, const char* lang) {
  return face + '\n' + (bold ? 'b' : '-') + (italic ? 'i' : '-') + lang;
}

const Match* MatchLocked(Library& lib, const std::string& face, bool bold, bool italic,
                         const char* lang) {
  const std::string key = MatchKey(face, bold, italic, lang);
  auto it = lib.matches.find(key);
  if (it != lib.matches.end()) return it->second.primary.file.empty() ? nullptr : &it->second;
  // Stored before the search, so a face without a match leaves an empty primary file and later
  // lookups return null without asking fontconfig again.
  Match& m = lib.matches[key];
  FcPattern* pat = FcPatternCreate();
  if (pat == nullptr) return nullptr;
  if (!face.empty()) {
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  }
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (lang[0] != '\0') FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  // Fontconfig needs the configuration's rules and then the defaults applied to the pattern before
  // it can match or sort.
  FcConfigSubstitute(lib.config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  if (FcPattern* best = FcFontMatch(lib.config, pat, &result)) {
    FillSource(best, &m.primary);
    FcPatternDestroy(best);
  }
  // FcTrue trims fonts that add no characters to those before them. Unlike the result of
  // FcFontMatch, sorted patterns are not yet prepared for rendering, hence the FcFontRenderPrepare
  // call for each.
  if (FcFontSet* set = FcFontSort(lib.config, pat, FcTrue, nullptr, &result)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* prepared = FcFontRenderPrepare(lib.config, pat, set->fonts[i]);
      if (prepared == nullptr) continue;
      Source s;
      FillSource(prepared, &s);
      FcCharSet* cs = nullptr;
      // The primary face is left out because SourceFor tries it first, and a face without a
      // character set is useless there, since SourceFor consults the set before opening the file.
      if (!s.file.empty() && !(s.file == m.primary.file && s.index == m.primary.index) &&
          FcPatternGetCharSet(prepared, FC_CHARSET, 0, &cs) == FcResultMatch && cs != nullptr) {
        // Takes a reference of its own, as the pattern that holds the set is destroyed just below.
        s.charset = FcCharSetCopy(cs);
        m.fallbacks.push_back(std::move(s));
      }
      FcPatternDestroy(prepared);
    }
    FcFontSetDestroy(set);
  }
  FcPatternDestroy(pat);
  return m.primary.file.empty() ? nullptr : &m;
}

}  // namespace

// The per-font state behind CFont. Glyphs are keyed by code point, with bit 32 set for mono
// renderings.
struct CFont::Impl {
  const Match* match = nullptr;
  int ppem = 1;
  std::map<uint64_t, std::shared_ptr<const CGlyph>> glyphs;

  // The source that draws c and its opened face, the primary one when no face has c.
  const Source* SourceFor(Library& lib, char32_t c, FaceFile** face) const {
    FaceFile* primary = OpenFace(lib, match->primary.file, match->primary.index);
    if (primary != nullptr && FT_Get_Char_Index(primary->face, c) != 0) {
      *face = primary;
      return &match->primary;
    }
    for (const Source& s : match->fallbacks) {
      // The set is checked first so that files which cannot help are not opened. The face's own
      // character map then has the final word.
      if (!FcCharSetHasChar(s.charset, c)) continue;
      FaceFile* f = OpenFace(lib, s.file, s.index);
      if (f != nullptr && FT_Get_Char_Index(f->face, c) != 0) {
        *face = f;
        return &s;
      }
    }
    *face = primary;
    // The face may be null here if the primary file could not be opened; Glyph checks for that.
    return &match->primary;
  }
};

CFont::CFont(Impl* impl) : impl_(impl) {}
CFont::~CFont() = default;  // fonts live in the library's table for the whole process

const std::string& CFont::File() const { return impl_->match->primary.file; }
bool CFont::Emboldened() const { return impl_->match->primary.embolden; }
bool CFont::Slanted() const { return impl_->match->primary.hasMatrix; }

// Looks like a plain query but may open fallback files, which is why it takes the lock.
std::string CFont::FileFor(char32_t c) const {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  FaceFile* face = nullptr;
  return impl_->SourceFor(lib, c, &face)->file;
}

std::shared_ptr<const CGlyph> CFont::Glyph(char32_t c, bool mono) const {
  // Done before the key is built, so a font without anti-aliasing keeps one entry per character
  // whichever mode is asked for.
  mono = mono || !aa_;
  // Code points fit in 32 bits, so bit 32 is free: a mono A (0x41) has the key 0x100000041.
  const uint64_t key = uint64_t(c) | (mono ? uint64_t(1) << 32 : 0);
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;

  FaceFile* f = nullptr;
  const Source* src = impl_->SourceFor(lib, c, &f);
  // Activated for each rendering, because another font may have used the same face at a different
  // size in between.
  if (f == nullptr || !ActivateSize(*f, impl_->ppem)) return nullptr;
  FT_Matrix matrix = src->matrix;
  FT_Set_Transform(f->face, src->hasMatrix ? &matrix : nullptr, nullptr);
  const FT_Int32 flags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : 0);
  FT_Error err = FT_Load_Char(f->face, c, flags);
  FT_GlyphSlot slot = f->face->glyph;
  if (err == 0 && src->embolden) FT_GlyphSlot_Embolden(slot);
  if (err == 0) err = FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
  // The transform belongs to the shared face, so it is removed before the error check; left in
  // place, it could slant glyphs of other fonts.
  FT_Set_Transform(f->face, nullptr, nullptr);
  // Failures are not cached, so the next request for this character tries again.
  if (err != 0) return nullptr;

  auto g = std::make_shared<CGlyph>();
  const FT_Bitmap& bm = slot->bitmap;
  g->left = slot->bitmap_left;
  g->top = slot->bitmap_top;
  g->width = int(bm.width);
  g->rows = int(bm.rows);
  // 26.6 units to whole pixels: 448 becomes 7.
  g->advance = int(slot->advance.x >> 6);
  g->coverage.assign(size_t(g->width) * size_t(g->rows), 0);
  const int pitch = std::abs(bm.pitch);
  for (int y = 0; y < g->rows; ++y) {
    // A negative pitch means rows run bottom-up, so they are read in reverse: with 10 rows, output
    // row 0 takes stored row 9.
    const unsigned char* row = bm.buffer + ptrdiff_t(bm.pitch < 0 ? g->rows - 1 - y : y) * pitch;
    uint8_t* out = g->coverage.data() + size_t(y) * size_t(g->width);
    for (int x = 0; x < g->width; ++x) {
      switch (bm.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
          // The leftmost pixel is the highest bit: x 10 is bit 5 of byte 1.
          out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 ? 255 : 0;
          break;
        case FT_PIXEL_MODE_GRAY:
          // Other grey ranges are stretched to 0..255: with 17 levels, value 16 gives 255. The
          // maximum guards against dividing by zero.
          out[x] = bm.num_grays == 256 ? row[x]
                                       : uint8_t(row[x] * 255 / std::max(1, bm.num_grays - 1));
          break;
        case FT_PIXEL_MODE_GRAY2:
          // Multiplying by 85 takes the 2-bit range 0..3 to 0..255; 17 does the same for 0..15
          // below.
          out[x] = uint8_t(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
          break;
        case FT_PIXEL_MODE_GRAY4:
          out[x] = uint8_t(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
          break;
        case FT_PIXEL_MODE_BGRA:
          // Colour glyphs keep only their alpha, the fourth byte, as coverage.
          out[x] = row[4 * x + 3];
          break;
        default:
          break;
      }
    }
  }
  // Glyphs already handed out survive this, as callers hold shared pointers.
  if (impl_->glyphs.size() >= kMaxGlyphsPerFont) impl_->glyphs.clear();
  impl_->glyphs.emplace(key, g);
  return g;
}

const char* CharsetLanguage(uint32_t charset) {
  switch (charset) {
    case 128: return "ja";
    case 134: return "zh-cn";
    case 136: return "zh-tw";
    case 129: return "ko";
    default: return "";
  }
}

std::shared_ptr<const CFont> FontCreate(const CFontRequest& request) {
  const std::string face = Utf8Face(request.face);
  const char* lang = CharsetLanguage(request.charset);
  // Clamped before the key is made, so 6000 and 5000 share one font. It also keeps the negation of
  // a negative size below from overflowing.
  const int size = std::clamp(request.size, -kMaxCellHeight, kMaxCellHeight);
  std::string key = MatchKey(face, request.bold, request.italic, lang);
  // Line styles and anti-aliasing are stored in the font, so they must be part of the key. The
  // character set enters through its language alone: 0 and 1 lead to the same font.
  key += '\n' + std::to_string(size) + (request.underline ? 'u' : '-') +
         (request.strikeOut ? 's' : '-') + (request.aa ? 'a' : '-');

  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  auto it = lib.fonts.find(key);
  if (it != lib.fonts.end()) return it->second;
  if (!InitLocked(lib)) return nullptr;
  const Match* m = MatchLocked(lib, face, request.bold, request.italic, lang);
  if (m == nullptr) return nullptr;
  FaceFile* f = OpenFace(lib, m->primary.file, m->primary.index);
  if (f == nullptr) return nullptr;

  auto* impl = new CFont::Impl;
  impl->match = m;
  const int cell = size == 0 ? kStockCellHeight : size;
  // A size of 20 searches for the largest em whose cell fits 20 pixels, while -20 uses an em of 20
  // directly.
  impl->ppem = cell > 0 ? EmForCell(*f, cell) : -cell;
  // The em search leaves the probe active, so this must precede the metrics, which are read from
  // the active size.
  if (!ActivateSize(*f, impl->ppem)) {
    delete impl;
    return nullptr;
  }
  std::shared_ptr<CFont> font(new CFont(impl));
  CFontMetrics& mt = font->metrics_;
  mt.ppem = impl->ppem;
  CellOf(f->face, &mt.ascent, &mt.descent);
  mt.height = mt.ascent + mt.descent;
  if (FT_IS_SCALABLE(f->face)) {
    // Scales font units to 26.6 pixels through FT_MulFix.
    const FT_Fixed ys = f->face->size->metrics.y_scale;
    mt.underlineThick = std::max(1, Pixels26(FT_MulFix(f->face->underline_thickness, ys)));
    // FreeType gives the line's centre, negative below the baseline. Flipping the sign and taking
    // off half the thickness yields the top edge: a centre 2 pixels down with thickness 2 starts
    // at row 1.
    mt.underlineTop = Pixels26(-FT_MulFix(f->face->underline_position, ys)) - mt.underlineThick / 2;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
    // FreeType marks an absent OS/2 table with version 0xFFFF. In that case, or without a
    // strike-out size, the line is placed from the ascent: 13 with thickness 1 gives 3 + 1 = 4
    // rows above the baseline.
    if (os2 != nullptr && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
      mt.strikeThick = std::max(1, Pixels26(FT_MulFix(os2->yStrikeoutSize, ys)));
      mt.strikeTop = Pixels26(FT_MulFix(os2->yStrikeoutPosition, ys));
    } else {
      mt.strikeThick = mt.underlineThick;
      mt.strikeTop = mt.ascent * 3 / 10 + mt.strikeThick;
    }
  } else {
    // Bitmap-only faces have no scalable line data, so thickness stays 1 and positions come from
    // the cell: descent 3 puts the underline at row 1, ascent 12 the strike-out at 5.
    mt.underlineTop = std::max(0, mt.descent - 2);
    mt.strikeTop = mt.ascent / 3 + 1;
  }
  // Both lines stay inside the cell, as every character box is the cell.
  mt.underlineThick = std::min(mt.underlineThick, std::max(1, mt.descent));
  // Needs the thickness already limited above: with descent 3 and thickness 1 the line starts at
  // row 2 at the latest. A descent of 0 gives row 0.
  mt.underlineTop = std::clamp(mt.underlineTop, 0, std::max(0, mt.descent - mt.underlineThick));
  mt.strikeTop = std::clamp(mt.strikeTop, 1, std::max(1, mt.ascent));
  font->underline_ = request.underline;
  font->strikeOut_ = request.strikeOut;
  font->aa_ = request.aa;
  lib.impls.push_back(impl);
  lib.fonts.emplace(key, font);
  return font;
}

// The first call makes both fonts, whichever is asked for, and a null result would be kept as
// well. FontCreate takes the library lock, so do not call this while holding it.
std::shared_ptr<const CFont> FontStock(TStockFont which) {
  static const std::shared_ptr<const CFont> gui = [] {
    CFontRequest r;
    r.face = L"sans-serif";
    r.size = kStockCellHeight;
    return FontCreate(r);
  }();
  static const std::shared_ptr<const CFont> system = [] {
    CFontRequest r;
    r.face = L"sans-serif";
    r.size = 16;
    r.bold = true;
    return FontCreate(r);
  }();
  return which == STOCK_SYSTEM ? system : gui;
}

// Uses the same match cache as FontCreate but does not open the file, so a name returned here is
// no proof that FreeType can load it.
std::string FontMatchFile(const std::wstring& face, bool bold, bool italic, uint32_t charset) {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  if (!InitLocked(lib)) return {};
  const Match* m = MatchLocked(lib, Utf8Face(face), bold, italic, CharsetLanguage(charset));
  return m != nullptr ? m->primary.file : std::string();
}

std::vector<CFontFamilyNames> FontFamilies() {
  std::vector<CFontFamilyNames> out;
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  if (!InitLocked(lib)) return out;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Patterns alike in these three properties are listed once, so adding a property such as the
  // style would split families into more entries.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_LANG, nullptr);
  FcFontSet* set = pat != nullptr && objects != nullptr ? FcFontList(lib.config, pat, objects) : nullptr;
  // The order sets the priority, since the search stops at the first hit: a font covering both
  // Japanese and Korean is given 128.
  static const uint32_t kCharsets[] = {128, 134, 136, 129};
  for (int i = 0; set != nullptr && i < set->nfont; ++i) {
    CFontFamilyNames f;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
      if (name != nullptr) f.names.push_back(utf8_to_unicode(reinterpret_cast<const char*>(name)));
    }
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &langs) == FcResultMatch && langs != nullptr) {
      for (uint32_t cs : kCharsets) {
        // Asks for an exact match of language and territory, so a font that supports just another
        // territory's Chinese does not count for zh-cn.
        if (FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(CharsetLanguage(cs))) == FcLangEqual) {
          f.charset = cs;
          break;
        }
      }
    }
    if (!f.names.empty()) out.push_back(std::move(f));
  }
  if (set != nullptr) FcFontSetDestroy(set);
  if (objects != nullptr) FcObjectSetDestroy(objects);
  if (pat != nullptr) FcPatternDestroy(pat);
  return out;
}

void FontClearGlyphs() {
  Library& lib = Lib();
  std::lock_guard<std::mutex> lock(lib.mu);
  // Iterates over raw pointers, which works because an Impl is never freed once it is listed.
  // Glyphs still held by callers stay alive.
  for (CFont::Impl* impl : lib.impls) impl->glyphs.clear();
}

}  // namespace kelm
