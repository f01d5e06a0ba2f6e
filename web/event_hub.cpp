/*
 * Pushes state changes to browsers over long-lived server-sent event connections. publish() posts
 * a build to a strand of the builder pool, which reads and serialises the bodies; the finished
 * events are then posted to the io context, where broadcast() numbers them, keeps the latest of
 * each kind and queues them for the subscribers of the matching stream. A new subscriber first
 * gets those latest events, then whatever follows. Nothing is built until start() has run, and a
 * place taken with reserve() must precede each subscribe(), because drop() gives one back.
 */
#include "web/event_hub.h"

#include <algorithm>
#include <array>
#include <deque>
#include <sstream>

// One open connection and the texts it still has to be sent. The text being written stays at the
// front of `queue`, as the write's buffer only points into it, and `queued_bytes` counts it too.
// Pending handlers hold a shared_ptr, so the object can outlast its place in the list; `closed`
// tells them to do nothing more.
struct EventHub::Subscriber {
  Subscriber(beast::tcp_stream s, EventStream w) : stream(std::move(s)), which(w) {}

  beast::tcp_stream stream;
  const EventStream which;
  std::deque<Text> queue;
  std::size_t queued_bytes = 0;
  bool writing = false;
  bool closed = false;
  std::array<char, 512> sink{};  // what the client sends is read and dropped, to see it close
  // Its own place in `subscribers_`: send() gets the owning pointer from it and drop() erases by
  // it without a search. List iterators stay valid while other subscribers come and go.
  std::list<std::shared_ptr<Subscriber>>::iterator position;
};

namespace {

// Indexed by Kind, as is kRoutes, so both must follow the order of its values. Names repeat
// because the live and the overlay stream each have their own "schedule", "standings" and "crew".
const char* const kNames[] = {"tournament", "match",     "schedule",  "standings", "crew",
                              "scoreboard", "schedule", "standings", "crew",      "up_next"};
// The route that serves each body, named in place of one too long to send.
const char* const kRoutes[] = {"",           "/match/current", "/schedule",     "/tournament/status", "/overlay/state",
                               "/overlay/state", "/overlay/state", "/overlay/state", "/overlay/state", "/overlay/state"};

// With id 7, name "match" and body "{}" this gives the lines "id: 7", "event: match" and "data:
// {}", then the blank line that makes a browser deliver the event.
std::string event_text(std::uint64_t id, const char* name, const std::string& body) {
  std::string text;
  text.reserve(body.size() + 48);
  text += "id: ";
  text += std::to_string(id);
  text += "\nevent: ";
  text += name;
  text += "\ndata: ";
  text += body;  // JSON text on one line: no "data:" line breaks needed
  text += "\n\n";
  return text;
}

// Indent -1 keeps the JSON on one line, as event_text() needs, and bytes that are not valid UTF-8
// are replaced instead of making dump() throw.
std::string json_line(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// The strand runs builds one at a time and in order even though the pool has several threads, so
// `overlay_built_` needs no lock. A body may take an eighth of a subscriber's buffer, so the five
// overlay events sent on connecting fill little more than five eighths of it.
EventHub::EventHub(asio::io_context& io, asio::thread_pool& builders, const EventBodies& bodies,
                   const ServerLimits& limits)
    : io_(io),
      builder_(asio::make_strand(builders)),
      bodies_(bodies),
      limits_(limits),
      max_event_(limits.subscriber_buffer / 8),
      heartbeat_(io) {}

EventHub::~EventHub() {
  // Goes through a copy of the list, because drop() erases from the real one. The copy also keeps
  // each subscriber alive until its drop() has returned.
  for (auto& subscriber : std::list<std::shared_ptr<Subscriber>>(subscribers_)) drop(*subscriber);
}

void EventHub::start() {
  // Must be set before publish(), which otherwise returns without building. That first build fills
  // `latest_` for the subscribers to come.
  started_ = true;
  publish(StaleViews::window, 0);
  asio::post(io_, [this] { beat(); });
}

void EventHub::publish(StaleViews stale, std::uint64_t generation) {
  bodies_.changed(stale);
  if (!started_) return;
  asio::post(builder_, [this, stale, generation] { build(stale, generation); });
}

// The overlays' parts go out first: they are on air.
void EventHub::build(StaleViews stale, std::uint64_t generation) {
  OverlayStateText state;
  // Has its own try block, so that overlays which cannot be read do not hold back the live events.
  // `state` is then left empty, and the crew event below is skipped.
  try {
    state = bodies_.overlay_text();
    post_broadcast(build_overlay(state));
  } catch (const std::exception&) {
    // a view that cannot be read now is sent with the next change
  }
  std::vector<Built> events;
  const bool replaced = includes(stale, StaleViews::replaced);
  try {
    if (replaced) events.push_back({kTournament, json_line(Json{{"generation", generation}})});
    // The match event is sent on every build, whatever is stale; the others depend on the flags.
    events.push_back({kMatch, bounded(kMatch, json_line(bodies_.match_event_body()))});
    if (replaced || includes(stale, StaleViews::schedule | StaleViews::matches)) {
      events.push_back({kSchedule, bounded(kSchedule, json_line(bodies_.schedule_body()))});
    }
    if (replaced || includes(stale, StaleViews::standings | StaleViews::teams)) {
      events.push_back({kStandings, bounded(kStandings, bodies_.standings_event_text())});
    }
    if ((replaced || includes(stale, StaleViews::crew)) && !state.crew.empty()) {
      events.push_back({kCrew, bounded(kCrew, state.crew)});
    }
  } catch (const std::exception&) {
    return;  // likewise
  }
  post_broadcast(std::move(events));
}

// Whatever changed, the overlays' parts are compared as text: a page is sent
// only what it would show differently.
std::vector<EventHub::Built> EventHub::build_overlay(OverlayStateText& state) {
  std::string* const parts[] = {&state.scoreboard, &state.schedule, &state.standings, &state.crew, &state.up_next};
  static_assert(std::size(parts) == kOverlayPartCount);
  std::vector<Built> events;
  for (int part = 0; part < kOverlayPartCount; ++part) {
    // Copied rather than moved, because build() still needs `state.crew` for the live stream.
    std::string body = *parts[part];
    if (body == overlay_built_[part]) continue;
    // The full text is remembered, not the bounded one, so a change inside a body too large to
    // send still produces a new notice.
    overlay_built_[part] = body;
    const Kind kind = static_cast<Kind>(kScoreboard + part);
    events.push_back({kind, bounded(kind, std::move(body))});
  }
  return events;
}

void EventHub::post_broadcast(std::vector<Built> events) {
  if (events.empty()) return;
  // Hands the events over to the io context, where the subscriber list and the latest texts are
  // used.
  asio::post(io_, [this, events = std::move(events)]() mutable { broadcast(std::move(events)); });
}

std::string EventHub::bounded(Kind kind, std::string body) const {
  // A larger body is replaced by a short notice naming the route where the page can read it.
  if (body.size() <= max_event_) return body;
  return json_line(Json{{"too_large", true}, {"read", kRoutes[kind]}});
}

void EventHub::broadcast(std::vector<Built> events) {
  for (Built& event : events) {
    // Framed once and shared by all receivers. Both streams draw on the same counter, so the ids
    // on one stream rise but may have gaps.
    const Text text = std::make_shared<const std::string>(event_text(++last_id_, kNames[event.kind], event.body));
    // The "tournament" event is not kept: it announces a replacement, and a later subscriber gets
    // the present state anyway.
    if (event.kind != kTournament) {
      latest_[event.kind] = text;
      latest_id_[event.kind] = last_id_;
    }
    const EventStream stream = event.kind >= kScoreboard ? EventStream::overlay : EventStream::live;
    for (auto& subscriber : std::list<std::shared_ptr<Subscriber>>(subscribers_)) {
      if (subscriber->which == stream) send(*subscriber, text);
    }
  }
}

bool EventHub::reserve() {
  std::size_t open = places_.load();
  while (open < limits_.max_subscribers) {
    // A failed exchange loads the current count into `open`, and the loop checks the limit again.
    // If two threads both see one place left, one takes it and the other returns false.
    if (places_.compare_exchange_weak(open, open + 1)) return true;
  }
  return false;
}

void EventHub::subscribe(beast::tcp_stream stream, EventStream which, const WebHeaders& headers,
                         const std::string& last_event_id) {
  (void)last_event_id;  // the present state goes to every subscriber, resuming or not
  auto subscriber = std::make_shared<Subscriber>(std::move(stream), which);
  subscribers_.push_front(subscriber);
  // Has to be set before the first send(), which uses it to start writing.
  subscriber->position = subscribers_.begin();
  ++count_;
  http::response<http::empty_body> head;
  head.version(11);
  head.result(http::status::ok);
  for (const auto& [name, value] : headers) head.insert(name, value);
  // The reply has no length, so its end is the end of the connection.
  head.set(http::field::connection, "close");
  std::ostringstream head_text;
  head_text << head.base();
  // A browser waits this long before reconnecting to a stream that ended.
  send(*subscriber, std::make_shared<const std::string>(head_text.str() + "retry: 1000\n\n"));
  std::vector<Kind> present = {kMatch, kSchedule, kStandings, kCrew};
  if (which == EventStream::overlay) present = {kScoreboard, kOverlaySchedule, kOverlayStandings, kOverlayCrew, kUpNext};
  // Oldest first, so that ids also rise for a new subscriber: a schedule with id 12 goes out
  // before a match with id 15.
  std::sort(present.begin(), present.end(), [this](Kind a, Kind b) { return latest_id_[a] < latest_id_[b]; });
  for (const Kind kind : present) {
    if (latest_[kind]) send(*subscriber, latest_[kind]);
  }
  watch_for_close(subscriber);
}

void EventHub::send(Subscriber& subscriber, const Text& text) {
  if (subscriber.closed) return;
  // With a limit of 1000 and 900 bytes queued, a text of 200 drops the subscriber. An empty queue
  // takes a text of any size, as a reconnecting client would otherwise be dropped over it again
  // and again.
  if (subscriber.queued_bytes + text->size() > limits_.subscriber_buffer && subscriber.queued_bytes > 0) {
    // Cannot keep up: it reconnects and gets the present state. Reset rather
    // than closed, so the kernel lets go of what it still holds for it.
    beast::error_code ignored;
    subscriber.stream.socket().set_option(asio::socket_base::linger(true, 0), ignored);
    drop(subscriber);
    return;
  }
  subscriber.queue.push_back(text);
  subscriber.queued_bytes += text->size();
  // Only one write may run on a stream at a time; when one is under way, its handler goes on with
  // the queue.
  if (!subscriber.writing) write_next(*subscriber.position);
}

void EventHub::write_next(const std::shared_ptr<Subscriber>& subscriber) {
  subscriber->writing = true;
  subscriber->stream.expires_after(limits_.write_timeout);
  asio::async_write(subscriber->stream, asio::buffer(*subscriber->queue.front()),
                    [this, subscriber](beast::error_code error, std::size_t) {
                      // Has to come first: drop() has emptied the queue, so front() would have
                      // nothing to refer to.
                      if (subscriber->closed) return;
                      if (error) {
                        drop(*subscriber);
                        return;
                      }
                      subscriber->queued_bytes -= subscriber->queue.front()->size();
                      subscriber->queue.pop_front();
                      subscriber->writing = false;
                      if (!subscriber->queue.empty()) write_next(subscriber);
                    });
}

void EventHub::watch_for_close(const std::shared_ptr<Subscriber>& subscriber) {
  // The stream's time-out belongs to the writes; this read waits for as long as it takes.
  subscriber->stream.socket().async_read_some(asio::buffer(subscriber->sink),
                                              [this, subscriber](beast::error_code error, std::size_t) {
                                                if (subscriber->closed) return;
                                                if (error) {
                                                  drop(*subscriber);
                                                  return;
                                                }
                                                watch_for_close(subscriber);
                                              });
}

void EventHub::drop(Subscriber& subscriber) {
  // A failed write and the pending read can both lead here, and the counts must go down only once.
  if (subscriber.closed) return;
  subscriber.closed = true;
  beast::error_code ignored;
  asio::socket_base::linger abortive;
  subscriber.stream.socket().get_option(abortive, ignored);
  // When send() has asked for a reset, shutdown() is left out, since it would start an orderly
  // close first.
  if (!abortive.enabled()) subscriber.stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  subscriber.stream.close();
  subscriber.queue.clear();
  --count_;
  --places_;
  subscribers_.erase(subscriber.position);  // may drop the last owner: nothing after this
}

void EventHub::close_all() {
  heartbeat_.cancel();
  for (auto& subscriber : std::list<std::shared_ptr<Subscriber>>(subscribers_)) drop(*subscriber);
}

void EventHub::beat() {
  heartbeat_.expires_after(limits_.heartbeat);
  heartbeat_.async_wait([this](beast::error_code error) {
    // Cancelling the timer in close_all() arrives here as an error, which ends the chain;
    // otherwise each beat sets up the next.
    if (error) return;
    // Browsers ignore a line that starts with a colon. Writing it regularly also makes a dead
    // connection show up as a failed write.
    static const Text comment = std::make_shared<const std::string>(": keep-alive\n\n");
    for (auto& subscriber : std::list<std::shared_ptr<Subscriber>>(subscribers_)) send(*subscriber, comment);
    beat();
  });
}
