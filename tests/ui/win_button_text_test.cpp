#include "window_fixture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPushButton>
#include <QStringList>

namespace {

using WinButtonTexts = WindowTest;

// The padding and border the form gives the win buttons, inside which the text is drawn.
constexpr int kPaddingPerSide = 8;
constexpr int kBorderPerSide = 1;

// The whole of `expected` is on the button (at most broken between words), and
// every line fits the button's width, all lines its height, in the button's font.
void expect_readable(const QPushButton* button, const QString& expected) {
  SCOPED_TRACE(button->objectName().toStdString() + ": " + expected.toStdString());
  EXPECT_EQ(shown_text(button), expected);
  const QFontMetricsF metrics(button->font());
  const QStringList lines = button->text().split('\n');
  const int room = button->width() - 2 * (kPaddingPerSide + kBorderPerSide);
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), room) << line.toStdString() << " at " << button->font().pointSizeF()
                                                     << " pt in " << button->width() << " px";
  }
  EXPECT_LE(lines.size() * metrics.lineSpacing(), button->height() - 2 * kBorderPerSide);
  EXPECT_GE(button->font().pointSizeF(), 8.0) << "too small to read";
}

}  // namespace

// Every text the two win buttons show, at the window's size: the fixed texts
// (no match, the placeholder playing) and "{name} Win" for short and long names.
TEST_F(WinButtonTexts, EveryTextIsReadableInFullAt1280x800) {
  struct Case {
    const char* name;
    std::string first;  // team names; empty: no match at all
    std::string second;
    QString first_text;
    QString second_text;
  };
  const Case cases[] = {
      {"no match", "", "", "No Matches Configured", "No Matches Configured"},
      {"placeholder plays", "Night Owls", "", "Can't progress with TBD team", "Please select a real team"},
      {"short names", "Owls", "Larks", "Owls Win", "Larks Win"},
      {"long names", "Northwind Wolves Esports Academy", "Team Crimson Foxes of the North",
       "Northwind Wolves Esports Academy Win", "Team Crimson Foxes of the North Win"},
      {"one long word", "Supercalifragilistic", "Extraordinarily", "Supercalifragilistic Win",
       "Extraordinarily Win"},
  };
  Ui& window = open_window();
  window.resize(1280, 800);
  QApplication::processEvents();
  ASSERT_EQ(window.size(), QSize(1280, 800));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tournament_.clear_everything();
    if (!c.first.empty()) {
      const std::string first = add_team(c.first, "FST");
      add_match(first, c.second.empty() ? PLACEHOLDER_ID : add_team(c.second, "SND"));
    }
    window.force_refresh_ui();
    QApplication::processEvents();
    expect_readable(window.form.team1_win_button, c.first_text);
    expect_readable(window.form.team2_win_button, c.second_text);
  }
}

// A narrower window shrinks or breaks the text again; a wider one gives the
// form's size back.
TEST_F(WinButtonTexts, TheTextIsFittedAgainWhenTheWindowChangesSize) {
  add_match(PLACEHOLDER_ID, add_team("Night Owls", "OWL"));
  Ui& window = open_window();
  const QPushButton* button = window.form.team1_win_button;
  for (const QSize size : {QSize(1280, 800), QSize(1000, 700), QSize(2400, 1000)}) {
    SCOPED_TRACE(size.width());
    window.resize(size);
    QApplication::processEvents();
    expect_readable(button, "Can't progress with TBD team");
  }
  EXPECT_EQ(button->font().pointSizeF(), 16.0) << "a wide window shows the form's size";
  EXPECT_EQ(button->text(), "Can't progress with TBD team");
}
