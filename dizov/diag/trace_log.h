// The trace log: one process-wide text file of nested, timed sections of engine work. Begin
// writes "Begin: " + name and opens a section; End closes the innermost one and writes
// "End: " + name + " [" + milliseconds + " ms]"; each line is indented two spaces per section
// open at that moment, ends with a line feed and is flushed at once, so the file is complete up
// to its last line even if the program stops.
//
// Closed at start, and nothing in the program opens it: while closed, every call costs one flag
// test and touches neither file nor sections. Sections begun while closed are not recorded.
//
// Threads: the log serves one thread at a time. It takes no lock; calls from two threads at
// once would interleave lines and mix the sections.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

class CDizovLog {
 public:
  CDizovLog() = delete;

  static bool IsOpen() { return open_; }
  // Creates or empties the file (a file already open is closed first, without the closing
  // line). False when the file cannot be created: the log is then closed.
  static bool Open(const std::wstring& path);
  // Writes "* Log Closed *" at the current depth and closes the file; open sections stay.
  static void Close() {
    if (open_) CloseOpen();
  }
  static void Log(std::string_view text) {
    if (open_) Write(text);
  }
  // Two spaces for every open section.
  static std::string Indent();
  static void Begin(std::string_view name) {
    if (open_) BeginOpen(name);
  }
  // Nothing when no section is open.
  static void End() {
    if (open_) EndOpen();
  }

 private:
  static void CloseOpen();
  static void Write(std::string_view text);
  static void BeginOpen(std::string_view name);
  static void EndOpen();

  static inline bool open_ = false;
};

}  // namespace kelm
