#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/coalescing_worker.h"
#include "stream/label_pass.h"

class LabelWriter;
class Tournament;

// Runs the label passes that one tournament asks for on one worker thread, so
// whoever asks (the GUI thread after a win) returns at once whatever the size
// of the tournament.
//
// Requests that arrive while a pass runs are coalesced into one more pass: the
// writer takes its copy of the store, and asks for the side swap, only once it
// holds the writer lock, so that single pass writes the newest state. The running
// pass stops after the file group it is writing, so that the newest current
// match does not wait for the rest of an old pass. A failed pass is one ERROR
// record (LabelWriter) and the worker carries on.
class LabelPassQueue {
 public:
  LabelPassQueue(LabelWriter& writer, const Tournament& store, std::function<bool()> swap_now);
  LabelPassQueue(const LabelPassQueue&) = delete;
  LabelPassQueue& operator=(const LabelPassQueue&) = delete;
  // Lets the running pass and a pending one finish, then ends the worker.
  ~LabelPassQueue();

  // Asks for a pass and returns at once. `until_written` is released once a pass
  // that started after this call has ended (a request kept pending until its
  // labels are on air).
  void request(std::shared_ptr<void> until_written = nullptr);
  // Returns once every pass asked for so far has ended.
  void wait_until_written();
  // Passes run so far (coalesced requests count once).
  std::uint64_t passes_run() const;

  // Called on the worker thread after each pass that replaced a file, with what
  // it wrote, before the requests it covered are released. It must return
  // quickly: the next pass waits for it.
  //
  // With `current_match_first` a pass is reported in two parts: as soon as it
  // has written the current match's files, with those it replaced (when it
  // replaced any), then at its end with the files it replaced after them; the
  // end report comes whenever the pass replaced anything, and its `pictures`
  // are always the whole pass's. Whoever puts the files on air (OBS) does not
  // wait for the rest of a long pass.
  using AfterPass = std::function<void(const LabelPassFiles&)>;
  enum class Report { whole_pass, current_match_first };
  void set_after_pass(AfterPass after_pass, Report report = Report::whole_pass);

  // Called on the worker thread after each pass that ran to its end (not cut
  // short, not failed) with its held notice (LabelPassResult::held_notice:
  // empty unless a reader held files). It must return quickly.
  using HeldNotice = std::function<void(const std::string& notice)>;
  void set_held_notice(HeldNotice held_notice);

 private:
  // One pass on the worker thread, then the after-pass callback.
  void run_one(const std::atomic<bool>& newer_waiting);

  struct Pass {
    std::vector<std::shared_ptr<void>> waiting;  // released once the pass has ended
  };

  LabelWriter& writer_;
  const Tournament& store_;
  std::function<bool()> swap_now_;
  mutable std::mutex after_pass_mutex_;  // a leaf: guards only the callbacks' slots
  AfterPass after_pass_;
  HeldNotice held_notice_;
  Report report_ = Report::whole_pass;
  CoalescingWorker<Pass> worker_;  // last: its thread stops first
};
