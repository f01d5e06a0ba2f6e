#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

// OBS Studio under Xvfb, with a home folder of its own, for the opt-in tests and
// the benchmarks that need the real thing. Slow to start (10 to 30 s on a
// software renderer).
class ObsStudioRun {
 public:
  // What is missing to run OBS here ("" when nothing is).
  static std::string missing();

  // `home` is made and holds OBS's whole configuration.
  explicit ObsStudioRun(std::string home);
  ~ObsStudioRun();  // OBS gets SIGINT (its clean quit), then Xvfb ends
  ObsStudioRun(const ObsStudioRun&) = delete;
  ObsStudioRun& operator=(const ObsStudioRun&) = delete;

  // Opens `collection` (a scene collection's JSON) on a 1920x1080 canvas. With
  // a password, obs-websocket listens on port 4455 and asks for it; without, its
  // server stays off.
  void prepare(const std::string& collection, const std::string& websocket_password = "");

  // Starts Xvfb and OBS and returns OBS's log up to the end of its "Loaded
  // scenes" report; nullopt (with `error` set) when it did not get there.
  std::optional<std::vector<std::string>> start(std::string& error);

 private:
  void write(const std::string& relative, const std::string& text) const;
  void stop(QProcess& process, bool interrupt);

  std::string home_;
  QProcess xvfb_;
  QProcess obs_;
};

// Runs this program again, with `arguments`, in a network namespace of its own
// whose loopback is up, so an OBS started there listens for nobody else. Returns
// its exit code, or nullopt with `error` set when no namespace could be made.
// In the run inside, ZENTREL_OWN_NETWORK is set.
std::optional<int> run_again_in_own_network(const QStringList& arguments, std::string& error);
bool in_own_network();
