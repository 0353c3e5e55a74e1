#include "dizov/engine/engine_cms.h"

#include "kelm/image/img_32.h"

namespace kelm {

CDizovEngineCMS::CDizovEngineCMS() {}
CDizovEngineCMS::~CDizovEngineCMS() {}
void CDizovEngineCMS::InitProfileDispSRGB() {}
void CDizovEngineCMS::Copy(const CDizovEngineCMS&) {}
bool CDizovEngineCMS::OpenProfile(Profile, const void*, uint64_t) { return false; }
void CDizovEngineCMS::ClearProfile(Profile) {}
bool CDizovEngineCMS::CheckICCProfile(const void*, uint64_t, ColorMode*, std::string*) { return false; }
std::string CDizovEngineCMS::GetProfileName(void*) { return {}; }
std::wstring CDizovEngineCMS::GetICCDirectory() { return {}; }
bool CDizovEngineCMS::OpenProfilePNG(const std::wstring&) { return false; }
bool CDizovEngineCMS::OpenProfileJpeg(const std::wstring&) { return false; }
int32_t CDizovEngineCMS::IntentLCMS() const { return 0; }
void CDizovEngineCMS::InitBadTransform() {}
bool CDizovEngineCMS::CheckPngChunkType(const void*, const void*) { return false; }
void CDizovEngineCMS::RefreshTransform() {}
void CDizovEngineCMS::FreeTransform() {}
void CDizovEngineCMS::CreateTransform(TransformType) {}
void CDizovEngineCMS::CreateTransformAll() {}
bool CDizovEngineCMS::CanTransform(TransformType) { return false; }
bool CDizovEngineCMS::CanTransformDisp() { return false; }
bool CDizovEngineCMS::CanTransformCMYK() { return false; }
void CDizovEngineCMS::PrepareTransformAuto() {}
bool CDizovEngineCMS::Transform(TransformType, const void*, void*, uint64_t) { return false; }
void CDizovEngineCMS::TransformDisp(CImage32*, const NRECT&) {}
void CDizovEngineCMS::TransformSoftProof(CImage32*, const NRECT&) {}
void CDizovEngineCMS::TransformAuto(CImage32*) {}
void CDizovEngineCMS::TransformAuto(CImage32*, const NRECT&) {}
void CDizovEngineCMS::RGB8_To_CMYK16(const uint8_t*, uint16_t*, int32_t) {}
void CDizovEngineCMS::DeleteTransforms() {}

}  // namespace kelm
