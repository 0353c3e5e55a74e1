// Hand-built PNG and JPEG files around an embedded profile: the well-formed layouts and a table
// of broken ones. The reader tests check what each yields; the colour-management tests check
// that none of the broken ones replaces the working profile.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace icc_files {

using Bytes = std::vector<uint8_t>;

inline void AppendBE32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void AppendBE16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 8));
  b.push_back(uint8_t(v));
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void Append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

inline Bytes Deflate(const Bytes& in) {
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  compress(out.data(), &n, in.data(), uLong(in.size()));
  out.resize(n);
  return out;
}

// One chunk with its real CRC; `length` overrides the stored length when not ~0.
inline void PngChunk(Bytes& b, const char* type, const Bytes& data, uint32_t length = ~0u) {
  AppendBE32(b, length == ~0u ? uint32_t(data.size()) : length);
  const size_t at = b.size();
  Append(b, std::string(type, 4));
  Append(b, data);
  AppendBE32(b, uint32_t(crc32(0, b.data() + at, uInt(4 + data.size()))));
}

inline Bytes PngSignature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

inline Bytes PngIhdr() {
  Bytes h;
  AppendBE32(h, 1);
  AppendBE32(h, 1);
  Append(h, Bytes{8, 2, 0, 0, 0});
  return h;
}

// The body of an iCCP chunk: name, NUL, compression method, then the packed profile.
inline Bytes IccpBody(const Bytes& profile, uint8_t method = 0, const std::string& name = "icc") {
  Bytes c;
  Append(c, name);
  c.push_back(0);
  c.push_back(method);
  Append(c, Deflate(profile));
  return c;
}

// Signature, IHDR, the given chunks (type, body), IDAT of one pixel and IEND.
inline Bytes Png(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  Bytes b = PngSignature();
  PngChunk(b, "IHDR", PngIhdr());
  for (const auto& [type, body] : chunks) PngChunk(b, type.c_str(), body);
  PngChunk(b, "IDAT", Deflate(Bytes{0, 255, 0, 0}));
  PngChunk(b, "IEND", {});
  return b;
}

// A segment with its big-endian length (body + 2, or the override).
inline void JpegSegment(Bytes& b, uint32_t marker, const Bytes& body, int64_t length = -1) {
  AppendBE16(b, marker);
  AppendBE16(b, length < 0 ? uint32_t(body.size() + 2) : uint32_t(length));
  Append(b, body);
}

inline Bytes IccSegmentBody(const Bytes& part, int seq, int count,
                            const std::string& id = std::string("ICC_PROFILE\0", 12)) {
  Bytes body;
  Append(body, id);
  body.push_back(uint8_t(seq));
  body.push_back(uint8_t(count));
  Append(body, part);
  return body;
}

// SOI, an APP0, the given segments, then a start of scan with a little data and EOI.
inline Bytes Jpeg(const std::vector<std::pair<uint32_t, Bytes>>& segments) {
  Bytes b{0xFF, 0xD8};
  JpegSegment(b, 0xFFE0, Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  for (const auto& [marker, body] : segments) JpegSegment(b, marker, body);
  JpegSegment(b, 0xFFDA, Bytes{1, 1, 0, 0, 63, 0});
  Append(b, Bytes{0x12, 0x34, 0xFF, 0xD9});
  return b;
}

// Split into ICC segments of at most `piece` bytes each.
inline std::vector<std::pair<uint32_t, Bytes>> IccSegments(const Bytes& profile, size_t piece) {
  std::vector<std::pair<uint32_t, Bytes>> out;
  const int count = int((profile.size() + piece - 1) / piece);
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(i) * piece;
    const size_t n = std::min(piece, profile.size() - at);
    out.push_back({0xFFE2, IccSegmentBody(Bytes(profile.begin() + std::ptrdiff_t(at),
                                                profile.begin() + std::ptrdiff_t(at + n)),
                                          i + 1, count)});
  }
  return out;
}

struct Broken {
  const char* label;
  bool png;
  Bytes file;
  bool found = false;  // the PNG reader reports an iCCP chunk
};

// Files that must yield no profile, whatever `profile` holds (at least 64 bytes).
inline std::vector<Broken> BrokenFiles(const Bytes& profile) {
  std::vector<Broken> t;
  const Bytes good = Png({{"iCCP", IccpBody(profile)}});
  {
    Bytes b = PngSignature();
    PngChunk(b, "IHDR", PngIhdr());
    PngChunk(b, "iCCP", IccpBody(profile), 0x7FFFFFF0u);  // length far past the end
    t.push_back({"png iCCP length past the end", true, b});
  }
  {
    Bytes b = PngSignature();
    PngChunk(b, "IHDR", PngIhdr(), 0xFFFFFFF0u);
    PngChunk(b, "iCCP", IccpBody(profile));
    t.push_back({"png other chunk length past the end", true, b});
  }
  {
    Bytes b = good;
    b.resize(8 + 25 + 8 + IccpBody(profile).size() / 2);  // cut inside the iCCP body
    t.push_back({"png cut inside iCCP", true, b});
  }
  t.push_back({"png cut inside the signature", true, Bytes(good.begin(), good.begin() + 5)});
  t.push_back({"png cut inside a chunk header", true, Bytes(good.begin(), good.begin() + 14)});
  t.push_back({"png empty", true, {}});
  t.push_back({"png without iCCP", true, Png({{"tEXt", Bytes{'a', 0, 'b'}}})});
  {
    Bytes body;
    Append(body, std::string("no terminator at all here"));
    t.push_back({"png name without NUL", true, Png({{"iCCP", body}}), true});
  }
  t.push_back({"png name then nothing", true, Png({{"iCCP", Bytes{'i', 'c', 'c', 0}}}), true});
  t.push_back({"png compression 1", true, Png({{"iCCP", IccpBody(profile, 1)}}), true});
  {
    Bytes body = IccpBody(profile);
    body.resize(body.size() - 6);  // stream cut short inside a chunk of consistent length
    t.push_back({"png stream cut short", true, Png({{"iCCP", body}}), true});
  }
  {
    Bytes body = IccpBody(profile);
    body[6] ^= 0xFF;  // damaged deflate data
    body[7] ^= 0xFF;
    t.push_back({"png stream damaged", true, Png({{"iCCP", body}}), true});
  }

  const auto icc = IccSegments(profile, profile.size() / 2 + 1);
  t.push_back({"jpeg empty", false, {}});
  t.push_back({"jpeg no start of image", false, [&] {
                 Bytes b = Jpeg(icc);
                 b[1] = 0xD9;
                 return b;
               }()});
  {
    // The second half's length reaches past the end of the file.
    Bytes b{0xFF, 0xD8};
    JpegSegment(b, 0xFFE2, icc[0].second);
    JpegSegment(b, 0xFFE2, icc[1].second, int64_t(icc[1].second.size()) + 2 + 100);
    t.push_back({"jpeg segment length past the end", false, b});
  }
  {
    Bytes b{0xFF, 0xD8};
    JpegSegment(b, 0xFFE2, icc[0].second);
    JpegSegment(b, 0xFFE2, icc[1].second);
    t.push_back({"jpeg ends before the scan", false, b});
  }
  {
    Bytes b{0xFF, 0xD8};
    JpegSegment(b, 0xFFE2, icc[0].second);
    JpegSegment(b, 0xFFE2, icc[1].second);
    b.resize(b.size() - 10);
    t.push_back({"jpeg cut inside a segment", false, b});
  }
  for (uint32_t length : {0u, 1u}) {
    Bytes b{0xFF, 0xD8};
    JpegSegment(b, 0xFFE2, icc[0].second);
    JpegSegment(b, 0xFFE2, {}, length);
    Append(b, icc[1].second);
    t.push_back({length == 0 ? "jpeg segment length 0" : "jpeg segment length 1", false, b});
  }
  {
    Bytes b{0xFF, 0xD8};
    JpegSegment(b, 0xFFE2, icc[0].second);
    Append(b, Bytes{0x12, 0x34});  // not a marker
    JpegSegment(b, 0xFFE2, icc[1].second);
    t.push_back({"jpeg marker below 0xFF00", false, b});
  }
  // Segments that are no ICC chunk are skipped: alone, they give nothing.
  t.push_back({"jpeg short APP2 only", false, Jpeg({{0xFFE2, Bytes{'I', 'C', 'C', '_', 'P'}}})});
  t.push_back({"jpeg MPF APP2 only", false,
               Jpeg({{0xFFE2, IccSegmentBody(profile, 1, 1,
                                             std::string("MPF\0", 4) + std::string(8, 'x'))}})});
  t.push_back({"jpeg ICC chunk after the scan", false, [&] {
                 Bytes b = Jpeg({});
                 b.resize(b.size() - 2);
                 JpegSegment(b, 0xFFE2, icc[0].second);
                 Append(b, Bytes{0xFF, 0xD9});
                 return b;
               }()});
  return t;
}

}  // namespace icc_files
