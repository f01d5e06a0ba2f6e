#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reporting/outbox.h"
#include "app/reporting/report_sender.h"
#include "app/reporting/report_status.h"
#include "base/logger.h"

class ChangePipeline;
class Config;
class Tournament;
struct Change;
struct InstallSettings;

// Reports the open tournament's results to the bracket service it was imported
// from while "Report results to <service>" is on. After each change it compares
// the finished matches' results with what the outbox was told of them and tells
// it what changed: a match that finished is reported; one whose reported result
// was taken back (an undo into it, a corrected result) is reopened before its
// new result goes out. Results that came from the service (a follow's update)
// and those the tournament held when reporting was turned on are taken as the
// service's: nothing is sent for them. The sender (ReportSender) does the file
// and the network on its own thread; here only memory is touched, so a change
// costs one pass over the matches and the game history.
//
// Lives on the thread that owns the store; every member function runs there,
// and the observers are told there.
class ResultReporter {
 public:
  using Observer = std::function<void()>;

  // `outbox_file` empty: nothing is kept on disk (tests).
  ResultReporter(const Tournament& tournament, const Config& config, const InstallSettings& settings,
                 ChangePipeline& pipeline, std::string outbox_file, Logger log, ReportSender::Timing timing);
  ~ResultReporter();
  ResultReporter(const ResultReporter&) = delete;
  ResultReporter& operator=(const ResultReporter&) = delete;

  // The outbox's reports in order, as last told by the sender.
  const std::vector<OutboxEntry>& entries() const { return entries_; }
  // One status per service: the open tournament's while it reports, and each with reports in the outbox.
  std::vector<ReportStatus> status() const;
  // Told whenever the entries or the status change.
  int add_observer(Observer observer);
  void remove_observer(int id);

  void send_again(std::uint64_t id);
  // The entry leaves the outbox as though its service had confirmed it.
  void drop(std::uint64_t id);

  // The clean end: nothing more is sent; the report under way is cancelled and kept.
  void stop();

 private:
  std::optional<ReportedTournament> reported_tournament() const;
  void follow(const Change& change);
  void begin(bool replaced);
  void report_changes(bool from_service);
  void sender_changed();
  void tell();
  ReportSender::Sources sources() const;
  std::string service_name(const std::string& provider) const;

  const Tournament& tournament_;
  const Config& config_;
  const InstallSettings& settings_;
  ChangePipeline& pipeline_;
  const Logger log_;
  const std::vector<ImportProvider> providers_;  // those that take reports
  int pipeline_observer_ = -1;
  bool stopped_ = false;
  std::optional<ReportedTournament> reporting_;  // the open tournament, while it reports
  Outbox::Results told_;                         // what the outbox was told of its matches
  std::vector<OutboxEntry> entries_;
  std::map<int, Observer> observers_;
  int next_observer_ = 0;
  std::unique_ptr<QObject> receiver_;  // the sender's news is posted to it
  std::unique_ptr<ReportSender> sender_;  // last: its thread ends before the rest goes
};
