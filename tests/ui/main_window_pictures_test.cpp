#include "window_fixture.h"

#include "obs/obs_connection.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The README's two pictures of the window, made from the window itself at the
// size the README gives: ZENTREL_UPDATE_SCREENSHOT=1 writes them into docs/.
// Without it the same windows are built and checked, and nothing is written.
namespace {

using WindowPictures = WindowTest;

constexpr QSize kScreen(1280, 800);

bool updating_pictures() {
  const char* update = std::getenv("ZENTREL_UPDATE_SCREENSHOT");
  return update && std::string(update) == "1";
}

// The window as the operator sees it, with the OBS status of a fresh set-up.
QImage picture_of(Ui& window, ObsConnection& obs, int port) {
  window.set_obs_connection(&obs);
  window.show_web_controller_link("192.0.2.2", port);  // an address kept for documentation
  window.resize(kScreen);
  QApplication::processEvents();
  return window.grab().toImage();
}

void keep(const QImage& picture, const std::string& name) {
  if (!updating_pictures()) return;
  const std::string path = std::string(ZENTREL_SOURCE_DIR) + "/docs/" + name;
  EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;
}

// Every row of `list` lies within its height, so the picture shows them all.
void expect_all_rows_shown(const QListWidget* list) {
  for (int row = 0; row < list->count(); ++row) {
    const QRect shown = list->visualItemRect(list->item(row));
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() < list->viewport()->height())
        << list->objectName().toStdString() << " row " << row;
  }
}

TEST_F(WindowPictures, TheMatchOnAirHalfwayThroughTheSchedule) {
  const std::vector<std::pair<const char*, const char*>> teams = {
      {"Nordlicht Esports", "NLE"}, {"Crimson Foxes", "CFX"}, {"Team Halcyon", "HAL"}, {"Vanta Gaming", "VAN"},
      {"Iron Owls", "OWL"},         {"Sable Rush", "SBR"},    {"Polar Drift", "PLD"},  {"Quasar Five", "QSR"}};
  std::vector<std::string> ids;
  for (const auto& [name, tricode] : teams) ids.push_back(add_team(name, tricode));
  const struct {
    int first, second, best_of;
  } matches[] = {{0, 1, 3}, {2, 3, 3}, {4, 5, 3}, {6, 7, 3}, {0, 2, 3}, {1, 3, 3}, {4, 6, 5}, {5, 7, 5}};
  for (const auto& match : matches) add_match(ids[match.first], ids[match.second], match.best_of);
  Ui& window = open_window();
  // Games in order, first team (1) or second (2): four series played, the fifth at 1-1.
  for (const int winner : {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2}) {
    winner == 1 ? window.on_team1win_click() : window.on_team2win_click();
  }
  ObsConnection obs({});
  const QImage picture = picture_of(window, obs, 8000);
  ASSERT_EQ(picture.size(), kScreen) << "the window needs more room than 1280x800";
  EXPECT_EQ(form_of(window).up_next_match->text(), "CFX vs VAN");
  expect_all_rows_shown(form_of(window).schedule_list_widget);
  expect_all_rows_shown(form_of(window).standings_list_widget);
  keep(picture, "window.png");
}

TEST_F(WindowPictures, TheMatchOnAirWaitingForATeam) {
  const std::string wolves = add_team("Northwind Wolves Esports Academy", "NWW");
  const std::string foxes = add_team("Crimson Foxes", "CFX");
  const std::string halcyon = add_team("Team Halcyon", "HAL");
  add_match(foxes, halcyon, 3);
  add_match(wolves, PLACEHOLDER_ID, 3);
  Ui& window = open_window();
  for (const int winner : {2, 1, 2}) winner == 1 ? window.on_team1win_click() : window.on_team2win_click();
  ObsConnection obs({});
  const QImage picture = picture_of(window, obs, 8080);
  ASSERT_EQ(picture.size(), kScreen) << "the window needs more room than 1280x800";
  EXPECT_FALSE(form_of(window).team1_win_button->isEnabled()) << "the buttons wait for the second team";
  keep(picture, "window-placeholder.png");
}

}  // namespace
