/*
 * Holds the ICC profiles of a document and converts pixels between them with Little CMS. Profiles
 * are opened into slots together with a copy of their bytes, transforms are built from the slots
 * on demand, and the image functions run those transforms row by row in place. Opening or clearing
 * a profile does not touch a transform already built, so RefreshTransform has to follow before the
 * change shows. A conversion that finds no transform sets a flag in badTransform, and later runs
 * of that type are refused until InitBadTransform resets it.
 */
#include "dizov/engine/engine_cms.h"

#include <lcms2.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dizov/model/dizov_control.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/format/icc_embedded.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_32.h"

namespace kelm {

namespace {

// Packing of each transform's input and output, indexed by TransformType.
constexpr cmsUInt32Number kFormatIn[3] = {TYPE_RGB_8, TYPE_RGB_8, TYPE_CMYK_16};
constexpr cmsUInt32Number kFormatOut[3] = {TYPE_RGB_8, TYPE_CMYK_16, TYPE_RGB_8};
// Bytes per pixel, which must agree with the formats above: three 8-bit channels make 3, four
// 16-bit channels make 8.
constexpr uint64_t kBytesIn[3] = {3, 3, 8};
constexpr uint64_t kBytesOut[3] = {3, 8, 3};

cmsHPROFILE Handle(void* p) { return static_cast<cmsHPROFILE>(p); }

// Takes the slot by reference and nulls it, so closing the same slot twice does nothing the second
// time.
void CloseProfile(void*& p) {
  if (p != nullptr) cmsCloseProfile(Handle(p));
  p = nullptr;
}

// Little CMS takes 32-bit pixel counts: longer runs go in pieces.
void DoTransform(void* xform, int type, const void* in, void* out, uint64_t count) {
  const auto* src = static_cast<const uint8_t*>(in);
  auto* dst = static_cast<uint8_t*>(out);
  // A count of 2^30 + 5 runs as one piece of 2^30 and one of 5. A full CMYK piece spans 2^33
  // bytes, so the pointer steps need the 64-bit sizes from the tables.
  constexpr uint64_t kPiece = uint64_t{1} << 30;
  while (count > 0) {
    const uint64_t n = count < kPiece ? count : kPiece;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(xform), src, dst, cmsUInt32Number(n));
    src += n * kBytesIn[type];
    dst += n * kBytesOut[type];
    count -= n;
  }
}

// Row buffers of one conversion call; null when the allocation failed.
std::unique_ptr<uint8_t[]> RowBuffer(uint64_t bytes) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

// Packs the colour channels in the r, g, b order that TYPE_RGB_8 expects, whatever their order in
// the pixel.
void GatherRGB(const TBpp32* p, int n, uint8_t* rgb) {
  for (int i = 0; i < n; ++i, rgb += 3) {
    rgb[0] = p[i].r;
    rgb[1] = p[i].g;
    rgb[2] = p[i].b;
  }
}

// Writes back only r, g and b, so anything else stored in the pixel survives the conversion.
void ScatterRGB(const uint8_t* rgb, int n, TBpp32* p) {
  for (int i = 0; i < n; ++i, rgb += 3) {
    p[i].r = rgb[0];
    p[i].g = rgb[1];
    p[i].b = rgb[2];
  }
}

// A false result tells the callers to leave the image as it is. The clip must succeed before any
// row address is taken.
bool ClipToImage(const CImage32* image, const NRECT& rect, TClipFillInfo* clip) {
  if (image == nullptr || !image->HasPixels()) return false;
  const TClipSize size{image->Width(), image->Height()};
  *clip = TClipFillInfo{rect.x, rect.y, rect.width, rect.height};
  return ClipFillInfo(&size, clip);
}

std::wstring EnvPath(const char* name) {
  // getenv gives null for an unset variable, which is turned into an empty string here.
  const char* v = std::getenv(name);
  return v != nullptr ? utf8_to_unicode(v) : std::wstring();
}

}  // namespace

CDizovEngineCMS::CDizovEngineCMS() { InitProfileDispSRGB(); }

CDizovEngineCMS::~CDizovEngineCMS() {
  // Little CMS handles are plain pointers with no owner of their own, so both kinds have to be
  // released by hand.
  DeleteTransforms();
  for (void*& p : profile) CloseProfile(p);
}

void CDizovEngineCMS::InitProfileDispSRGB() {
  CloseProfile(profile[PROFILE_SRGB]);
  // A generated profile has no source bytes, so its data stays empty. If creation fails, the slot
  // is left null and unnamed.
  profileData[PROFILE_SRGB].clear();
  profileName[PROFILE_SRGB].clear();
  profile[PROFILE_SRGB] = cmsCreate_sRGBProfile();
  if (profile[PROFILE_SRGB] != nullptr) {
    profileName[PROFILE_SRGB] = GetProfileName(profile[PROFILE_SRGB]);
  }
}

void CDizovEngineCMS::Copy(const CDizovEngineCMS& other) {
  if (&other != this) {
    // Profiles are reopened from their bytes rather than sharing the handle, since each object
    // closes its own. A slot that is empty in the other object leaves this one's profile in place.
    if (other.HasProfileDisp() && !other.profileData[PROFILE_DISP].empty()) {
      OpenProfile(PROFILE_DISP, other.profileData[PROFILE_DISP].data(),
                  other.profileData[PROFILE_DISP].size());
    }
    for (Profile slot : {PROFILE_RGB, PROFILE_CMYK}) {
      if (other.profile[slot] != nullptr && !other.profileData[slot].empty()) {
        OpenProfile(slot, other.profileData[slot].data(), other.profileData[slot].size());
      }
    }
    enabled = other.enabled;
    cmykSoftProof = other.cmykSoftProof;
    intent = other.intent;
    blackPoint = other.blackPoint;
    useMonitorProfile = other.useMonitorProfile;
  }
  // Needed after the settings are copied, because the intent is fixed into a transform when it is
  // built. Copying an object to itself does only this step.
  RefreshTransform();
}

// ---- Profiles ----

bool CDizovEngineCMS::OpenProfile(Profile slot, const void* data, uint64_t size) {
  if (slot < 0 || slot > 3) return false;
  // A new profile may make a failed conversion possible, so the failure flags are dropped first.
  InitBadTransform();
  // The slot is emptied before the new data is checked, so any later failure leaves it without a
  // profile. The data must not point into this slot's own profileData, which is freed here.
  ClearProfile(slot);
  // Little CMS takes the size as 32 bits, so a larger block is refused rather than cut short.
  if (data == nullptr || size == 0 || size > UINT32_MAX) return false;
  cmsHPROFILE h = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
  if (h == nullptr) return false;
  try {
    const auto* bytes = static_cast<const uint8_t*>(data);
    profileData[slot].assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    // The handle is not in the slot yet, so it has to be closed here or it would leak.
    cmsCloseProfile(h);
    return false;
  }
  profile[slot] = h;
  profileName[slot] = GetProfileName(h);
  return true;
}

void CDizovEngineCMS::ClearProfile(Profile slot) {
  if (slot < 0 || slot > 3) return;
  CloseProfile(profile[slot]);
  // Swapping with a temporary releases the memory, which clear() alone would keep as capacity.
  std::vector<uint8_t>().swap(profileData[slot]);
  profileName[slot].clear();
}

bool CDizovEngineCMS::CheckICCProfile(const void* data, uint64_t size, ColorMode* mode,
                                      std::string* name) {
  if (data == nullptr || size == 0 || size > UINT32_MAX) return false;
  cmsHPROFILE h = cmsOpenProfileFromMem(data, cmsUInt32Number(size));
  if (h == nullptr) return false;
  const cmsColorSpaceSignature space = cmsGetColorSpace(h);
  const bool rgb = space == cmsSigRgbData;    // 0x52474220 "RGB "
  const bool cmyk = space == cmsSigCmykData;  // 0x434D594B "CMYK"
  // The mode is written only for RGB and CMYK. For any other colour space it keeps the caller's
  // value and the result is false, though the name is still filled in.
  if (mode != nullptr && rgb) *mode = COLOR_RGB;
  if (mode != nullptr && cmyk) *mode = COLOR_CMYK;
  if (name != nullptr) *name = GetProfileName(h);
  cmsCloseProfile(h);
  return rgb || cmyk;
}

std::string CDizovEngineCMS::GetProfileName(void* profileHandle) {
  if (profileHandle == nullptr) return {};
  // No language or country preference: the first description the profile holds.
  static const char kNoCode[3] = {0, 0, 0};
  char text[256] = {};
  cmsGetProfileInfoASCII(Handle(profileHandle), cmsInfoDescription, kNoCode, kNoCode, text,
                         sizeof text);
  // The buffer starts zeroed and ends in a zero, so a failed query gives an empty name and a long
  // one is cut to 255 characters.
  text[sizeof text - 1] = 0;
  return text;
}

std::wstring CDizovEngineCMS::GetICCDirectory() {
  // The XDG base directories (ignoring relative values, as the XDG rules ask), then the older
  // per-user folder that colour tools also read.
  std::vector<std::wstring> candidates;
  const std::wstring home = EnvPath("HOME");
  std::wstring dataHome = EnvPath("XDG_DATA_HOME");
  if (dataHome.empty() || dataHome[0] != L'/') {
    dataHome = home.empty() ? std::wstring() : home + L"/.local/share";
  }
  if (!dataHome.empty()) candidates.push_back(dataHome + L"/icc");
  if (!home.empty()) candidates.push_back(home + L"/.color/icc");
  std::wstring dataDirs = EnvPath("XDG_DATA_DIRS");
  if (dataDirs.empty()) dataDirs = L"/usr/local/share:/usr/share";
  size_t at = 0;
  // The bound includes the end of the string so that the last entry is handled. "/a:/b" gives "/a"
  // at 0 and "/b" at 3, then at becomes 6 and the loop stops. Empty and relative entries are
  // skipped.
  while (at <= dataDirs.size()) {
    size_t end = dataDirs.find(L':', at);
    if (end == std::wstring::npos) end = dataDirs.size();
    const std::wstring dir = dataDirs.substr(at, end - at);
    if (!dir.empty() && dir[0] == L'/') candidates.push_back(dir + L"/color/icc");
    at = end + 1;
  }
  // The order of the candidates is their priority: the first folder that exists wins, and an empty
  // string means none does.
  for (const std::wstring& c : candidates) {
    if (IsFolderExists(c)) return c;
  }
  return {};
}

bool CDizovEngineCMS::LoadEmbeddedRGB(const std::vector<uint8_t>& bytes) {
  // A profile that the settings would refuse is not opened, and the working profile stays.
  if (!CheckICCProfile(bytes.data(), bytes.size(), nullptr, nullptr)) return false;
  if (!OpenProfile(PROFILE_RGB, bytes.data(), bytes.size())) return false;
  RefreshTransform();
  // Colour management is switched on only if a display transform can really be built; otherwise
  // the setting stays as it was.
  if (CanTransformDisp()) enabled = true;
  return true;
}

bool CDizovEngineCMS::OpenProfilePNG(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  const bool found = ReadPngIccProfile(path, &bytes);
  if (!bytes.empty()) LoadEmbeddedRGB(bytes);
  // Reports what the reader found, not whether the profile could be opened.
  return found;
}

bool CDizovEngineCMS::OpenProfileJpeg(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (ReadJpegIccProfile(path, &bytes)) LoadEmbeddedRGB(bytes);
  return false;
}

// ---- Settings ----

int32_t CDizovEngineCMS::IntentLCMS() const {
  switch (intent) {
    case INTENTTYPE_SATURATION:
      return INTENT_SATURATION;
    case INTENTTYPE_RELATIVE:
      return INTENT_RELATIVE_COLORIMETRIC;
    case INTENTTYPE_ABSOLUTE:
      return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
      return INTENT_PERCEPTUAL;
  }
}

void CDizovEngineCMS::InitBadTransform() {
  // Relaxed order is enough because the flags guard no other data.
  for (auto& b : badTransform) b.store(false, std::memory_order_relaxed);
}

bool CDizovEngineCMS::CheckPngChunkType(const void* a, const void* b) {
  // Both pointers must have four readable bytes; no terminator is looked for.
  return std::memcmp(a, b, 4) == 0;
}

// ---- Transforms ----

void CDizovEngineCMS::DeleteTransforms() {
  // Must not overlap a running conversion, which uses these handles without a lock. Nulling each
  // entry is what lets CreateTransform build it again.
  for (void*& t : transform) {
    if (t != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(t));
    t = nullptr;
  }
}

void CDizovEngineCMS::RefreshTransform() {
  // Deletion comes first because CreateTransform leaves an existing transform alone, and stale
  // ones would survive a change of profile or intent.
  DeleteTransforms();
  InitBadTransform();
  CreateTransformAll();
}

// The profiles stay open, so the next CanTransform call builds the transform again.
void CDizovEngineCMS::FreeTransform() { DeleteTransforms(); }

void CDizovEngineCMS::CreateTransform(TransformType type) {
  if (type < 0 || type > 2) return;
  std::lock_guard<std::mutex> lock(buildMutex_);
  // Tested under the lock, so when two threads ask for the same transform the second finds it
  // built and does not leak a duplicate.
  if (transform[type] != nullptr) return;
  // RGB to display, RGB to CMYK and CMYK to display each take their ends from the slots here. If
  // either end is missing the entry stays null, which callers read as not available.
  void* in = type == TRANSFORM_CMYK_DISP ? profile[PROFILE_CMYK] : profile[PROFILE_RGB];
  void* out = type == TRANSFORM_RGB_CMYK ? profile[PROFILE_CMYK] : ProfileDisp();
  if (in == nullptr || out == nullptr) return;
  transform[type] = cmsCreateTransform(Handle(in), kFormatIn[type], Handle(out), kFormatOut[type],
                                       cmsUInt32Number(IntentLCMS()), TransformFlagLCMS());
}

void CDizovEngineCMS::CreateTransformAll() {
  CreateTransform(TRANSFORM_RGB_DISP);
  CreateTransform(TRANSFORM_RGB_CMYK);
  CreateTransform(TRANSFORM_CMYK_DISP);
}

bool CDizovEngineCMS::CanTransform(TransformType type) {
  if (type < 0 || type > 2) return false;
  // Asking also builds, so this is not a plain query and the first call can be slow.
  CreateTransform(type);
  return transform[type] != nullptr;
}

bool CDizovEngineCMS::CanTransformDisp() { return CanTransform(TRANSFORM_RGB_DISP); }

bool CDizovEngineCMS::CanTransformCMYK() {
  // Both results are taken before they are combined, so the second transform is built even when
  // the first fails.
  const bool toCmyk = CanTransform(TRANSFORM_RGB_CMYK);
  const bool fromCmyk = CanTransform(TRANSFORM_CMYK_DISP);
  return toCmyk && fromCmyk;
}

void CDizovEngineCMS::PrepareTransformAuto() {
  if (!enabled || !CanTransformDisp()) return;
  // Called for its building effect alone; the result is not needed, as TransformAuto asks again.
  if (cmykSoftProof) CanTransformCMYK();
}

bool CDizovEngineCMS::RunBuilt(TransformType type, const void* input, void* output,
                               uint64_t count) {
  if (badTransform[type].load(std::memory_order_relaxed)) return false;
  // Builds nothing itself: callers must have created the transform first, or this type is marked
  // bad and refused from then on.
  if (transform[type] == nullptr) {
    badTransform[type].store(true, std::memory_order_relaxed);
    return false;
  }
  DoTransform(transform[type], type, input, output, count);
  return true;
}

bool CDizovEngineCMS::Transform(TransformType type, const void* input, void* output,
                                uint64_t count) {
  // Testing the flag first spares a failed type the lock and another attempt at building.
  if (type < 0 || type > 2 || badTransform[type].load(std::memory_order_relaxed)) return false;
  CreateTransform(type);
  return RunBuilt(type, input, output, count);
}

void CDizovEngineCMS::TransformAuto(CImage32* image) {
  if (image != nullptr) TransformAuto(image, NRECT(0, 0, image->Width(), image->Height()));
}

void CDizovEngineCMS::TransformAuto(CImage32* image, const NRECT& rect) {
  if (!enabled || !CanTransformDisp()) return;
  // When the CMYK pair cannot be built, soft proofing falls back to the plain display conversion.
  if (cmykSoftProof && CanTransformCMYK()) {
    TransformSoftProof(image, rect);
  } else {
    TransformDisp(image, rect);
  }
}

void CDizovEngineCMS::TransformDisp(CImage32* image, const NRECT& rect) {
  if (!CanTransformDisp()) return;
  TClipFillInfo clip;
  if (!ClipToImage(image, rect, &clip)) return;
  const uint64_t w = uint64_t(clip.width);
  // One pair of row buffers serves all rows: a clip 100 pixels wide takes 300 bytes each. If
  // either allocation fails the image is untouched.
  auto in = RowBuffer(w * 3);
  auto out = RowBuffer(w * 3);
  if (!in || !out) return;
  for (int y = clip.y; y < clip.y + clip.height; ++y) {
    TBpp32* row = image->PixelAddressNC(clip.x, y);
    GatherRGB(row, clip.width, in.get());
    // A row is written back only after a successful run, so a failure leaves its original colours.
    if (RunBuilt(TRANSFORM_RGB_DISP, in.get(), out.get(), w))
      ScatterRGB(out.get(), clip.width, row);
  }
}

void CDizovEngineCMS::TransformSoftProof(CImage32* image, const NRECT& rect) {
  if (!CanTransformCMYK()) return;
  TClipFillInfo clip;
  if (!ClipToImage(image, rect, &clip)) return;
  const uint64_t w = uint64_t(clip.width);
  // CMYK needs 8 bytes a pixel, so 100 pixels take 800 bytes between the two steps.
  auto cmyk = RowBuffer(w * 8);
  auto in = RowBuffer(w * 3);
  auto out = RowBuffer(w * 3);
  if (!cmyk || !in || !out) return;
  for (int y = clip.y; y < clip.y + clip.height; ++y) {
    TBpp32* row = image->PixelAddressNC(clip.x, y);
    GatherRGB(row, clip.width, in.get());
    // The colours pass through CMYK and on to the display, which shows what the print profile does
    // to them. Both steps must succeed before the row is overwritten.
    if (RunBuilt(TRANSFORM_RGB_CMYK, in.get(), cmyk.get(), w) &&
        RunBuilt(TRANSFORM_CMYK_DISP, cmyk.get(), out.get(), w)) {
      ScatterRGB(out.get(), clip.width, row);
    }
  }
}

void CDizovEngineCMS::RGB8_To_CMYK16(const uint8_t* rgb, uint16_t* cmyk, int32_t count) {
  // On every early return the output is left unwritten, so the caller must not count on it being
  // filled. It needs room for four 16-bit values per pixel.
  if (!CanTransformDisp()) return;
  if (!cmykSoftProof || badTransform[TRANSFORM_RGB_CMYK].load(std::memory_order_relaxed)) return;
  CreateTransform(TRANSFORM_RGB_CMYK);
  if (transform[TRANSFORM_RGB_CMYK] == nullptr) {
    badTransform[TRANSFORM_RGB_CMYK].store(true, std::memory_order_relaxed);
    return;
  }
  // The sign is tested before the cast, since a negative count would become a huge unsigned one.
  if (count > 0)
    DoTransform(transform[TRANSFORM_RGB_CMYK], TRANSFORM_RGB_CMYK, rgb, cmyk, uint64_t(count));
}

// Swatches and previews are drawn in document colours: they go through the same display
// conversion as the canvas, so a colour looks alike in both. The control is shared by every
// document, so the document whose colour management applies is named by the caller.
void CDizovControl::ApplyCMS(CDizovEngineCMS* cms, CImage32* image) {
  // Without a document or with its colour management off, the image keeps its document colours.
  if (cms == nullptr || image == nullptr || !cms->Enabled()) return;
  cms->TransformAuto(image);
}

}  // namespace kelm
