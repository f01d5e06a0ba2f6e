/*
 * Runs OBS on a virtual X display against a private home folder, and can run the calling program
 * again inside a separate network namespace. The configuration has to be written with prepare
 * before start, because OBS reads it as it launches. start brings up Xvfb, hands the display
 * number it prints to OBS through the environment, then reads OBS's output until the scene report
 * closes. The destructor ends both processes, OBS first.
 */
#include "obs_studio_run.h"

#include "quit_request.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <fstream>

std::string ObsStudioRun::missing() {
  for (const char* program : {"obs", "Xvfb"}) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::string(program) + " is not installed";
  }
  return "";
}

ObsStudioRun::ObsStudioRun(std::string home) : home_(std::move(home)) {
  std::filesystem::create_directories(home_);
}

ObsStudioRun::~ObsStudioRun() {
  // OBS must end while its display still exists; without Xvfb it would lose its X connection and
  // could not quit cleanly.
  stop(obs_, true);
  stop(xvfb_, false);
}

void ObsStudioRun::stop(QProcess& process, bool interrupt) {
  if (process.state() == QProcess::NotRunning) return;
  if (interrupt) {
    request_quit(process.processId(), QuitRequest::interrupt);  // SIGINT: OBS's clean quit
  } else {
    process.terminate();
  }
  // A process that ignores the request is killed after 15 s, and the second wait collects it
  // before its QProcess is destroyed.
  if (!process.waitForFinished(15000)) {
    process.kill();
    process.waitForFinished(10000);
  }
}

void ObsStudioRun::write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path path = std::filesystem::path(home_) / relative;
  // Opening the stream creates the file but not its folders, so they must exist first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

void ObsStudioRun::prepare(const std::string& collection, const std::string& websocket_password) {
  // FirstLoad=false, else obs-websocket turns itself on with a password of its own.
  const std::string websocket =
      websocket_password.empty()
          ? "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=false\n"
          : "[OBSWebSocket]\nFirstLoad=false\nServerEnabled=true\nServerPort=4455\nAlertsEnabled=false\n"
            "AuthRequired=true\nServerPassword=" + websocket_password + "\n";
  // The profile and collection named here must match the two files written below: folder Zentrel,
  // and zentrel.json without its extension.
  write(".config/obs-studio/global.ini",
        "[General]\nFirstRun=true\nEnableAutoUpdates=false\n\n[Basic]\nProfile=Zentrel\n"
        "ProfileDir=Zentrel\nSceneCollection=Zentrel\nSceneCollectionFile=zentrel\n\n" + websocket);
  write(".config/obs-studio/basic/profiles/Zentrel/basic.ini",
        "[General]\nName=Zentrel\n\n[Video]\nBaseCX=1920\nBaseCY=1080\nOutputCX=1920\nOutputCY=1080\nFPSCommon=30\n");
  write(".config/obs-studio/basic/scenes/zentrel.json", collection);
}

std::optional<std::vector<std::string>> ObsStudioRun::start(std::string& error) {
  // With -displayfd 1 Xvfb picks a free display number itself and prints it on standard output, so
  // it does not collide with displays already running.
  xvfb_.start(QStandardPaths::findExecutable("Xvfb"), {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
  QString display;
  QDeadlineTimer deadline(30000);
  // A loaded machine can take seconds to start it.
  while (!display.endsWith('\n') && !deadline.hasExpired() && xvfb_.state() != QProcess::NotRunning) {
    // The number may arrive in pieces: "1" and then "02\n" join to "102", and only the newline
    // shows it is complete. DISPLAY then becomes ":102".
    if (xvfb_.waitForReadyRead(1000)) display += QString::fromUtf8(xvfb_.readAllStandardOutput());
  }
  if (display.trimmed().isEmpty()) {
    error = "Xvfb did not start";
    return std::nullopt;
  }

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", QString::fromStdString(home_));
  // Set along with HOME because an inherited XDG_CONFIG_HOME would take precedence over the
  // .config folder under it.
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home_ + "/.config"));
  environment.insert("DISPLAY", ":" + display.trimmed());
  environment.insert("LIBGL_ALWAYS_SOFTWARE", "1");
  obs_.setProcessEnvironment(environment);
  // readLine below reads only the standard output channel, so log lines sent to standard error
  // must be merged into it.
  obs_.setProcessChannelMode(QProcess::MergedChannels);
  obs_.setWorkingDirectory(QString::fromStdString(home_));
  obs_.start(QStandardPaths::findExecutable("obs"),
             {"--multi", "--disable-shutdown-check", "--disable-updater", "--disable-missing-files-check",
              "--websocket_ipv4_only"});

  std::vector<std::string> lines;
  bool in_report = false;
  deadline.setRemainingTime(120000);
  while (!deadline.hasExpired()) {
    // Buffered lines are checked first, since waitForReadyRead waits for new data. A second of
    // silence only leads back to the deadline check, unless OBS has ended.
    if (!obs_.canReadLine() && !obs_.waitForReadyRead(1000)) {
      if (obs_.state() == QProcess::NotRunning) break;
      continue;
    }
    while (obs_.canReadLine()) {
      const std::string line = obs_.readLine().trimmed().toStdString();
      lines.push_back(line);
      if (line.find("Loaded scenes:") != std::string::npos) in_report = true;
      // A dashed line counts only once the heading has been seen, so earlier rulers in the log do
      // not end the wait.
      if (in_report && line.find("-------") != std::string::npos) return lines;
    }
  }
  error = "OBS did not report its loaded scenes in time";
  for (const std::string& line : lines) error += "\n" + line;
  return std::nullopt;
}

bool in_own_network() { return std::getenv("ZENTREL_OWN_NETWORK") != nullptr; }

std::optional<int> run_again_in_own_network(const QStringList& arguments, std::string& error) {
  const QString unshare = QStandardPaths::findExecutable("unshare");
  // Ordinary users often have no sbin folder in PATH, so ip is looked for in these fixed folders
  // instead.
  const QString ip = QStandardPaths::findExecutable("ip", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
  if (unshare.isEmpty() || ip.isEmpty()) {
    error = "unshare and ip are needed to give OBS a network of its own";
    return std::nullopt;
  }
  // A trial with a harmless command tells a refused namespace apart from a failure of the program
  // itself.
  if (QProcess::execute(unshare, {"-n", "true"}) != 0) {
    error = "this user cannot make a network namespace (unshare -n)";
    return std::nullopt;
  }
  QProcess run;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // in_own_network looks for this variable, so the inner run can tell that it must not start
  // another.
  environment.insert("ZENTREL_OWN_NETWORK", "1");
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  // sh takes ip as $0 and "--" as $1; shift drops the latter, leaving "$@" as the program and its
  // arguments. A new namespace starts with lo down, hence the link command. exec puts the program
  // in the shell's place, so its exit code comes back.
  QStringList command{"-n", "--", "sh", "-c", "\"$0\" link set lo up && shift && exec \"$@\"", ip, "--",
                      QCoreApplication::applicationFilePath()};
  command += arguments;
  run.start(unshare, command);
  if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
    error = "the run in its own network namespace did not end normally";
    return std::nullopt;
  }
  return run.exitCode();
}
