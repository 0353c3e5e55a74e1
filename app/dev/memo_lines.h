// The developer windows' logs: lines appended to a plain-text memo, each a block of its own.
#pragma once

#include <string>
#include <vector>

class QPlainTextEdit;

// Appends text as the memo's next line, records it in lines and scrolls it into view.
void AppendMemoLine(QPlainTextEdit* memo, std::vector<std::string>& lines, const std::string& text);
