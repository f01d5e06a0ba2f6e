#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/stale_views.h"
#include "engine/json.h"
#include "web/beast.h"
#include "web/server_limits.h"
#include "web/web_message.h"

// The bodies the live events carry: those of the routes "/match/current",
// "/schedule" and "/tournament/status"; the match event adds the commands
// allowed now, which button boxes grey out by.
class EventBodies {
 public:
  virtual ~EventBodies() = default;
  virtual Json match_event_body() const = 0;
  virtual Json schedule_body() const = 0;
  virtual Json standings_body() const = 0;
};

// The live event streams of "GET /events" (Server-Sent Events).
//
// After every change, publish() sends each subscriber, in order and with
// increasing ids: "tournament" when the tournament was replaced, "match"
// always, "schedule" and "standings" when those went stale. A new subscriber
// gets the present state (the latest match, schedule and standings events) at
// once, whatever Last-Event-ID it sends. A comment line every `heartbeat`
// keeps idle streams open through proxies and phones.
//
// No thread per subscriber: every stream is written on the server's first
// I/O thread (its io_context, given here). A subscriber that cannot keep up (more than `subscriber_buffer`
// bytes waiting) is dropped; a browser reconnects and gets the present state.
//
// Threads: publish() from any thread; the bodies are read on one strand of the
// route pool, in the order of the calls, then sent from that I/O thread, which
// alone touches the subscribers.
class EventHub {
 public:
  EventHub(asio::io_context& io, asio::thread_pool& builders, const EventBodies& bodies, const ServerLimits& limits);
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Call once the server serves (publishes before that are dropped): sends
  // the first present state and starts the heartbeat.
  void start();
  // The one entry point after a change: what went stale, and the tournament
  // generation after it.
  void publish(StaleViews stale, std::uint64_t generation);

  // Any thread: holds a place for one more stream, or returns false when
  // `max_subscribers` are open or held. subscribe() fills the place;
  // release() gives it back unused.
  bool reserve();
  void release() { --places_; }

  // ---- I/O thread ----
  // Takes over a connection whose request was "GET /events", in a place
  // reserve() held: writes the reply head with `headers`, then the present
  // state, then every event.
  void subscribe(beast::tcp_stream stream, const WebHeaders& headers, const std::string& last_event_id);
  void close_all();

  // Any thread: streams open now (tests, benchmarks).
  std::size_t subscriber_count() const { return count_.load(); }

 private:
  struct Subscriber;
  using Text = std::shared_ptr<const std::string>;
  enum Kind { kTournament, kMatch, kSchedule, kStandings, kKinds };
  struct Built {
    Kind kind;
    std::string body;
  };

  void build(StaleViews stale, std::uint64_t generation);
  void broadcast(std::vector<Built> events);
  void send(Subscriber& subscriber, const Text& text);
  void write_next(const std::shared_ptr<Subscriber>& subscriber);
  void watch_for_close(const std::shared_ptr<Subscriber>& subscriber);
  void drop(Subscriber& subscriber);
  void beat();

  asio::io_context& io_;
  asio::strand<asio::thread_pool::executor_type> builder_;
  const EventBodies& bodies_;
  const ServerLimits limits_;
  std::atomic<bool> started_{false};
  std::atomic<std::size_t> count_{0};   // subscribers
  std::atomic<std::size_t> places_{0};  // subscribers and reserved places
  // I/O thread only.
  asio::steady_timer heartbeat_;
  std::uint64_t last_id_ = 0;
  Text latest_[kKinds];
  std::uint64_t latest_id_[kKinds] = {};
  std::list<std::shared_ptr<Subscriber>> subscribers_;
};
