// Companion 6: colour management over ICC profiles with Little CMS 2. Four profile slots (the
// built-in sRGB display profile, the monitor profile, the CMYK profile and the RGB working
// profile), the user's settings and three transforms built from them. Document pixels are in the
// RGB working space: without a working profile nothing is ever converted.
//
// The profile and transform handles are Little CMS handles, kept as void pointers so that this
// header does not pull in lcms2.h.
//
// Threads: profiles and settings change on one thread only. The compositor runs the colour pass
// from several slice jobs at once; it calls PrepareTransformAuto on the calling thread before the
// jobs start, and transforms are built under a mutex, so jobs only ever read built transforms.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kelm/base/rect.h"

namespace kelm {

class CImage32;

class CDizovEngineCMS {
 public:
  enum Profile : int32_t { PROFILE_SRGB = 0, PROFILE_DISP = 1, PROFILE_CMYK = 2, PROFILE_RGB = 3 };
  enum TransformType : int32_t {
    TRANSFORM_RGB_DISP = 0,   // 8-bit R, G, B to 8-bit R, G, B
    TRANSFORM_RGB_CMYK = 1,   // 8-bit R, G, B to 16-bit C, M, Y, K (machine byte order)
    TRANSFORM_CMYK_DISP = 2,  // 16-bit C, M, Y, K to 8-bit R, G, B
  };
  // Not INTENT_*: lcms2.h defines those names as macros with other values.
  enum IntentType : int32_t {
    INTENTTYPE_PERCEPTUAL = 0,
    INTENTTYPE_SATURATION = 1,
    INTENTTYPE_RELATIVE = 2,
    INTENTTYPE_ABSOLUTE = 3,
  };
  enum ColorMode : int32_t { COLOR_RGB = 0, COLOR_CMYK = 1 };

  // Little CMS's black-point-compensation flag.
  static constexpr uint32_t kFlagBlackPoint = 0x2000;

  // Slot 0 holds the built-in sRGB profile; everything else starts empty and off.
  CDizovEngineCMS();
  ~CDizovEngineCMS();
  CDizovEngineCMS(const CDizovEngineCMS&) = delete;
  CDizovEngineCMS& operator=(const CDizovEngineCMS&) = delete;

  // Closes slot 0 and creates the built-in sRGB profile into it, named by its description.
  void InitProfileDispSRGB();
  // Opens the other's display, RGB and CMYK profiles from their bytes (slots it lacks are left
  // as they are here), copies the five settings and rebuilds the transforms.
  void Copy(const CDizovEngineCMS& other);
  void Copy(const CDizovEngineCMS* other) {
    if (other != nullptr) Copy(*other);
  }

  // ---- Profiles ----

  // Clears the bad marks and replaces the slot's profile by the bytes; false (slot left empty)
  // when they are no profile, false at once for a slot above 3. Transforms are not rebuilt.
  bool OpenProfile(Profile slot, const void* data, uint64_t size);
  bool OpenProfileDisp(const void* data, uint64_t size) {
    return OpenProfile(PROFILE_DISP, data, size);
  }
  bool OpenProfileRGB(const void* data, uint64_t size) {
    return OpenProfile(PROFILE_RGB, data, size);
  }
  bool OpenProfileCMYK(const void* data, uint64_t size) {
    return OpenProfile(PROFILE_CMYK, data, size);
  }
  // Closes the slot and empties its bytes and name; transforms and marks stay.
  void ClearProfile(Profile slot);
  void ClearProfileDisp() { ClearProfile(PROFILE_DISP); }
  void ClearProfileRGB() { ClearProfile(PROFILE_RGB); }
  void ClearProfileCMYK() { ClearProfile(PROFILE_CMYK); }

  bool HasProfileDisp() const {
    return profile[PROFILE_DISP] != nullptr || profile[PROFILE_SRGB] != nullptr;
  }
  bool HasProfileRGB() const { return profile[PROFILE_RGB] != nullptr; }
  bool HasProfileCMYK() const { return profile[PROFILE_CMYK] != nullptr; }
  // Slot 1's bytes, also while the display uses the built-in profile.
  const std::vector<uint8_t>& ProfileDataDisp() const { return profileData[PROFILE_DISP]; }
  const std::vector<uint8_t>& ProfileDataRGB() const { return profileData[PROFILE_RGB]; }
  const std::vector<uint8_t>& ProfileDataCMYK() const { return profileData[PROFILE_CMYK]; }
  // The display is slot 1 when monitor use is on and slot 1 is open, else slot 0.
  void* ProfileDisp() const { return profile[DispSlot()]; }
  void* ProfileRGB() const { return profile[PROFILE_RGB]; }
  void* ProfileCMYK() const { return profile[PROFILE_CMYK]; }
  std::string ProfileNameDisp() const { return profileName[DispSlot()]; }
  std::string ProfileNameRGB() const { return profileName[PROFILE_RGB]; }
  std::string ProfileNameCMYK() const { return profileName[PROFILE_CMYK]; }

  // True for an RGB or CMYK profile, with its mode and description; false (nothing changed) for
  // bytes that are no profile. Another colour space gives false with the name set and the mode
  // unchanged.
  static bool CheckICCProfile(const void* data, uint64_t size, ColorMode* mode, std::string* name);
  // The description of an open profile (at most 255 characters); empty for null.
  static std::string GetProfileName(void* profileHandle);
  // The user's colour-profile folder: the first existing of $XDG_DATA_HOME/icc (default
  // ~/.local/share/icc), ~/.color/icc and <dir>/color/icc for each dir of $XDG_DATA_DIRS
  // (default /usr/local/share:/usr/share). Empty when none exists.
  static std::wstring GetICCDirectory();

  // Read the profile embedded in a PNG (iCCP) or JPEG (APP2 "ICC_PROFILE") file into slot 3,
  // rebuild the transforms and switch colour management on when the display transform exists.
  // PNG: true when an iCCP chunk was found, whether or not it gave a profile. JPEG: always false.
  bool OpenProfilePNG(const std::wstring& path);
  bool OpenProfileJpeg(const std::wstring& path);

  // ---- Settings (no setter rebuilds transforms: call RefreshTransform after a change) ----

  bool Enabled() const { return enabled; }
  void SetEnabled(bool on) { enabled = on; }
  bool CMYKSoftProof() const { return cmykSoftProof; }
  void SetCMYKSoftProof(bool on) { cmykSoftProof = on; }
  IntentType Intent() const { return intent; }
  void SetIntent(IntentType value) { intent = value; }
  bool BlackPoint() const { return blackPoint; }
  void SetBlackPoint(bool on) { blackPoint = on; }
  bool UseMonitorProfile() const { return useMonitorProfile; }
  void SetUseMonitorProfile(bool on) { useMonitorProfile = on; }

  // The Little CMS intent: 1 -> 2, 2 -> 1, 3 -> 3, anything else 0.
  int32_t IntentLCMS() const;
  // kFlagBlackPoint when black-point compensation is on, else 0.
  uint32_t TransformFlagLCMS() const { return blackPoint ? kFlagBlackPoint : 0; }
  void InitBadTransform();
  // True when the first four bytes are equal.
  static bool CheckPngChunkType(const void* a, const void* b);

  // ---- Transforms ----

  // Deletes the transforms, clears the marks and builds 0, 1 and 2 where their profiles exist.
  void RefreshTransform();
  // Deletes the transforms; the marks stay.
  void FreeTransform();
  // Builds that transform if it is null and its profiles are open; types above 2 do nothing.
  // Safe to call from several threads at once.
  void CreateTransform(TransformType type);
  void CreateTransformAll();
  bool CanTransform(TransformType type);
  bool CanTransformDisp();
  bool CanTransformCMYK();
  // Builds, on the calling thread, every transform that TransformAuto needs with the present
  // settings (none while off; the display transform; the two CMYK transforms too under soft
  // proof). The compositor calls it before it starts slice jobs that run the colour pass.
  void PrepareTransformAuto();

  // Runs the transform over count pixels; false when the type is above 2 or marked bad, or the
  // transform cannot be built (which marks it bad).
  bool Transform(TransformType type, const void* input, void* output, uint64_t count);
  // Convert B, G, R of each pixel of the rectangle in place (clipped to the image); alpha stays.
  void TransformDisp(CImage32* image, const NRECT& rect);
  void TransformSoftProof(CImage32* image, const NRECT& rect);
  // The display conversion: nothing while off or without a display transform; through the CMYK
  // profile under soft proof when both CMYK transforms exist; else the display transform. The
  // compositor's colour pass on a 32-bit slice.
  void TransformAuto(CImage32* image);
  void TransformAuto(CImage32* image, const NRECT& rect);
  // One row of packed 8-bit R, G, B to 16-bit C, M, Y, K; writes nothing unless the display
  // transform exists, soft proof is on and the CMYK transform can be built.
  void RGB8_To_CMYK16(const uint8_t* rgb, uint16_t* cmyk, int32_t count);

  // ---- State, in the order the document keeps it ----

  bool enabled = false;
  bool cmykSoftProof = false;
  IntentType intent = INTENTTYPE_PERCEPTUAL;
  bool blackPoint = true;
  bool useMonitorProfile = true;
  std::array<void*, 3> transform{};
  std::array<void*, 4> profile{};
  std::array<std::string, 4> profileName;
  std::array<std::vector<uint8_t>, 4> profileData;
  // Atomic: slice jobs may mark a transform that cannot be built while others read the marks.
  std::array<std::atomic<bool>, 3> badTransform{};

 private:
  int DispSlot() const {
    return useMonitorProfile && profile[PROFILE_DISP] != nullptr ? PROFILE_DISP : PROFILE_SRGB;
  }
  void DeleteTransforms();
  // Runs a transform that the caller has built already; a missing one is marked bad.
  bool RunBuilt(TransformType type, const void* input, void* output, uint64_t count);
  // Opens an embedded profile as the working profile and switches colour management on when the
  // display transform can be built; bytes that CheckICCProfile refuses change nothing.
  bool LoadEmbeddedRGB(const std::vector<uint8_t>& bytes);

  // Guards building transforms: concurrent colour passes may find one missing at once.
  std::mutex buildMutex_;
};

}  // namespace kelm
