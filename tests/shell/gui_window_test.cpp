// The Qt main window: layout, texts, fonts, colours, visibility, keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <string>
#include <string_view>

#include "shell/main_window.h"
#include "tests/support/expected_lines.h"

namespace {

QString qs(const char16_t* t) { return QString::fromUtf16(t); }
QStringList qs(const expected::Lines& lines) {
  QStringList out;
  for (const std::u16string& line : lines) out << QString::fromStdU16String(line);
  return out;
}

class MainWindowGui : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.supportPhoneNumber = u"0571-8888 6666";
    window_ = std::make_unique<rg_my_main_window>(settings_);
    ASSERT_EQ(window_->createWindow(), 1);
    top_ = static_cast<QWidget*>(window_->nativeHandle());
    ASSERT_NE(top_, nullptr);
    top_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top_));
  }

  template <typename W>
  W* control(int id) const {
    return top_->findChild<W*>(QString::number(id));
  }
  QListWidget* list() const { return control<QListWidget>(101); }
  QStringList lines() const {
    QStringList out;
    for (int i = 0; i < list()->count(); ++i) out << list()->item(i)->text();
    return out;
  }
  QColor buttonFace() const { return QApplication::palette().color(QPalette::Button); }
  // A click starts its step on the window's database thread and returns: the
  // lines come while the events are pumped, until the step has ended.
  void waitForStep() const {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->stepRunning(); }, 60000));
  }

  Settings settings_;
  std::unique_ptr<rg_my_main_window> window_;
  QWidget* top_ = nullptr;
};

TEST_F(MainWindowGui, WindowIsFixedCentredAndTranslucent) {
  EXPECT_EQ(top_->windowTitle(), qs(u"Tavrel-小工具，联系电话："
                                    u"0571-8888 6666"));
  EXPECT_EQ(top_->size(), QSize(500, 358));
  EXPECT_EQ(top_->minimumSize(), QSize(500, 358));
  EXPECT_EQ(top_->maximumSize(), QSize(500, 358));
  const Qt::WindowFlags flags = top_->windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(qRound(top_->windowOpacity() * 255), 240);
  EXPECT_EQ(top_->palette().color(QPalette::Window), buttonFace());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect outer = top_->frameGeometry();
  EXPECT_EQ(outer.left(), (screen.width() - outer.width()) / 2);
  EXPECT_EQ(outer.top(), (screen.height() - outer.height()) / 2);
}

struct ControlCase {
  int id;
  const char* className;
  QRect rect;
  const char16_t* text;  // null: none
  int points;
  bool bold;
  bool visible;
  bool tabStop;
};

TEST_F(MainWindowGui, EveryControlAtItsPlaceWithItsTextAndFont) {
  const ControlCase cases[] = {
      {101, "QListWidget", {21, 54, 456, 248}, nullptr, 15, true, true, true},
      {102, "QLabel", {21, 6, 456, 40}, u"Kestrun", 16, true, true, false},
      {103, "QPushButton", {133, 310, 240, 40}, u"系统初始化", 9, false, true, true},
      {104, "QPushButton", {133, 310, 240, 40}, u"立即清理日志", 9, false, false, true},
      {105, "QCheckBox", {21, 310, 80, 40}, u"普通项目", 9, false, true, true},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE("control " + std::to_string(c.id));
    QWidget* w = control<QWidget>(c.id);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->metaObject()->className(), c.className);
    EXPECT_EQ(w->geometry(), c.rect);
    if (c.text != nullptr) {
      const QVariant text = w->property("text");
      EXPECT_EQ(text.toString(), qs(c.text));
    }
    EXPECT_EQ(w->font().pointSize(), c.points);
    EXPECT_EQ(w->font().bold(), c.bold);
    EXPECT_EQ(!w->isHidden(), c.visible);
    EXPECT_EQ(w->focusPolicy() != Qt::NoFocus, c.tabStop);
  }
}

TEST_F(MainWindowGui, SongFaceIsAMonospacedCjkFace) {
  // The first installed of the faces that stand for NSimSun.
  QString expected;
  for (const char* face : {"AR PL UMing CN", "Noto Sans Mono CJK SC"}) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(face))) {
      expected = QString::fromLatin1(face);
      break;
    }
  }
  ASSERT_FALSE(expected.isEmpty()) << "no CJK face: run scripts/setup.sh";
  for (const int id : {101, 102}) {
    const QFont font = control<QWidget>(id)->font();
    EXPECT_EQ(font.family(), qs(u"新宋体"));
    EXPECT_EQ(QFontInfo(font).family(), expected) << id;
  }
  // In the list every ASCII character is as wide as a hyphen, half the
  // character height as in NSimSun (10 of 20 px), and a Chinese one, drawn by
  // the face itself, twice as wide: the 44-hyphen line spans about the list's
  // width and the hyphen lines line up with the text below them.
  const QFontMetrics metrics(list()->font());
  const int hyphen = metrics.horizontalAdvance(QLatin1Char('-'));
  EXPECT_EQ(2 * hyphen, QFontInfo(list()->font()).pixelSize());
  for (char c = ' '; c <= '~'; ++c) {
    EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), hyphen) << c;
  }
  for (const char16_t c : std::u16string_view(u"数据库日志大小：，")) {
    EXPECT_TRUE(metrics.inFont(QChar(c)));
    EXPECT_EQ(metrics.horizontalAdvance(QChar(c)), 2 * hyphen);
  }
}

TEST_F(MainWindowGui, ListIsBlueBoldBorderlessOnButtonFace) {
  QListWidget* l = list();
  EXPECT_EQ(l->palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_EQ(l->palette().color(QPalette::Base), buttonFace());
  EXPECT_EQ(l->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(l->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(l->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  EXPECT_EQ(l->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_FALSE(l->isSortingEnabled());
  EXPECT_FALSE(l->acceptDrops());

  auto* title = control<QLabel>(102);
  EXPECT_EQ(title->alignment(), Qt::AlignCenter);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_EQ(title->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::WindowText));
  EXPECT_EQ(title->palette().color(QPalette::Window), buttonFace());
}

TEST_F(MainWindowGui, LinesAreAppendedInOrderAndNeverScrolledTo) {
  EXPECT_EQ(window_->appendLine(u"first"), 0);
  EXPECT_EQ(window_->appendLine(u""), 1);
  EXPECT_EQ(window_->appendLine(u"third"), 2);
  EXPECT_EQ(lines(), (QStringList{"first", "", "third"}));
  EXPECT_EQ(list()->textElideMode(), Qt::ElideNone);

  for (int i = 0; i < 60; ++i) window_->appendLine(u"more");
  QApplication::processEvents();
  EXPECT_EQ(list()->verticalScrollBar()->value(), 0);

  window_->clearList();
  EXPECT_EQ(list()->count(), 0);
}

// Pixels of an image that differ from its background.
int inkIn(const QImage& image, const QRect& area, QRgb background) {
  int ink = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != background) ++ink;
    }
  }
  return ink;
}

// Rows are one pixel taller than the font (ascent plus descent, Windows'
// tmHeight), so no glyph is cut, and the ten lines of a report fit.
TEST_F(MainWindowGui, TenRowsFitAndNoGlyphIsCut) {
  const char16_t* const probes[] = {
      u"日志：MarovelDB_log",             // descenders
      u"已执行清理，下面是执行后结果：",  // the tallest CJK strokes
      u"(gjpqy_|[]{})",
  };
  for (const char16_t* probe : probes) window_->appendLine(probe);
  control<QWidget>(105)->setFocus();  // no focus frame on a line
  QApplication::processEvents();

  const QFontMetrics metrics(list()->font());
  const int row = list()->visualItemRect(list()->item(0)).height();
  EXPECT_EQ(row, metrics.ascent() + metrics.descent() + 1);
  EXPECT_GE(list()->viewport()->height(), 10 * row)
      << QFontInfo(list()->font()).family().toStdString()
      << " is too tall for ten lines; install fonts-arphic-uming (scripts/setup.sh)";

  // Each line shows exactly the ink of its text drawn with nothing around it.
  const QImage shown = list()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb base = list()->palette().color(QPalette::Base).rgb();
  for (int i = 0; i < list()->count(); ++i) {
    const QString text = list()->item(i)->text();
    SCOPED_TRACE(text.toStdString());
    QImage alone(2 * metrics.horizontalAdvance(text), 4 * metrics.height(), QImage::Format_RGB32);
    alone.fill(base);
    {
      QPainter painter(&alone);
      painter.setFont(list()->font());
      painter.setPen(list()->palette().color(QPalette::Text));
      painter.drawText(metrics.height(), 2 * metrics.height(), text);
    }
    const int whole = inkIn(alone, alone.rect(), base);
    EXPECT_GT(whole, 0);
    EXPECT_EQ(inkIn(shown, list()->visualItemRect(list()->item(i)), base), whole);
  }
}

// What the workflow's reason lines rely on. A line that fits shows all its ink
// beside the scroll bar, and one character more does not fit.
TEST_F(MainWindowGui, ALineThatFitsIsDrawnWholeBesideTheScrollBar) {
  for (const char16_t c : std::u16string_view(u"清x")) {
    SCOPED_TRACE(c == u'x' ? "ASCII" : "Chinese");
    window_->clearList();
    Text longest;
    while (window_->fitsOneLine(longest + c) && longest.size() < 200) longest += c;
    ASSERT_LT(longest.size(), 200u);
    ASSERT_FALSE(longest.empty());
    window_->appendLine(longest);
    for (int i = 0; i < 30; ++i) window_->appendLine(u"more");
    control<QWidget>(105)->setFocus();  // no focus frame on a line
    QApplication::processEvents();
    ASSERT_TRUE(list()->verticalScrollBar()->isVisible());

    const QFontMetrics metrics(list()->font());
    const QString text = QString::fromUtf16(longest.data(), static_cast<qsizetype>(longest.size()));
    const QImage shown = list()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb base = list()->palette().color(QPalette::Base).rgb();
    QImage alone(2 * metrics.horizontalAdvance(text), 4 * metrics.height(), QImage::Format_RGB32);
    alone.fill(base);
    {
      QPainter painter(&alone);
      painter.setFont(list()->font());
      painter.setPen(list()->palette().color(QPalette::Text));
      painter.drawText(metrics.height(), 2 * metrics.height(), text);
    }
    EXPECT_EQ(inkIn(shown, list()->visualItemRect(list()->item(0)), base),
              inkIn(alone, alone.rect(), base));
    // Most of the width is used: the next character would stick out.
    EXPECT_GT(metrics.horizontalAdvance(text + QChar(c)),
              list()->viewport()->width() - 2 * metrics.horizontalAdvance(QChar(c)));
  }
}

TEST_F(MainWindowGui, ShowLineScrollsAsLittleAsNeeded) {
  for (int i = 0; i < 60; ++i) window_->appendLine(u"line " + text::decimal(i));
  QApplication::processEvents();
  const QRect view = list()->viewport()->rect();
  const auto rectOf = [this](int i) { return list()->visualItemRect(list()->item(i)); };

  window_->showLine(40);
  QApplication::processEvents();
  EXPECT_TRUE(view.contains(rectOf(40)));
  // The list scrolls by whole rows; the row below may show in part.
  EXPECT_FALSE(view.contains(rectOf(41))) << "no further than needed";

  window_->showLine(5);
  QApplication::processEvents();
  EXPECT_EQ(rectOf(5).top(), 0);

  const int before = list()->verticalScrollBar()->value();
  window_->showLine(6);
  window_->showLine(60);
  window_->showLine(-1);
  QApplication::processEvents();
  EXPECT_EQ(list()->verticalScrollBar()->value(), before) << "in view already, or no such line";
}

// Without a password, 系统初始化 tells why below the failure block, in lines
// that fit the list, and tries no login.
TEST_F(MainWindowGui, WithoutAPasswordTheReasonLinesFitTheList) {
  QTest::mouseClick(control<QCheckBox>(105), Qt::LeftButton);
  QTest::mouseClick(control<QPushButton>(103), Qt::LeftButton);
  waitForStep();
  const QStringList shown = lines();
  ASSERT_GE(shown.size(), 9);
  EXPECT_EQ(shown[3], qs(u" 真是失败，没找到数据库，请联系Tavrel处理！"));
  EXPECT_TRUE(shown[7].startsWith(qs(u"原因：没有设置数据库登录密码"))) << shown[7].toStdString();
  // Whole in the step's outcome; the list may break it onto further lines.
  const std::vector<Text>& reasons = window_->lastStepOutcome().reasons;
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_TRUE(reasons[1].starts_with(u"设置方法：把密码写进 "));
  EXPECT_NE(reasons[1].find(u"/database-password（只许本人读写：chmod 600）"), Text::npos);
  EXPECT_EQ(reasons[2], u"或者设置环境变量 KESTRUN_DATABASE_PASSWORD");
  const QFontMetrics metrics(list()->font());
  for (qsizetype i = 7; i < shown.size(); ++i) {
    EXPECT_LE(metrics.horizontalAdvance(shown[i]), list()->viewport()->width())
        << shown[i].toStdString();
  }
  EXPECT_EQ(window_->lastStepOutcome().result, StepResult::notConnected);
}

TEST_F(MainWindowGui, StartsWithOnlyTheInitialiseButtonAndAnEmptyList) {
  EXPECT_EQ(list()->count(), 0);
  EXPECT_TRUE(control<QPushButton>(103)->isVisible());
  EXPECT_FALSE(control<QPushButton>(104)->isVisible());
  EXPECT_FALSE(control<QCheckBox>(105)->isChecked());
  EXPECT_FALSE(window_->plainProjectChecked());
  EXPECT_TRUE(window_->currentServerAddress().empty());
}

// Tab and Shift+Tab from the list: the visible button, the check box, back to the list.
TEST_F(MainWindowGui, TabNeverReachesTheCleanupButtonBeforeInitialisation) {
  list()->setFocus();
  QStringList forward;
  for (int i = 0; i < 6; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(forward, (QStringList{"103", "105", "101", "103", "105", "101"}));

  QStringList backward;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    backward << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(backward, (QStringList{"105", "103", "101"}));
}

TEST_F(MainWindowGui, AfterTheButtonsSwapTabReachesTheCleanupButton) {
  window_->hideInitButton();
  window_->showCleanButton();
  list()->setFocus();
  QStringList forward;
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(forward, (QStringList{"104", "105", "101"}));
}

TEST_F(MainWindowGui, ClickOnTheCheckBoxOnlyTogglesIt) {
  auto* box = control<QCheckBox>(105);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(window_->plainProjectChecked());
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(window_->plainProjectChecked());
  EXPECT_EQ(list()->count(), 0);
}

// No drive folders and the box clear: the click runs node detection, which
// answers as on the passive node.
TEST_F(MainWindowGui, SpaceOnTheInitialiseButtonRunsInitialisation) {
  auto* init = control<QPushButton>(103);
  init->setFocus();
  QTest::keyClick(init, Qt::Key_Space);
  waitForStep();
  EXPECT_EQ(lines(), qs(expected::otherNodeLines()));
  EXPECT_TRUE(init->isVisible());
  EXPECT_FALSE(control<QPushButton>(104)->isVisible());
}

// A click where both buttons lie reaches the visible one only.
TEST_F(MainWindowGui, ClickOnTheButtonsPlaceNeverRunsTheCleanupBeforeInitialisation) {
  QTest::mouseClick(top_->windowHandle(), Qt::LeftButton, {}, QPoint(253, 330));
  waitForStep();
  EXPECT_EQ(lines(), qs(expected::otherNodeLines()));
}

TEST_F(MainWindowGui, EscapeWithoutModifierCloses) {
  QTest::keyClick(list(), Qt::Key_Escape, Qt::ShiftModifier);
  EXPECT_TRUE(top_->isVisible());
  QTest::keyClick(list(), Qt::Key_Escape);
  EXPECT_FALSE(top_->isVisible());
}

TEST(MainWindowLifetime, ClosedWindowIsDestroyedWithItsControls) {
  Settings settings;
  auto window = std::make_unique<rg_my_main_window>(settings);
  ASSERT_EQ(window->createWindow(), 1);
  QPointer<QWidget> top = static_cast<QWidget*>(window->nativeHandle());
  QPointer<QWidget> button = top->findChild<QWidget*>(QStringLiteral("103"));
  top->close();
  window.reset();
  EXPECT_TRUE(top.isNull());
  EXPECT_TRUE(button.isNull());
}

}  // namespace
