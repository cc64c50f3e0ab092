// The controls as Qt widgets. Object names carry the control ids ("101").
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>

#include "shell/native_qt.h"

using namespace qt_native;

namespace {

// Rows extraLineHeight pixels taller than the font's height (ascent plus
// descent), as Windows makes them from the text metrics' tmHeight. The font's
// line spacing may be smaller (AR PL UMing CN's leading is negative) and cut the
// descenders; the Windows face's pixel size would cut them too. The text sits
// on the row's bottom, so the extra pixels lie above the ascent: Qt's bold
// made from a regular face grows the glyphs by a pixel upwards too.
class LineHeightDelegate final : public QStyledItemDelegate {
 public:
  LineHeightDelegate(int extra, QObject* parent) : QStyledItemDelegate(parent), extra_(extra) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(option.font).height() + extra_);
    return size;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignLeft | Qt::AlignBottom;
  }

 private:
  int extra_;
};

void applyColours(QWidget* widget, const CreateArgs& args, QPalette::ColorRole textRole,
                  QPalette::ColorRole backRole) {
  QPalette palette = widget->palette();
  if (const QColor text = colour(args.textColour); text.isValid()) {
    palette.setColor(textRole, text);
  }
  if (const QColor back = colour(args.backColour); back.isValid()) {
    palette.setColor(backRole, back);
    palette.setColor(QPalette::Window, back);
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
}

QWidget* makeListBox(QWidget* parent, const CreateArgs& args) {
  auto* list = new QListWidget(parent);
  list->setFrameShape(QFrame::NoFrame);
  list->setVerticalScrollBarPolicy((args.flags & control_flags::verticalScroll) != 0
                                       ? Qt::ScrollBarAsNeeded
                                       : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSortingEnabled(false);
  list->setAcceptDrops(false);
  list->setUniformItemSizes(true);
  // A long line is cut at the edge, never shortened with an ellipsis.
  list->setTextElideMode(Qt::ElideNone);
  list->setItemDelegate(new LineHeightDelegate(args.extraLineHeight, list));
  applyColours(list, args, QPalette::Text, QPalette::Base);
  return list;
}

QWidget* makeLabel(QWidget* parent, const CreateArgs& args) {
  auto* label = new QLabel(toQString(args.text), parent);
  label->setTextFormat(Qt::PlainText);
  if ((args.flags & control_flags::centred) != 0) label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(false);
  applyColours(label, args, QPalette::WindowText, QPalette::Window);
  return label;
}

}  // namespace

Control::Control() : native_(std::make_unique<Native>()) {}

Control::~Control() {
  // Still there when the form has not been destroyed yet.
  delete native_->widget.data();
}

bool Control::hasWindow() const { return !native_->widget.isNull(); }

void* Control::nativeHandle() const { return native_->widget.data(); }

void Control::nativeSetVisible(bool visible) { native_->widget->setVisible(visible); }

bool Control::nativeIsVisible() const { return !native_->widget->isHidden(); }

int32_t Control::nativeCreate(Form& parent, const CreateArgs& args, Kind kind) {
  auto* parentWidget = static_cast<QWidget*>(parent.nativeHandle());
  if (parentWidget == nullptr || hasWindow()) return 0;

  QWidget* widget = nullptr;
  switch (kind) {
    case Kind::listBox:
      widget = makeListBox(parentWidget, args);
      break;
    case Kind::label:
      widget = makeLabel(parentWidget, args);
      break;
    case Kind::button: {
      auto* button = new QPushButton(toQString(args.text), parentWidget);
      auto* self = static_cast<Button*>(this);
      QObject::connect(button, &QPushButton::clicked, [self] { self->clickEvent().raise(self); });
      widget = button;
      break;
    }
    case Kind::checkBox:
      widget = new QCheckBox(toQString(args.text), parentWidget);
      break;
  }
  widget->setObjectName(QString::number(args.id));
  widget->setGeometry(args.rect.left, args.rect.top, args.rect.width, args.rect.height);
  widget->setFont(font(args.font));
  // Creation order is the tab order; controls that are no tab stops take no focus.
  widget->setFocusPolicy((args.flags & control_flags::tabStop) != 0 ? Qt::StrongFocus
                                                                    : Qt::NoFocus);
  widget->setVisible((args.flags & control_flags::visible) != 0);
  native_->widget = widget;
  return 1;
}

int32_t ListBox::appendLine(const Text& line) {
  auto* list = qobject_cast<QListWidget*>(native() ? native()->widget.data() : nullptr);
  if (list == nullptr) return -1;
  list->addItem(toQString(line));
  return list->count() - 1;
}

void ListBox::clear() {
  if (auto* list = qobject_cast<QListWidget*>(native()->widget.data())) list->clear();
}

int32_t ListBox::lineCount() const {
  auto* list = qobject_cast<QListWidget*>(native()->widget.data());
  return list != nullptr ? list->count() : 0;
}

Text ListBox::line(int32_t index) const {
  auto* list = qobject_cast<QListWidget*>(native()->widget.data());
  if (list == nullptr || index < 0 || index >= list->count()) return {};
  return fromQString(list->item(index)->text());
}

bool ListBox::fitsOneLine(const Text& line) const {
  auto* list = qobject_cast<QListWidget*>(native()->widget.data());
  if (list == nullptr) return true;
  // The item views draw text inside a margin of the focus frame's width plus
  // one pixel on either side (QCommonStyle's viewItemDrawText).
  const QStyle* style = list->style();
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  const int room = list->width() - 2 * list->frameWidth() - scrollBar - 2 * margin;
  return QFontMetrics(list->font()).horizontalAdvance(toQString(line)) <= room;
}

void ListBox::showLine(int32_t index) {
  auto* list = qobject_cast<QListWidget*>(native()->widget.data());
  if (list == nullptr || index < 0 || index >= list->count()) return;
  list->scrollToItem(list->item(index), QAbstractItemView::EnsureVisible);
}

bool CheckBox::isChecked() const {
  auto* box = qobject_cast<QCheckBox*>(native()->widget.data());
  return box != nullptr && box->isChecked();
}
