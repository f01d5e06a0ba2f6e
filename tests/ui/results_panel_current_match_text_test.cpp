#include "window_fixture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {

using CurrentMatchTexts = WindowTest;

// The padding and border the form gives the win buttons, inside which the text is drawn.
constexpr int kPaddingPerSide = 8;
constexpr int kBorderPerSide = 1;

// Every line of `shown` fits the width and all lines the height, in `font`, at a
// size still made to be read.
void expect_fits(const QString& shown, const QFont& font, int width, int height) {
  const QFontMetricsF metrics(font);
  const QStringList lines = shown.split('\n');
  for (const QString& line : lines) {
    EXPECT_LE(metrics.horizontalAdvance(line), width)
        << line.toStdString() << " at " << font.pointSizeF() << " pt in " << width << " px";
  }
  EXPECT_LE(lines.size() * metrics.lineSpacing(), height);
  EXPECT_GE(font.pointSizeF(), 8.0) << "too small to read";
}

void expect_readable(const QPushButton* button, const QString& expected) {
  SCOPED_TRACE(button->objectName().toStdString() + ": " + expected.toStdString());
  EXPECT_EQ(shown_text(button), expected);
  expect_fits(button->text(), button->font(), button->width() - 2 * (kPaddingPerSide + kBorderPerSide),
              button->height() - 2 * kBorderPerSide);
}

void expect_readable(const QLabel* label, const QString& expected) {
  SCOPED_TRACE(label->objectName().toStdString() + ": " + expected.toStdString());
  EXPECT_EQ(QString(label->text()).replace('\n', ' '), expected);
  expect_fits(label->text(), label->font(), label->width(), label->height());
}

}  // namespace

// Every text the two win buttons show, and the side labels with them, at the
// window's size: the fixed texts (no match, the placeholder playing) and the
// team names, short and long.
TEST_F(CurrentMatchTexts, EveryTextIsReadableInFullAt1280x800) {
  struct Case {
    const char* name;
    std::string first;  // team names; empty: no match at all
    std::string second;
    QString first_win;
    QString second_win;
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
  ASSERT_EQ(window.size(), QSize(1280, 800)) << "the window needs more room than 1280x800";
  const FormWidgets& form = form_of(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tournament_.clear_everything();
    if (!c.first.empty()) {
      const std::string first = add_team(c.first, "FST");
      add_match(first, c.second.empty() ? PLACEHOLDER_ID : add_team(c.second, "SND"));
    }
    window.force_refresh_ui();
    QApplication::processEvents();
    expect_readable(form.team1_win_button, c.first_win);
    expect_readable(form.team2_win_button, c.second_win);
    const QString first_side = c.first.empty() ? "—" : QString::fromStdString(c.first);
    const QString second_side = c.first.empty() ? "—" : c.second.empty() ? "TBD" : QString::fromStdString(c.second);
    expect_readable(form.blue_label, "Blue: " + first_side);
    expect_readable(form.red_label, "Red: " + second_side);
  }
}

// A narrower window shrinks or breaks the text again; a wider one gives the
// form's size back.
TEST_F(CurrentMatchTexts, TheTextIsFittedAgainWhenTheWindowChangesSize) {
  add_match(add_team("Northwind Wolves Esports Academy", "NWW"), PLACEHOLDER_ID);
  Ui& window = open_window();
  const QPushButton* button = form_of(window).team1_win_button;
  for (const QSize size : {QSize(1280, 800), QSize(1000, 700), QSize(2400, 1000)}) {
    SCOPED_TRACE(size.width());
    window.resize(size);
    QApplication::processEvents();
    expect_readable(button, "Can't progress with TBD team");
    expect_readable(form_of(window).blue_label, "Blue: Northwind Wolves Esports Academy");
  }
  EXPECT_EQ(button->font().pointSizeF(), 16.0) << "a wide window shows the form's size";
  EXPECT_EQ(button->text(), "Can't progress with TBD team");
}
