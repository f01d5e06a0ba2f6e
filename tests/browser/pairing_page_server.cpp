// The web controller with "Paired devices only" (loopback not let through),
// for the browser test of the page's pairing flow: the real server, routes,
// service and device registry, with the window's part played on standard input.
//   pairing_page_server <resource folder> <data folder>
// prints "port <n>", then answers each line read:
//   "code"        → "code <a new pairing code>"
//   "revoke"      → "revoked <count>" (every device and token)
//   "scores"      → "scores <first> <second>" of the match in play
// and ends at the end of its input.
#include <QCoreApplication>

#include <iostream>
#include <string>

#include "engine/match.h"
#include "engine/team.h"
#include "engine/tournament.h"
#include "program/core.h"
#include "program/live_events.h"
#include "support/standard_input_lines.h"
#include "web/web_server_thread.h"

namespace {

void build_tournament(Tournament& tournament, const std::string& resource_folder) {
  tournament.blank_image = resource_folder + "/static/empty-graphic.png";
  const auto team = [&tournament](const std::string& name, const std::string& tricode) {
    Team record;
    record.name = name;
    record.tricode = tricode;
    return tournament.add_team(record);
  };
  Match match;
  match.teams = {team("Alpha Wolves", "ALP"), team("Bravo Ravens", "BRV")};
  match.best_of = 5;
  tournament.add_match(match);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pairing_page_server <resource folder> <data folder>\n";
    return 2;
  }
  QCoreApplication application(argc, argv);
  const std::string resource_folder = argv[1];
  // The devices kept in the data folder; no labels, recovery copies or OBS.
  CoreOptions options;
  options.data_folder = argv[2];
  options.write_labels = false;
  options.keep_recovery = false;
  options.connect_obs = false;
  Core core(std::move(options));
  Tournament& tournament = core.tournament();
  TournamentService& service = core.service();
  build_tournament(tournament, resource_folder);
  DeviceRegistry& devices = *core.devices();
  devices.set_access({true, false});

  ListenAddress address;
  address.host = "127.0.0.1";
  address.port = 0;
  WebServerThread server(tournament, core.control(), core.commands(), Logger(), resource_folder, address);
  server.set_device_registry(&devices);
  // The reads and live events follow the pipeline, as in the program.
  follow_with_live_events(core.pipeline(), server.events());
  std::string error;
  if (!server.bind(&error)) {
    std::cerr << error << "\n";
    return 1;
  }
  server.start();
  service.refresh_views();
  std::cout << "port " << server.port() << std::endl;

  const auto input = take_standard_input_lines(application, [&](const std::string& line) {
    if (line == "code") {
      std::cout << "code " << devices.new_pairing_code() << std::endl;
    } else if (line == "revoke") {
      int count = 0;
      for (const PairedDevice& device : devices.devices()) count += devices.revoke(device.id) ? 1 : 0;
      std::cout << "revoked " << count << std::endl;
    } else if (line == "scores") {
      const Json scores = tournament.get_current_match_data_json()["match"]["scores"];
      std::cout << "scores " << scores[0] << " " << scores[1] << std::endl;
    }
  });
  const int status = application.exec();
  server.stop();
  return status;
}
