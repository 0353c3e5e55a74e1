#include "app/translation/translate_tools.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <array>

#include "app/windows/project/form_project.h"
#include "dizov/model/message_text.h"

namespace translation {

namespace {

constexpr auto kProjectRows = std::to_array<TTextRow>({
    {"FormProject", TSet::WindowCaption, "Project", "项目"},
    {"ManageItem", TSet::MenuCaption, "&Manage", "管理(&M)"},
    {"ManagePropertyItem", TSet::MenuCaption, "&Property...", "属性(&P)..."},
    {"ManageExportItem", TSet::MenuCaption, "&Export", "导出(&E)"},
    {"ManageExportPSDItem", TSet::MenuCaption, "&PSD File...", "PSD 文件(&F)..."},
    {"ManageExportWebItem", TSet::MenuCaption, "&Web Image...", "输出为 Web 图像(&W)..."},
    {"ManageExportPrintItem", TSet::MenuCaption, "&Print...", "打印(&P)..."},
    {"ManageExportDigit3Item", TSet::MenuCaption, "&3 digit File Name (000.xxx)", "&3 digit File Name (000.xxx)"},
    {"ManageExportDigit4Item", TSet::MenuCaption, "&4 digit File Name (0000.xxx)", "&4 digit File Name (0000.xxx)"},
    {"ManageExportEmptyItem", TSet::MenuCaption, "Export &Empty Page", "空白页也输出(&B)"},
    {"ManageNombreItem", TSet::MenuCaption, "&Nombre Settings...", "页码设置(&N)..."},
    {"ManageViewItem", TSet::MenuCaption, "&View", "查看(&V)"},
    {"ManageViewLarge3Item", TSet::MenuCaption, "Thumbnail/Super Large", "超大缩略图(&G)"},
    {"ManageViewLarge2Item", TSet::MenuCaption, "Thumbnail/Very Large", "特大缩略图(&X)"},
    {"ManageViewLargeItem", TSet::MenuCaption, "Thumbnail/Large", "大缩略图(&L)"},
    {"ManageViewMiddleItem", TSet::MenuCaption, "Thumbnail/Middle", "中缩略图(&M)"},
    {"ManageViewSmallItem", TSet::MenuCaption, "Thumbnail/Small", "小缩略图(&S)"},
    {"ManageFolderItem", TSet::MenuCaption, "&Open Project Folder...", "打开文件夹(&O)..."},
    {"ManageCloseItem", TSet::MenuCaption, "&Close", "关闭(&C)"},
    {"PageItem", TSet::MenuCaption, "&Page", "页面(&P)"},
    {"PageCreateItem", TSet::MenuCaption, "&Create...", "创建(&N)..."},
    {"PageSpreadItem", TSet::MenuCaption, "2-Page &Spread", "跨页(&S)"},
    {"PageNombreAdjustItem", TSet::MenuCaption, "&Nombre Adjustment", "页码调整(&A)"},
    {"PageNombreDefaultItem", TSet::MenuCaption, "&Default Placement", "默认位置(&D)"},
    {"PageNombreCenterItem", TSet::MenuCaption, "&Center", "居中于页脚(&C)"},
    {"PageNombreOutsideItem", TSet::MenuCaption, "&Outside", "对齐页脚外侧(&O)"},
    {"PageNombreInsideItem", TSet::MenuCaption, "&Inside", "对齐页脚内侧(&I)"},
    {"PageNombreHideItem", TSet::MenuCaption, "&Hidden", "隐蔽页码(&H)"},
    {"PageNombrePageAdjustItem", TSet::MenuCaption, "&Page Adjustment", "按页调整位置(&A)..."},
    {"PageNombreDisableItem", TSet::MenuCaption, "&Disable", "禁用页码(&D)"},
    {"PageInsertItem", TSet::MenuCaption, "&Insert...", "插入(&I)..."},
    {"PageRemoveItem", TSet::MenuCaption, "&Remove...", "删除(&R)..."},
    {"PageClearItem", TSet::MenuCaption, "&Clear...", "清除(&C)..."},
});

}  // namespace

std::span<const TTextRow> ProjectRows() { return kProjectRows; }

TApplied TranslateProject(const TTextSetter& set) {
  TFormProject* f = FormProject;
  if (f == nullptr) return {};
  NameFields({{f, "FormProject"},
      {f->ManageItem, "ManageItem"},
      {f->ManagePropertyItem, "ManagePropertyItem"},
      {f->ManageExportItem, "ManageExportItem"},
      {f->ManageExportPSDItem, "ManageExportPSDItem"},
      {f->ManageExportWebItem, "ManageExportWebItem"},
      {f->ManageExportPrintItem, "ManageExportPrintItem"},
      {f->ManageExportDigit3Item, "ManageExportDigit3Item"},
      {f->ManageExportDigit4Item, "ManageExportDigit4Item"},
      {f->ManageExportEmptyItem, "ManageExportEmptyItem"},
      {f->ManageNombreItem, "ManageNombreItem"},
      {f->ManageViewItem, "ManageViewItem"},
      {f->ManageViewItems[0], "ManageViewLarge3Item"},
      {f->ManageViewItems[1], "ManageViewLarge2Item"},
      {f->ManageViewItems[2], "ManageViewLargeItem"},
      {f->ManageViewItems[3], "ManageViewMiddleItem"},
      {f->ManageViewItems[4], "ManageViewSmallItem"},
      {f->ManageFolderItem, "ManageFolderItem"},
      {f->ManageCloseItem, "ManageCloseItem"},
      {f->PageItem, "PageItem"},
      {f->PageCreateItem, "PageCreateItem"},
      {f->PageSpreadItem, "PageSpreadItem"},
      {f->PageNombreAdjustItem, "PageNombreAdjustItem"},
      {f->PageNombreDefaultItem, "PageNombreDefaultItem"},
      {f->PageNombrePosItems[0], "PageNombreCenterItem"},
      {f->PageNombrePosItems[1], "PageNombreOutsideItem"},
      {f->PageNombrePosItems[2], "PageNombreInsideItem"},
      {f->PageNombrePosItems[3], "PageNombreHideItem"},
      {f->PageNombrePageAdjustItem, "PageNombrePageAdjustItem"},
      {f->PageNombreDisableItem, "PageNombreDisableItem"},
      {f->PageInsertItem, "PageInsertItem"},
      {f->PageRemoveItem, "PageRemoveItem"},
      {f->PageClearItem, "PageClearItem"}});
  return TranslateToolWindow(f, kProjectRows, kelm::SLocale(), set);
}

}  // namespace translation
