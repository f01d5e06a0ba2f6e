/*
 * Subscribes to the event streams over raw sockets and compares what arrives with what the
 * ordinary routes serve. Most tests change the tournament or the control flags directly and then
 * call publish() with the views that went stale, which is the step the pipeline takes in the
 * program; one test uses a real Core and its service instead. A new stream begins with the present
 * state, four events on /events and five on /overlay/events, so a test has to read past those
 * before it can expect its own change.
 */
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "app/commands/stale_views.h"
#include "base/file_io.h"
#include "engine/current_match_view.h"
#include "program/core.h"
#include "program/live_events.h"
#include "raw_http_connection.h"
#include "support/fake_service.h"
#include "web/event_hub.h"
#include "web_test_fixture.h"

// GET /events against the controller's real server: what a subscriber
// receives, in which order, and what happens to those it cannot serve.
namespace {

using namespace std::chrono_literals;

// An id of 0 marks a comment block, whose whole text is then in name; a test tells it from a real
// event by that.
struct Event {
  std::uint64_t id = 0;
  std::string name;
  Json data;
};

// One subscriber: the reply head, then one event (or comment) at a time.
class Subscriber {
 public:
  Subscriber(int port, const std::string& extra_headers = "", const std::string& host = "127.0.0.1",
             const std::string& path = "/events")
      : connection_(port) {
    // Sends the request without waiting for the answer. Call head() once before next(), or the
    // reply head would be read as the first event block. Header lines passed in must each end in
    // \r\n.
    connection_.send("GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra_headers + "\r\n");
  }
  RawHttpConnection& connection() { return connection_; }

  std::optional<RawReply> head() { return connection_.read_reply(); }

  // The next event; comments and the retry line are skipped unless asked for.
  std::optional<Event> next(bool comments = false) {
    for (;;) {
      // A block ends with a blank line. When none arrives within 5 s the caller gets nullopt,
      // which the tests treat as a missing event.
      const std::optional<std::string> block = connection_.read_until("\n\n", 5s);
      if (!block) return std::nullopt;
      // rfind with position 0 can match only at the start, so this asks whether the block begins
      // with a colon.
      if (block->rfind(":", 0) == 0) {
        if (comments) return Event{0, *block, nullptr};
        continue;
      }
      if (block->rfind("retry:", 0) == 0) continue;
      Event event;
      std::size_t start = 0;
      // The last character is the blank line's own newline, so the loop stops before it. For "id:
      // 7\ndata: 1\n\n", 15 characters long, start takes the values 0 and 6, then 14, which ends
      // the loop.
      while (start < block->size() - 1) {
        const std::size_t end = block->find('\n', start);
        const std::string line = block->substr(start, end - start);
        if (line.rfind("id: ", 0) == 0) event.id = std::stoull(line.substr(4));
        if (line.rfind("event: ", 0) == 0) event.name = line.substr(7);
        if (line.rfind("data: ", 0) == 0) event.data = Json::parse(line.substr(6));
        start = end + 1;
      }
      return event;
    }
  }

  // The next `count` events' data by name (the later of two with one name).
  std::map<std::string, Json> by_name(int count) {
    std::map<std::string, Json> result;
    for (int i = 0; i < count; ++i) {
      const std::optional<Event> event = next();
      // A missing event ends the reading early, so the result is short and the caller's comparison
      // fails instead of each further read waiting out its time.
      if (!event) break;
      result[event->name] = event->data;
    }
    return result;
  }

  // Keeps order and repeats, which by_name() loses; use it where the sequence itself is being
  // checked.
  std::vector<std::string> names(int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
      const std::optional<Event> event = next();
      if (!event) break;
      result.push_back(event->name);
    }
    return result;
  }

 private:
  RawHttpConnection connection_;
};

class LiveEventsTest : public WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    // Needs the base fixture's setup done first. The ids it returns are how the tests name the
    // sample's teams and matches.
    ids = build_sample();
  }

  // As the after-change pipeline does once the window has applied a change.
  void publish(StaleViews stale) { server->events().publish(stale, control.tournament_generation.load()); }

  // The body of "/match/current" and the commands allowed.
  Json match_body() {
    Json view = Json::parse(get("/match/current").body);
    // The route's body has no "allowed" part, so it is added from the same control flags that the
    // event reports. The flags are read after the request, so nothing may change them in between.
    view["allowed"] = Json{{"win", control.team1_win_enabled.load()},
                           {"swap", control.swap_enabled.load()},
                           {"undo", control.undo_enabled.load()}};
    return view;
  }

  // The body of /tournament/status, each logo by its URL (as `event` has it,
  // serving that logo's bytes) in place of its bytes.
  Json status_as_event(const Json& event) {
    Json standings = Json::parse(get("/tournament/status").body);
    // The loop works on references, so erasing and adding keys below changes standings itself.
    for (auto& [id, team] : standings["teams"].items()) {
      SCOPED_TRACE(id);
      const Json& url = event["teams"][id]["logo_small_url"];
      // A logo has to be present in both forms or in neither.
      EXPECT_EQ(url.is_string(), team["logo_small_b64"].is_string());
      if (url.is_string()) {
        // The URL is copied from the event further down, so comparing the two documents could not
        // reveal a wrong one. Fetching it and comparing the bytes with the logo's file does.
        EXPECT_EQ(get(url.get<std::string>()).body, read_regular_file(team["logo_small"].get<std::string>()));
      }
      team.erase("logo_small_b64");
      team["logo_small_url"] = url;
    }
    return standings;
  }

  // Waits (bounded) until the hub holds `count` streams.
  bool subscribers_become(std::size_t count) {
    // Streams join and leave on the server's side, some time after the client connects or closes,
    // so the count is polled every 5 ms for up to 5 s.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (server->events().subscriber_count() != count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  SampleIds ids;
};

TEST_F(LiveEventsTest, ASubscriberGetsThePresentStateThenEveryChangeInOrder) {
  start_server();
  Subscriber subscriber(server->port());
  const std::optional<RawReply> head = subscriber.head();
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Type"), "text/event-stream");
  EXPECT_EQ(head->header("Cache-Control"), "no-store");
  EXPECT_EQ(head->header("X-Content-Type-Options"), "nosniff");

  std::vector<Event> present;
  // A missing event becomes an empty one, so the name checks below fail with a clear message and
  // no empty optional is read.
  for (int i = 0; i < 4; ++i) present.push_back(subscriber.next().value_or(Event{}));
  EXPECT_EQ(present[0].name, "match");
  EXPECT_EQ(present[0].data, match_body());
  EXPECT_EQ(present[1].name, "schedule");
  EXPECT_EQ(present[1].data, (Json{{"schedule", {ids.match1, ids.match2, ids.match3}}}));
  EXPECT_EQ(present[2].name, "standings");
  EXPECT_EQ(present[2].data, status_as_event(present[2].data));
  EXPECT_EQ(present[3].name, "crew");
  EXPECT_EQ(present[3].data, Json::parse(get("/overlay/state").body)["crew"]);

  // Each change is read when it is published, so the next waits for its events.
  std::vector<Event> events;
  const auto receive = [&](int count) {
    for (int i = 0; i < count; ++i) events.push_back(subscriber.next().value_or(Event{}));
  };
  // A game: every view it touched, in one order, with increasing ids.
  tournament.game_complete(0);
  publish(StaleViews::current_match | StaleViews::schedule | StaleViews::standings);
  receive(3);
  // A side swap: only the match.
  control.swapstate = true;
  publish(StaleViews::current_match);
  receive(1);
  // Another tournament: named first, then all of it.
  control.tournament_generation += 1;
  publish(StaleViews::window | StaleViews::replaced);
  // The five are the tournament event and then the same four that a new subscriber starts with.
  receive(5);
  // The crew's change: its event alone after the match.
  tournament.crew.break_title = "Starting soon";
  publish(StaleViews::crew);
  receive(2);
  std::vector<std::string> names;
  for (const Event& event : events) names.push_back(event.name);
  // Eleven names in all: 3 for the game, 1 for the swap, 5 for the new tournament and 2 for the
  // crew.
  EXPECT_EQ(names, (std::vector<std::string>{"match", "schedule", "standings", "match", "tournament", "match",
                                             "schedule", "standings", "crew", "match", "crew"}));
  EXPECT_EQ(events.back().data["break_title"], "Starting soon");
  // Starts from the last event of the present state, so the ids have to go on rising from there
  // and not begin again with the first change.
  std::uint64_t last = present[3].id;
  for (const Event& event : events) {
    EXPECT_GT(event.id, last) << event.name;
    last = event.id;
  }
  EXPECT_EQ(events[0].data["match"]["scores"], Json::array({1, 0}));
  EXPECT_EQ(events[0].data["swap_state"], false);
  EXPECT_EQ(events[3].data["swap_state"], true);
  EXPECT_EQ(events[4].data, (Json{{"generation", control.tournament_generation.load()}}));
}

// Button boxes grey their buttons out by the match event alone; the route's
// body stays as it was.
// Its schedule and teams are kept entry by entry between changes: after each
// kind of change it is still all of /tournament/status's.
TEST_F(LiveEventsTest, TheStandingsEventFollowsEveryChangeToTheSchedule) {
  start_server();
  Subscriber subscriber(server->port());
  ASSERT_TRUE(subscriber.head().has_value());
  const auto next_standings = [&subscriber] {
    // Passes over the other events that a change sends. Ten is a bound, so a standings event that
    // never comes ends in a null value and a failed comparison.
    for (int i = 0; i < 10; ++i) {
      const std::optional<Event> next = subscriber.next();
      if (next && next->name == "standings") return next->data;
    }
    return Json();
  };
  const auto rename = [this](const std::string& id, const std::string& name) {
    Team team = tournament.get_team(id);
    team.name = name;
    tournament.edit_team(team);
  };
  // The order matters, as each step builds on the tournament the one before it left: the undo, for
  // example, takes back the game that decided the match.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"a game", [this] { tournament.game_complete(0); }},
      {"the match decided", [this] { tournament.game_complete(0); }},
      {"undone", [this] { tournament.undo(); }},
      {"a team renamed", [&] { rename(ids.delta, "Delta Force"); }},
      {"a match removed", [this] { tournament.delete_match(ids.match2); }},
      {"a team added", [this] { tournament.add_team(Team{"", "Echo", "ECH", 0, "", ""}); }},
  };
  // Takes the present state's standings off the stream first. Otherwise the first step would be
  // compared with the state from before its change.
  const Json first = next_standings();
  EXPECT_EQ(first, status_as_event(first));
  for (const auto& [step, change] : steps) {
    SCOPED_TRACE(step);
    change();
    publish(StaleViews::window);
    const Json event = next_standings();
    // The route is read after the event and nothing changes in between, so both have to describe
    // the same tournament.
    EXPECT_EQ(event, status_as_event(event));
  }
}

TEST_F(LiveEventsTest, TheMatchEventCarriesTheCommandsAllowedNow) {
  start_server();
  Subscriber subscriber(server->port());
  ASSERT_TRUE(subscriber.head().has_value());
  const std::optional<Event> first = subscriber.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->data, match_body());
  EXPECT_FALSE(Json::parse(get("/match/current").body).contains("allowed"));
  // Reads off the rest of the present state, so that the next event in the loop below is the one
  // its own publish caused.
  EXPECT_EQ(subscriber.names(3), (std::vector<std::string>{"schedule", "standings", "crew"}));

  // Each flag appears both set and cleared, and no two cases are alike, so an event that repeated
  // the last one would be noticed.
  const CommandsAllowed cases[] = {{true, true, false}, {false, true, true}, {false, false, false}};
  for (const CommandsAllowed& allowed : cases) {
    // Sets the flags without sending anything; the stale match published next is what makes the
    // server read them and send the event.
    control.publish(allowed);
    publish(StaleViews::current_match);
    const std::optional<Event> event = subscriber.next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->name, "match");
    EXPECT_EQ(event->data["allowed"], (Json{{"win", allowed.win}, {"swap", allowed.swap}, {"undo", allowed.undo}}));
  }
}

TEST_F(LiveEventsTest, AReconnectingSubscriberGetsThePresentStateAtOnce) {
  start_server();
  std::uint64_t last_seen = 0;
  {
    // The inner scope closes this stream before the game is played, so it cannot have received the
    // game.
    Subscriber first(server->port());
    ASSERT_TRUE(first.head().has_value());
    for (int i = 0; i < 4; ++i) last_seen = first.next().value_or(Event{}).id;
  }
  tournament.game_complete(1);
  publish(StaleViews::current_match | StaleViews::schedule | StaleViews::standings);
  // One pass names the last event seen and the other sends no such header. Both have to end up
  // with the present score, so resuming does not depend on the header.
  for (const std::string resume : {"Last-Event-ID: " + std::to_string(last_seen) + "\r\n", std::string()}) {
    SCOPED_TRACE(resume);
    Subscriber again(server->port(), resume);
    ASSERT_TRUE(again.head().has_value());
    std::optional<Event> match;
    // The game may still be on its way when the stream opens: then it follows
    // the state before it, at once.
    for (int i = 0; i < 8 && !match; ++i) {
      const std::optional<Event> event = again.next();
      ASSERT_TRUE(event.has_value());
      // Only the second team's game gives 0 to 1, so a match event from before the game is passed
      // over and the search goes on.
      if (event->name == "match" && event->data["match"]["scores"] == Json::array({0, 1})) match = event;
    }
    ASSERT_TRUE(match.has_value()) << "the game never reached the new subscriber";
    // Ids keep rising from one connection to the next, so a client can tell that this state is
    // newer than what it saw.
    EXPECT_GT(match->id, last_seen);
  }
}

TEST_F(LiveEventsTest, OnlyThisMachinesNamesMaySubscribe) {
  start_server();
  for (const char* path : {"/events", "/overlay/events"}) {
    SCOPED_TRACE(path);
    Subscriber foreign(server->port(), "", "scores.attacker.example", path);
    const std::optional<RawReply> reply = foreign.head();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, 403);
    EXPECT_FALSE(Json::parse(reply->body).value("message", "").empty());
  }
  // A refused request must not take up a place in the hub, on either path.
  EXPECT_EQ(server->events().subscriber_count(), 0u);
}

TEST_F(LiveEventsTest, PastTheCapASubscriberIsTurnedAwayUntilOneLeaves) {
  ServerLimits limits;
  limits.max_subscribers = 2;
  start_server(limits);
  // Held by pointer so that the test can close this stream halfway through.
  auto first = std::make_unique<Subscriber>(server->port());
  Subscriber second(server->port());
  // Reading both heads shows that both places are taken before the third client asks for one.
  ASSERT_EQ(first->head().value_or(RawReply{}).status, 200);
  ASSERT_EQ(second.head().value_or(RawReply{}).status, 200);

  Subscriber third(server->port());
  const std::optional<RawReply> refused = third.head();
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->header("Content-Type"), "application/json");
  EXPECT_NE(Json::parse(refused->body).value("message", "").find("Too many"), std::string::npos);
  EXPECT_EQ(get("/match/current").status, 200) << "the other routes serve on";

  first.reset();
  // The server learns of the close only some time later. Without this wait the fourth subscriber
  // could still be refused.
  ASSERT_TRUE(subscribers_become(1));
  Subscriber fourth(server->port());
  EXPECT_EQ(fourth.head().value_or(RawReply{}).status, 200);
}

TEST_F(LiveEventsTest, ASubscriberThatStopsReadingIsDroppedAndTheOthersGoOn) {
  // Every match and standings event carries this name: a few of them fill any buffer.
  Team alpha = tournament.get_team(ids.alpha);
  alpha.name = std::string(20 * 1024, 'A');
  tournament.edit_team(alpha);
  ServerLimits limits;
  limits.subscriber_buffer = 1 << 20;
  start_server(limits);
  Subscriber stalled(server->port());
  // The less the socket itself takes in, the sooner the unread events pile up in the hub's own
  // buffer for this stream.
  stalled.connection().shrink_receive_buffer();
  Subscriber reader(server->port());
  ASSERT_EQ(reader.head().value_or(RawReply{}).status, 200);
  ASSERT_TRUE(subscribers_become(2));

  int published = 0;
  // Each publish sends a match and a standings event with the 20 KiB name in each, at least 40 KiB
  // together. The 1 MiB buffer is therefore passed after some 26 publishes beyond what the sockets
  // absorb, and 500 is just the limit that keeps a failing test from running on.
  while (server->events().subscriber_count() == 2 && published < 500) {
    publish(StaleViews::standings);
    ++published;
    // Reads as many events as each publish sends, so this stream does not fall further behind and
    // is not the one dropped.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(reader.next().has_value()) << "after " << published;
  }
  EXPECT_EQ(server->events().subscriber_count(), 1u) << "still held after " << published << " events";
  EXPECT_TRUE(stalled.connection().closed_by_server());

  tournament.game_complete(0);
  publish(StaleViews::current_match);
  std::optional<Event> event;
  do {  // past what was still on its way
    // The loop also ends when no event comes in time, which the check after it reports.
    event = reader.next();
  } while (event && !(event->name == "match" && event->data["match"]["scores"] == Json::array({1, 0})));
  EXPECT_TRUE(event.has_value()) << "the game never reached the reader";
}

TEST_F(LiveEventsTest, AnIdleStreamGetsACommentLineNowAndThen) {
  ServerLimits limits;
  // Short enough that a comment line follows soon after the four events of the present state.
  limits.heartbeat = 50ms;
  start_server(limits);
  Subscriber subscriber(server->port());
  ASSERT_TRUE(subscriber.head().has_value());
  std::optional<Event> comment;
  // Real events carry an id, so the loop passes over those four and stops at the first block with
  // id 0.
  for (int i = 0; i < 5 && !(comment && comment->id == 0); ++i) comment = subscriber.next(true);
  ASSERT_TRUE(comment.has_value());
  EXPECT_EQ(comment->name, ": keep-alive\n\n");
}

TEST_F(LiveEventsTest, StopClosesEveryStream) {
  start_server();
  Subscriber subscriber(server->port());
  ASSERT_TRUE(subscriber.head().has_value());
  // Makes sure the hub holds the stream before the stop, so that it is the hub's closing that is
  // tested.
  ASSERT_TRUE(subscribers_become(1));
  server->stop();
  EXPECT_TRUE(subscriber.connection().closed_by_server());
}

// The standings files and the standings event come from one stale set: with
// automatic writing on, a team added is in both once the command is done; with
// it off the files wait for a rewrite.
TEST(LiveEventsAndLabels, ATeamAddedShowsInTheStandingsEventAndFilesAlike) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  CoreOptions options = CoreOptions::store_only();
  // The first half of the test needs the label files left alone; the setting is turned on again
  // further down.
  options.config.set_auto_write_to_stream(false);
  Core core(std::move(options));
  Tournament& tournament = core.tournament();
  TournamentService& service = core.service();
  Config& config = core.config();
  tournament.output_folder = data.path().toStdString() + "/streamlabels/";
  tournament.blank_image = ZENTREL_SOURCE_DIR "/static/empty-graphic.png";
  Match match;
  for (const char* name : {"Alpha", "Bravo"}) match.teams.push_back(tournament.add_team(Team{"", name, "", 0, "", ""}));
  tournament.add_match(match);
  ListenAddress address;
  address.host = "127.0.0.1";
  WebServerThread server(tournament, core.control(), core.commands(), Logger(), ZENTREL_SOURCE_DIR, address);
  // Connects the pipeline to the hub, so the commands given to the service publish their own
  // events and this test does not call publish().
  follow_with_live_events(core.pipeline(), server.events());
  // Writes the files once on request even though automatic writing is off. That gives the two
  // names the later check expects to find unchanged.
  service.refresh_labels().done.wait_for(10s);
  std::string error;
  ASSERT_TRUE(server.bind(&error)) << error;
  server.start();
  Subscriber subscriber(server.port());
  ASSERT_TRUE(subscriber.head().has_value());
  // Reads three of the four present events; the last one, crew, is left for standings_event to
  // pass over.
  for (int present = 0; present < 3; ++present) ASSERT_TRUE(subscriber.next().has_value());
  const std::string names = tournament.output_folder + "standings-teams-names.txt";

  const auto standings_event = [&subscriber] {
    // Four events are enough for the crew event still waiting and for those of the change up to
    // its standings.
    for (int event = 0; event < 4; ++event) {
      const std::optional<Event> next = subscriber.next();
      if (next && next->name == "standings") return next->data;
    }
    return Json();
  };
  const auto has_team = [](const Json& standings, const std::string& name) {
    for (const auto& [id, team] : standings["teams"].items()) {
      if (team["name"] == name) return true;
    }
    return false;
  };
  // Waits for the command to be done before the files are read, so an unchanged file means it was
  // left alone and not that it was read too early.
  ASSERT_TRUE(service.add_team(Team{"", "Charlie", "", 0, "", ""}).done.wait_for(10s));
  EXPECT_TRUE(has_team(standings_event(), "Charlie"));
  EXPECT_EQ(read_text_file(names), "Alpha\nBravo\n") << "automatic writing off: the files wait";

  config.set_auto_write_to_stream(true);
  ASSERT_TRUE(service.add_team(Team{"", "Delta", "", 0, "", ""}).done.wait_for(10s));
  EXPECT_TRUE(has_team(standings_event(), "Delta"));
  // Charlie, added while writing was off, appears too: the file is written whole from the present
  // teams and not extended by the latest one.
  EXPECT_EQ(read_text_file(names), "Alpha\nBravo\nCharlie\nDelta\n");
  server.stop();
}

// The overlays' stream: the parts of /overlay/state, each when its text changed.
TEST_F(LiveEventsTest, AnOverlaySubscriberGetsTheStateInPartsEachOnlyWhenItChanged) {
  start_server();
  Subscriber overlay(server->port(), "", "127.0.0.1", "/overlay/events");
  // A second stream on the controller's path serves as a clock: once it shows a change, the hub
  // has handled that change for the overlays as well.
  Subscriber live(server->port());
  const std::optional<RawReply> head = overlay.head();
  ASSERT_TRUE(head.has_value());
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->header("Content-Type"), "text/event-stream");
  ASSERT_EQ(live.head().value_or(RawReply{}).status, 200);

  const Json state = Json::parse(get("/overlay/state").body);
  // The parts arrive in this fixed order, and each has to equal the part of the same name in
  // /overlay/state.
  for (const char* part : {"scoreboard", "schedule", "standings", "crew", "up_next"}) {
    const std::optional<Event> event = overlay.next();
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->name, part);
    EXPECT_EQ(event->data, state[part]) << part;
  }

  tournament.game_complete(0);
  publish(StaleViews::current_match | StaleViews::schedule | StaleViews::standings);
  std::optional<Event> event = overlay.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->name, "scoreboard");
  // While the sides are not swapped, blue is the match's first team, the one that game_complete(0)
  // credits.
  EXPECT_EQ(event->data["blue"]["score"], 1);
  event = overlay.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->name, "schedule");
  EXPECT_EQ(event->data[0]["scores"], Json::array({1, 0}));
  // A swap shows on the scoreboard alone.
  control.swapstate = true;
  // The same view as in the game's publish, but the schedule's text has not changed since, so no
  // schedule event may follow.
  publish(StaleViews::current_match);
  event = overlay.next();
  if (event && event->name == "standings") event = overlay.next();  // the game's points, if it moved any
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->name, "scoreboard");
  EXPECT_EQ(event->data["swapped"], true);
  // A change the overlays do not show sends them nothing: once the controller's
  // stream has its match event, the next overlay event is the swap back.
  publish(StaleViews::settings);
  // Nine is 4 for the present state, 3 for the game, 1 for the swap and 1 for the settings.
  // Reading the ninth shows that the settings change has been handled before the swap back is
  // made.
  std::vector<std::string> names = live.names(9);
  control.swapstate = false;
  publish(StaleViews::current_match);
  event = overlay.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ(event->name, "scoreboard");
  EXPECT_EQ(event->data["swapped"], false);

  // The controller's stream carries none of them.
  for (const std::string& name : live.names(1)) names.push_back(name);
  // Ten names: the nine read above and the match event of the swap back, with no scoreboard or
  // up_next among them.
  EXPECT_EQ(names, (std::vector<std::string>{"match", "schedule", "standings", "crew", "match", "schedule",
                                             "standings", "match", "match", "match"}));
}

// Logos travel by URL: 16 MB of them leave every event small and every stream open.
TEST_F(LiveEventsTest, SixteenTeamsWithLogosOfOneMegabyteEachReachEveryStream) {
  std::vector<std::string> teams;
  for (int i = 0; i < 16; ++i) {
    const std::string file = "static/big-" + std::to_string(i) + ".png";
    // Four bytes of header and 1 MiB of one letter, from a to p, so no two logos have the same
    // content.
    write_file(file, "\x89PNG" + std::string(1 << 20, static_cast<char>('a' + i)));
    Team team;
    team.name = "Team " + std::to_string(i);
    team.logo_small = resource_folder() + "/" + file;
    teams.push_back(tournament.add_team(team));
  }
  // Pairs neighbours, 0 with 1, 2 with 3 and so on, which adds eight matches.
  for (int i = 0; i < 16; i += 2) {
    Match match;
    match.teams = {teams[i], teams[i + 1]};
    tournament.add_match(match);
  }
  start_server();  // the controller's limits: 4 MiB a subscriber
  Subscriber overlay(server->port(), "", "127.0.0.1", "/overlay/events");
  Subscriber live(server->port());
  ASSERT_EQ(overlay.head().value_or(RawReply{}).status, 200);
  ASSERT_EQ(live.head().value_or(RawReply{}).status, 200);
  Json standings;
  for (Subscriber* subscriber : {&overlay, &live}) {
    // The overlay stream starts with five parts and the controller's with four. Reading all of
    // them here leaves both streams ready for the game below.
    for (int i = 0; i < (subscriber == &overlay ? 5 : 4); ++i) {
      const std::optional<Event> event = subscriber->next();
      ASSERT_TRUE(event.has_value()) << "dropped at connect";
      // A single embedded logo would exceed this bound many times over, so it holds only if events
      // carry URLs.
      EXPECT_LT(event->data.dump().size(), 64u * 1024) << event->name;
      if (subscriber == &overlay && event->name == "standings") standings = event->data;
    }
  }
  // The sixteen teams added here come on top of the sample's four. The overlay's standings are a
  // list of rows, so the last row can be taken with back().
  ASSERT_EQ(standings.size(), 20u);
  const HttpReply logo = get(standings.back()["logo"].get<std::string>());
  EXPECT_EQ(logo.status, 200);
  // The four header bytes and the 1 MiB of filling, so the whole file came through the URL.
  EXPECT_EQ(logo.body.size(), (1u << 20) + 4);

  tournament.game_complete(0);
  publish(StaleViews::current_match | StaleViews::schedule | StaleViews::standings);
  const std::optional<Event> scoreboard = overlay.next();
  ASSERT_TRUE(scoreboard.has_value());
  EXPECT_EQ(scoreboard->data["blue"]["score"], 1);
  const std::optional<Event> match = live.next();
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->data["match"]["scores"], Json::array({1, 0}));
  EXPECT_EQ(server->events().subscriber_count(), 2u);
}

// No event outgrows a subscriber's buffer: one that would names its route instead.
TEST_F(LiveEventsTest, AnEventTooLongForTheBufferNamesTheRouteThatServesIt) {
  ServerLimits limits;
  limits.subscriber_buffer = 8 * 1024;  // events of up to 1 KiB
  start_server(limits);
  Subscriber overlay(server->port(), "", "127.0.0.1", "/overlay/events");
  Subscriber live(server->port());
  ASSERT_EQ(overlay.head().value_or(RawReply{}).status, 200);
  ASSERT_EQ(live.head().value_or(RawReply{}).status, 200);
  std::map<std::string, Json> present = overlay.by_name(5);
  EXPECT_EQ(present["schedule"], (Json{{"too_large", true}, {"read", "/overlay/state"}}));
  EXPECT_EQ(present["scoreboard"], Json::parse(get("/overlay/state").body)["scoreboard"]);
  std::map<std::string, Json> live_present = live.by_name(4);
  EXPECT_EQ(live_present["standings"], (Json{{"too_large", true}, {"read", "/tournament/status"}}));
  // Size is judged event by event: the match is short enough and arrives whole on the same stream
  // where the standings did not.
  EXPECT_EQ(live_present["match"], match_body());

  tournament.game_complete(0);
  publish(StaleViews::current_match);
  const std::optional<Event> scoreboard = overlay.next();
  ASSERT_TRUE(scoreboard.has_value());
  EXPECT_EQ(scoreboard->data["blue"]["score"], 1);
  // An event that is too long must not cost a subscriber its place, and both streams still receive
  // later changes.
  EXPECT_EQ(server->events().subscriber_count(), 2u);
}

}  // namespace
