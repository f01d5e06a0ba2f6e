#include "stream/label_writer.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/tournament.h"
#include "stream/crew_label_files.h"
#include "stream/label_folder.h"
#include "stream/label_file_time.h"
#include "stream/label_pass.h"

namespace {

LabelPassResult report_failure(const Logger& log, const std::string& reason, LabelPassFiles files) {
  LabelPassResult result;
  result.failure = "Stream label pass failed: " + reason;
  result.files = std::move(files);
  try {
    log.error(result.failure);
  } catch (...) {
    // A pass must never end the program, not even when the log cannot be written.
  }
  return result;
}

// "OBS held a.txt, b.png; they will be written at the next change", logged.
std::string report_held(const Logger& log, const std::vector<std::string>& held) {
  if (held.empty()) return {};
  std::string notice = "OBS held ";
  for (std::size_t index = 0; index < held.size(); ++index) {
    if (index > 0) notice += ", ";
    notice += held[index];
  }
  notice += held.size() == 1 ? "; it will be written at the next change" : "; they will be written at the next change";
  try {
    log.warning(notice);
  } catch (...) {
    // As a failure's record: the pass goes on without it.
  }
  return notice;
}

}  // namespace

LabelWriter::LabelWriter(Logger log, LabelFileReplace replace)
    : log_(std::move(log)), replace_(std::move(replace)), redating_([this] {
        std::lock_guard writer(lock_);
        return memory_.redate(file_clock_now());
      }) {}

// Runs `write` with the files it writes; never throws: a failure is logged and
// returned with what was written before it.
LabelPassResult LabelWriter::guarded(const std::function<LabelPassResult(LabelPassFiles&)>& write) {
  LabelPassFiles files;
  try {
    return write(files);
  } catch (const std::exception& error) {
    return report_failure(log_, error.what(), std::move(files));
  } catch (...) {
    return report_failure(log_, "unknown error", std::move(files));
  }
}

LabelPassResult LabelWriter::run_pass(const Tournament& store, const std::function<bool()>& swap_now,
                                      const std::atomic<bool>* newer_waiting, const FilesSoFar& current_match_written) {
  return guarded([&](LabelPassFiles& files) {
    std::lock_guard writer(lock_);
    const Tournament copy = store.snapshot();
    const bool swap = swap_now ? swap_now() : false;
    LabelPassResult result;
    std::function<void()> written;
    if (current_match_written) written = [&] { current_match_written(files); };
    const RedateOnExit redate{*this};
    result.stopped = !write_labels(copy, swap, &files, newer_waiting, written, &memory_, replace_);
    result.held_notice = report_held(log_, files.held);
    result.files = std::move(files);
    return result;
  });
}

LabelPassResult LabelWriter::write_countdown(const Tournament& store, long long now_ms) {
  return guarded([&](LabelPassFiles& files) {
    std::lock_guard writer(lock_);
    Crew crew;
    std::string folder_path;
    std::string blank_image;
    {
      auto guard = store.lock();
      if (store.schedule.empty()) return LabelPassResult();
      crew = store.crew;
      folder_path = store.output_folder;
      blank_image = store.blank_image;
    }
    const RedateOnExit redate{*this};
    LabelFolder folder(folder_path, blank_image, memory_, &files, replace_);
    write_countdown_file(folder, crew, now_ms);
    folder.replace_held();
    LabelPassResult result;
    result.held_notice = report_held(log_, files.held);
    result.files = std::move(files);
    return result;
  });
}

void LabelWriter::schedule_redating() noexcept {
  try {
    if (const time_t next = memory_.next_redate()) redating_.run_at(next);
  } catch (...) {
    // Without its thread the file keeps its date until the next pass changes it.
  }
}

void write_to_stream(const Tournament& tournament, LabelWriter& writer, bool swap) {
  writer.run_pass(tournament, [swap] { return swap; });
}

void write_to_stream(const Tournament& tournament, LabelWriter& writer, const std::function<bool()>& swap_now) {
  writer.run_pass(tournament, swap_now);
}
