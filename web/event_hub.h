#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/stale_views.h"
#include "engine/json.h"
#include "web/overlay_state.h"
#include "web/beast.h"
#include "web/server_limits.h"
#include "web/web_message.h"

// The bodies the live events carry: those of the routes "/match/current" and
// "/schedule", "/tournament/status" with each team's logo as a URL in place of
// its bytes, and the overlays' state ("/overlay/state"); the match event adds
// the commands allowed now, which button boxes grey out by. Told of each
// change at once, so the bodies the read routes keep across requests are
// never served stale once the change's command is answered.
class EventBodies {
 public:
  virtual ~EventBodies() = default;
  virtual void changed(StaleViews stale) const = 0;
  virtual Json match_event_body() const = 0;
  virtual Json schedule_body() const = 0;
  virtual std::string standings_event_text() const = 0;
  virtual OverlayStateText overlay_text() const = 0;
};

// The live event streams (Server-Sent Events) of "GET /events" and
// "GET /overlay/events".
//
// After every change, publish() sends each subscriber of "/events", in order
// and with increasing ids: "tournament" when the tournament was replaced,
// "match" always, "schedule", "standings" and "crew" (the overlays' "crew"
// part) when those went stale. A subscriber of "/overlay/events" gets
// "scoreboard", "schedule", "standings", "crew" and "up_next", each the part of
// the overlays' state of that name, whenever that part's text changed. A new subscriber gets the present state (the
// latest events of its stream) at once, whatever Last-Event-ID it sends. A
// comment line every `heartbeat` keeps idle streams open through proxies and
// phones.
//
// No event is longer than an eighth of `subscriber_buffer`: one whose body
// would be is sent as {"too_large": true, "read": "<route>"}, the route that
// serves the body. So the present state and any single event always fit a
// subscriber's buffer; only one that falls behind is dropped. (Logos travel by
// URL, so only an enormous tournament gets there.)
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
  // generation after it. Tells the bodies before it returns, started or not.
  void publish(StaleViews stale, std::uint64_t generation);

  // Any thread: holds a place for one more stream, or returns false when
  // `max_subscribers` are open or held. subscribe() fills the place;
  // release() gives it back unused.
  bool reserve();
  void release() { --places_; }

  // ---- I/O thread ----
  // Takes over a connection whose request was "GET /events" or "GET
  // /overlay/events" (`which`), in a place reserve() held: writes the reply
  // head with `headers`, then the present state, then every event of its stream.
  void subscribe(beast::tcp_stream stream, EventStream which, const WebHeaders& headers,
                 const std::string& last_event_id);
  void close_all();

  // Any thread: streams open now (tests, benchmarks).
  std::size_t subscriber_count() const { return count_.load(); }

 private:
  struct Subscriber;
  using Text = std::shared_ptr<const std::string>;
  enum Kind {
    kTournament,
    kMatch,
    kSchedule,
    kStandings,
    kCrew,
    kScoreboard,  // the overlays' parts from here on
    kOverlaySchedule,
    kOverlayStandings,
    kOverlayCrew,
    kUpNext,
    kKinds
  };
  static constexpr int kOverlayPartCount = kKinds - kScoreboard;
  struct Built {
    Kind kind;
    std::string body;
  };

  // The body as sent: itself, or the notice that names its route.
  std::string bounded(Kind kind, std::string body) const;
  // The overlays' parts of `state` whose text changed since the last build.
  std::vector<Built> build_overlay(OverlayStateText& state);
  void post_broadcast(std::vector<Built> events);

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
  const std::size_t max_event_;
  // Builder strand only: the overlays' parts as last built.
  std::string overlay_built_[kOverlayPartCount];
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
