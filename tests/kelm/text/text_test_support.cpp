#include "text_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace text_test {

namespace {

// Before any test touches fontconfig: only the test configuration's fonts are seen.
const bool kFontsConfSet = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> v;
  if (hex == "-") return v;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    v.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return v;
}

}  // namespace

bool HaveFile(const char* path) { return std::filesystem::exists(path); }

bool RunGlyphOracle(const std::vector<OracleRequest>& requests, std::vector<OracleRun>* out) {
  (void)kFontsConfSet;
  if (!HaveFile("/usr/bin/python3")) return false;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_glyphs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto in = dir / "requests.txt";
  {
    std::ofstream f(in);
    for (const OracleRequest& r : requests) {
      f << r.file << ' ' << r.ppem << ' ' << r.mode;
      for (char32_t c : r.chars) f << ' ' << uint32_t(c);
      f << '\n';
    }
  }
  const std::string cmd = "/usr/bin/python3 " VELMIO_TEST_DIR "/glyph_oracle.py < " + in.string();
  std::string text;
  FILE* pipe = popen(cmd.c_str(), "r");
  bool ok = pipe != nullptr;
  if (pipe != nullptr) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    ok = pclose(pipe) == 0;
  }
  std::filesystem::remove_all(dir);
  if (!ok) return false;
  std::istringstream lines(text);
  std::string word;
  while (lines >> word) {
    if (word == "metrics") {
      out->emplace_back();
      lines >> out->back().ascent >> out->back().descent;
    } else if (word == "glyph" && !out->empty()) {
      OracleGlyph g;
      std::string hex;
      lines >> g.cp >> g.ox >> g.oy >> g.w >> g.h >> hex;
      g.coverage = FromHex(hex);
      out->back().glyphs.push_back(std::move(g));
    } else {
      return false;
    }
  }
  return out->size() == requests.size();
}

bool SameImage(const kelm::CImage8& a, const kelm::CImage8& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.PixelGet(x, y).v != b.PixelGet(x, y).v) return false;
    }
  }
  return true;
}

std::string DumpDiff(const kelm::CImage8& a, const kelm::CImage8& b) {
  std::ostringstream s;
  s << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height() << "\n";
  for (int y = 0; y < std::max(a.Height(), b.Height()); ++y) {
    for (int x = 0; x < std::max(a.Width(), b.Width()); ++x) {
      const int va = a.PixelGet(x, y).v, vb = b.PixelGet(x, y).v;
      s << (va == vb ? (va == 0 ? '.' : '#') : (va > vb ? '+' : '-'));
    }
    s << '\n';
  }
  return s.str();
}

}  // namespace text_test
