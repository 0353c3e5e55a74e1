/*
 * Lets the user edit the brush size candidates as plain text, one size to a line. SetList fills
 * the memo and GetList parses it back into numbers, while the two buttons only set ModalResult, so
 * the caller decides whether to read the list.
 */
#include "app/windows/brush/form_brush_size_list.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "app/windows/control_names.h"
#include "app/windows/brush/form_brush.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"

TFormBrushSizeList* FormBrushSizeList = nullptr;

TFormBrushSizeList::TFormBrushSizeList(QWidget* owner) : FormBase(owner) {
  const bool english = kelm::SLocale() != 0;
  setWindowTitle(english ? QStringLiteral("Brush Size Candidate") : QStringLiteral("ブラシサイズ候補"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(221, 287);
  Memo = new QPlainTextEdit(this);
  Memo->setGeometry(8, 8, 201, 225);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnOk->setGeometry(8, 255, 97, 25);
  BitBtnCancel = new QPushButton(english ? QStringLiteral("Cancel") : QStringLiteral("キャンセル"), this);
  BitBtnCancel->setGeometry(111, 255, 98, 25);
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  NameControls({{BitBtnOk, "BitBtnOk"}, {BitBtnCancel, "BitBtnCancel"}});
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
}

void TFormBrushSizeList::FormActivate(shim::TObject*) { Memo->setFocus(); }

// Whole sizes are written without a decimal point, so 12.0 gives 12 and 0.5 gives 0.5. The 1e15
// limit keeps the cast within the range of long long.
QString TFormBrushSizeList::SizeText(double size) {
  // Written and read in the classic form whatever the locale, so that the lines read back.
  if (std::isfinite(size) && size == std::floor(size) && std::fabs(size) < 1e15) {
    return QString::number(static_cast<long long>(size));
  }
  return QString::number(size, 'g', 15);
}

void TFormBrushSizeList::SetList(const std::vector<double>& sizes) {
  QStringList lines;
  for (double s : sizes) lines << SizeText(s);
  Memo->setPlainText(lines.join(QLatin1Char('\n')));
}

// Replaces the contents of sizes with the memo's lines, keeping their order and any duplicates.
// Blank lines and text that is no number are dropped.
void TFormBrushSizeList::GetList(std::vector<double>& sizes) const {
  sizes.clear();
  const QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    bool ok = false;
    const double v = line.trimmed().toDouble(&ok);
    // Infinities and NaN are not sizes: skipped like any other text.
    if (!ok || !std::isfinite(v)) continue;
    // Out-of-range sizes are pulled to the nearest limit, not dropped: 0.05 becomes 0.1 and 5000
    // becomes 2000.
    sizes.push_back(std::clamp(v, 0.1, 2000.0));
  }
  // When no line gave a usable size, the list is handed to InitSizeList to be filled.
  if (sizes.empty()) TFormBrush::InitSizeList(sizes);
}
