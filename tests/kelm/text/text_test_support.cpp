/*
 * Supports the text tests with font checks, reference glyphs and image comparison. Importing this
 * unit also points fontconfig at the test configuration during static initialisation. Reference
 * glyphs come from a Python script: requests become text lines, the script's output is parsed back
 * into one run per request, and any mismatch is reported as a test failure. The image helpers
 * compare two coverage images and print where they differ.
 */
#include "text_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "tests/support/python_oracle.h"

namespace text_test {

namespace {

// Before any test touches fontconfig: only the test configuration's fonts are seen.
const bool kFontsConfSet = [] {
  // The last argument 1 overwrites a value inherited from the environment.
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

// Two digits make one byte: "0aff" gives 10 and 255. A lone "-" stands for no bytes, which keeps
// the field present when the output is split at white space.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> v;
  if (hex == "-") return v;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    v.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return v;
}

}  // namespace

bool HaveFont(const char* path) {
  const std::string_view file(path);
  const char* package = file.find("/dejavu/") != std::string_view::npos     ? "fonts-dejavu-core"
                        : file.find("/vlgothic/") != std::string_view::npos ? "fonts-vlgothic"
                        : file.find("/wqy/") != std::string_view::npos      ? "fonts-wqy-microhei"
                                                                            : nullptr;
  // A path outside the known font directories fails the test, so a new font needs its package
  // added above.
  if (package == nullptr) {
    ADD_FAILURE() << "no Debian package is known for the font " << path;
    return false;
  }
  return velmio::testing_deps::Have(package, velmio::testing_deps::HaveFile(path));
}

bool RunGlyphOracle(const std::vector<OracleRequest>& requests, std::vector<OracleRun>* out) {
  (void)kFontsConfSet;
  // The oracle script reads its requests from standard input; they are handed to it inline.
  std::ostringstream in;
  for (const OracleRequest& r : requests) {
    in << r.file << ' ' << r.ppem << ' ' << r.mode;
    // The cast writes the code point as a decimal number.
    for (char32_t c : r.chars) in << ' ' << uint32_t(c);
    in << '\n';
  }
  std::ifstream file(VELMIO_TEST_DIR "/glyph_oracle.py");
  std::ostringstream body;
  body << file.rdbuf();
  // The script is run as text with sys.stdin replaced first, so its own reads find the requests.
  const std::string script =
      "import io, sys\nsys.stdin = io.StringIO(\"\"\"" + in.str() + "\"\"\")\n" + body.str();
  std::string text;
  if (!velmio::testing_python::RunPython(script, &text)) return false;
  std::istringstream lines(text);
  std::string word;
  // "metrics" opens a new run and each "glyph" joins the latest one; a glyph before any metrics
  // ends in the error branch.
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
      ADD_FAILURE() << "unexpected word in the glyph oracle's output: " << word;
      return false;
    }
  }
  // Runs are appended, so out must be empty on entry for this count to match.
  if (out->size() != requests.size()) {
    ADD_FAILURE() << "the glyph oracle answered " << out->size() << " of " << requests.size() << " requests";
    return false;
  }
  return true;
}

bool SameImage(const kelm::CImage8& a, const kelm::CImage8& b) {
  // Checking the sizes first keeps the loop inside both images.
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
      // '.' is 0 in both, '#' equal and not 0, '+' larger in a, '-' larger in b: 0 against 200
      // prints '-'.
      s << (va == vb ? (va == 0 ? '.' : '#') : (va > vb ? '+' : '-'));
    }
    s << '\n';
  }
  return s.str();
}

}  // namespace text_test
