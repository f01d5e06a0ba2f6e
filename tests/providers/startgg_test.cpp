/*
 * Imports events from a fake start.gg and checks what reaches the tournament, then tests the
 * request budget, slug reading and set reading on their own. An import is fetched against a
 * snapshot of the tournament and handed to the tournament service once it is complete, so a fetch
 * that throws changes nothing. Events are JSON that a test may alter before adding them to the
 * fake and starting it. Outcomes are read from the tournament, the config, the program log and the
 * requests the fake saw.
 */
#include "providers/startgg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/imports/import_providers.h"
#include "engine/errors.h"
#include "import_test_fixture.h"
#include "providers/cancel_signal.h"
#include "providers/network_error.h"
#include "providers/request_budget.h"
#include "providers/startgg_api.h"
#include "support/fake_startgg.h"

namespace {

using namespace std::chrono_literals;

const std::string TOKEN = "gg-T0KEN-secret";
// Both the slug of the fake's event and the value the config is expected to hold after an import.
const std::string EVENT = "tournament/spring-cup/event/main-bracket";
const HttpTimeouts SHORT_TIMEOUTS{2s, 2s, 5s};

// Games won sit deep inside the standing: slot(11, 2) gives standing.stats.score.value = 2.
// Without games the standing itself is null, as for a set not yet played.
Json slot(const Json& entrant, const Json& games = nullptr) {
  return {{"entrant", entrant.is_null() ? Json(nullptr) : Json{{"id", entrant}}},
          {"standing", games.is_null() ? Json(nullptr) : Json{{"stats", {{"score", {{"value", games}}}}}}}};
}

// The group has to be the id of one of the event's phase groups, since bracket order depends on
// the phase it belongs to. A null total_games stands for a set whose length the service does not
// give.
Json set(const Json& id, int round, const std::string& text, int state, const Json& winner, const Json& both_slots,
         const Json& total_games = 3, const std::string& group = "501") {
  return {{"id", id},       {"fullRoundText", text}, {"round", round},           {"totalGames", total_games},
          {"winnerId", winner}, {"state", state},    {"phaseGroup", {{"id", group}}}, {"slots", both_slots}};
}

// Four entrants in a double-elimination pool that has begun, then a finals
// phase not started yet (its sets are previews). Sent out of bracket order.
FakeStartgg::Event spring_cup() {
  FakeStartgg::Event event;
  event.id = "9001";
  event.name = "Main Bracket";
  event.slug = EVENT;
  // The finals group comes first here although its phaseOrder is 2, so the expected schedule
  // cannot come from the order of this list.
  event.phase_groups = Json::array({{{"id", 777}, {"displayIdentifier", "F"}, {"phase", {{"id", 2}, {"phaseOrder", 2}}}},
                                    {{"id", 501}, {"displayIdentifier", "A1"}, {"phase", {{"id", 1}, {"phaseOrder", 1}}}}});
  event.entrants = {startgg_entrant(11, "Alpha"), startgg_entrant(12, "Bravo"), startgg_entrant("13", "Charlie"),
                    startgg_entrant(14, "Delta")};
  // The order matters to the schedule test: 102 stands before 101 in the same round, and that
  // order must survive the sorting. The scores cover a disqualification (-1), a set under way (1
  // to 0) and sets with no standing.
  event.sets = {
      set("preview_777_1_0", 1, "Grand Final", 1, nullptr, Json::array({slot(nullptr), slot(nullptr)}), nullptr, "777"),
      set(104, -1, "Losers Round 1", 1, nullptr, Json::array({slot(12), slot(nullptr)})),
      set(103, 2, "Winners Final", 2, nullptr, Json::array({slot(11, 1), slot(13, 0)}), 5),
      set("102", 1, "Winners Round 1", 3, 13, Json::array({slot(13, 2), slot(14, -1)})),
      set(101, 1, "Winners Round 1", 3, 11, Json::array({slot(11, 2), slot(12, 1)}), nullptr),
  };
  return event;
}

class StartggImport : public ImportTest {
 protected:
  // Returns a reference into the list of providers, so that list has to outlive the call. Looking
  // the provider up by its id also shows that it is registered.
  const ImportProvider& provider() const {
    for (const ImportProvider& each : import_providers()) {
      if (each.id == "startgg") return each;
    }
    throw std::logic_error("start.gg is not registered");
  }
  // The import as File → Open from start.gg… runs it: fetched off the store, put in place by the service.
  void import(const std::string& code, const std::string& token = TOKEN) {
    // If the fetch throws, the next line is not reached and the tournament keeps what it held. The
    // refusal and the event choice tests rely on the exception passing through here.
    BuiltImport built = provider().fetch(tournament.snapshot(), source(code, token), nullptr, log);
    tournament_service.take_import(std::move(built));
  }
  // Needs the fake's address, so it is called once the fake is running.
  ImportSource source(const std::string& code, const std::string& token = TOKEN) const {
    return ImportSource{code, fake.base_url(), token, SHORT_TIMEOUTS};
  }
  // Gives the refusal test something to lose: one team and one match whose ids do not occur in the
  // imported events.
  void hold_a_previous_tournament() {
    tournament.add_team(Team{"old-team", "Old Team", "OLD", 0, "", ""});
    Match match("old-match");
    match.teams = {"old-team", PLACEHOLDER_ID};
    tournament.add_match(match);
  }

  // Not started by the fixture: a test adds its events first and then starts it.
  FakeStartgg fake{TOKEN};
};

TEST_F(StartggImport, AnEventBecomesTeamsAndMatchesInBracketOrderWithItsResultsReplayed) {
  fake.add_event(spring_cup());
  fake.start();
  import(EVENT);

  std::vector<std::string> ids;
  for (const auto& [id, team] : tournament.teams) ids.push_back(id);
  // The placeholder for undecided opponents is held among the teams, which makes five entries for
  // four entrants.
  EXPECT_EQ(ids, (std::vector<std::string>{PLACEHOLDER_ID, "11", "12", "13", "14"}));
  EXPECT_EQ(tournament.teams.at("13").name, "Charlie");
  // Four and not five, so the placeholder has no entry here.
  EXPECT_EQ(tournament.mapping.size(), 4u);
  // Completed sets first, then the one in progress, then those still undecided:
  // each in bracket order (pool before finals, winners' rounds before losers'),
  // within a round as the service sent them.
  EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"102", "101", "103", "104", "preview_777_1_0"}));
  const Match& first = tournament.matches.at("101");
  EXPECT_TRUE(first.finished);
  EXPECT_EQ(first.scores, (std::array<int, 2>{2, 1}));
  EXPECT_EQ(first.best_of, 3) << "totalGames missing: the games decide";
  // A DQ's -1 counts as no game.
  EXPECT_EQ(tournament.matches.at("102").scores, (std::array<int, 2>{2, 0}));
  // The winner is the index of a side, not an id: entrant 13 is in the first slot of set 102.
  EXPECT_EQ(tournament.matches.at("102").winner, 0);
  const Match& in_progress = tournament.matches.at("103");
  EXPECT_EQ(in_progress.best_of, 5);
  EXPECT_FALSE(in_progress.finished || in_progress.in_progress) << "a set on the site is played here on air";
  // The slot nobody has reached yet is filled with the placeholder, so a match still has two
  // teams.
  EXPECT_EQ(tournament.matches.at("104").teams, (std::vector<std::string>{"12", PLACEHOLDER_ID}));
  EXPECT_EQ(tournament.matches.at("preview_777_1_0").teams, (std::vector<std::string>{PLACEHOLDER_ID, PLACEHOLDER_ID}));
  // This set has neither a length nor any games to work one out from, so the tournament's default
  // applies.
  EXPECT_EQ(tournament.matches.at("preview_777_1_0").best_of, tournament.default_best_of);
  // An index into the schedule: 102 and 101 at 0 and 1 are finished, so 103 at index 2 is the
  // match to play next.
  EXPECT_EQ(tournament.current_match, 2);
  // Standings count matches won: 11 won set 101 and 13 won set 102.
  EXPECT_EQ(tournament.get_standings(), (std::vector<Standing>{{"11", 1}, {"13", 1}, {"12", 0}, {"14", 0}}));
  // Set 101 went 2 to 1 and set 102 went 2 to 0, so replaying them yields 3 + 2 = 5 games. The 1
  // to 0 of the unfinished set 103 adds none.
  EXPECT_EQ(tournament.game_history.size(), 5u);
  EXPECT_EQ(config.provider_value("use_startgg"), Json(true));
  EXPECT_EQ(config.provider_value("startgg_event"), Json(EVENT));
  EXPECT_TRUE(labels_written()) << log_text();
}

// Each entrant's participants become its team's players: pronouns and picture
// only where the user has them.
TEST_F(StartggImport, EntrantParticipantsBecomeTheTeamsPlayers) {
  FakeStartgg::Event event = spring_cup();
  // Three kinds of participant: a full user, no user at all, and a user whose pronoun is null and
  // whose image list is empty. The last two must both end as empty texts.
  event.entrants[0]["participants"] =
      Json::array({startgg_participant("Ace", "she/her", "https://images.start.gg/ace.png"),
                   {{"gamerTag", "Bolt"}, {"user", nullptr}},
                   {{"gamerTag", "Cog"}, {"user", {{"genderPronoun", nullptr}, {"images", Json::array()}}}}});
  // The field is missing altogether here, which must give a team without players and not an error.
  event.entrants[1].erase("participants");
  fake.add_event(event);
  fake.start();
  import(EVENT);

  EXPECT_EQ(tournament.teams.at("11").players,
            (std::vector<Player>{{"Ace", "she/her", "https://images.start.gg/ace.png"}, {"Bolt", "", ""}, {"Cog", "", ""}}));
  EXPECT_TRUE(tournament.teams.at("12").players.empty());
  // This entrant was left as startgg_entrant made it, with one participant named like the entrant.
  EXPECT_EQ(tournament.teams.at("13").players, (std::vector<Player>{{"Charlie", "", ""}}));
}

// The team's picture, else the only player's, becomes the logo; one that is too
// large or missing leaves the team without one and the import goes on.
TEST_F(StartggImport, EntrantPicturesBecomeLogosWithinTheDownloadLimits) {
  // Holds no zero byte, so building the string from the literal keeps it whole.
  const std::string picture = "\x89PNG\r\n\x1a\nalpha";
  service.reply("/pics/alpha.png", 200, picture, "image/png");
  service.reply("/pics/bravo.JPG", 200, "jpeg bytes", "image/jpeg");
  // One byte more than 2 MiB, which is 2,097,153 bytes.
  service.reply("/pics/huge.png", 200, std::string(2 * 1024 * 1024 + 1, 'x'), "image/png");
  service.start();
  // The banner comes first and its address is not served, so taking the first image instead of the
  // one of type "profile" would leave the team without a logo.
  auto images = [this](const std::string& name) {
    return Json::array({{{"url", service.base_url() + "/pics/banner.png"}, {"type", "banner"}},
                        {{"url", service.base_url() + "/pics/" + name}, {"type", "profile"}}});
  };
  FakeStartgg::Event event = spring_cup();
  event.entrants[0]["team"] = {{"images", images("alpha.png")}};
  // Bravo has no team picture, so its one participant's picture is the fallback under test.
  event.entrants[1]["participants"][0]["user"] = {{"images", images("bravo.JPG")}};
  event.entrants[2]["team"] = {{"images", images("huge.png")}};
  // No reply is set up for this path, so the fake service answers 404.
  event.entrants[3]["team"] = {{"images", images("missing.png")}};
  fake.add_event(event);
  fake.start();
  import(EVENT);

  const std::string alpha = tournament.teams.at("11").logo_small;
  // The file is named after the entrant's id, not after the name in the address.
  EXPECT_EQ(alpha, tournament.base_dir + "/logos/startgg/11.png");
  EXPECT_EQ(read_text_file(alpha), picture);
  EXPECT_EQ(read_text_file(tournament.teams.at("12").logo_small), "jpeg bytes");
  EXPECT_EQ(tournament.teams.at("13").logo_small, "");
  EXPECT_EQ(tournament.teams.at("14").logo_small, "");
  // The log names the entrant and the cause, which tells the user which logo to add by hand.
  EXPECT_NE(log_text().find("The picture of Charlie could not be had (The answer from 127.0.0.1:" +
                            std::to_string(service.port()) + " was larger than this download may be.)"),
            std::string::npos)
      << log_text();
  EXPECT_NE(log_text().find("The picture of Delta could not be had (status 404)"), std::string::npos);
  EXPECT_EQ(tournament.schedule.size(), 5u);
}

TEST_F(StartggImport, PagesStayUnderTheObjectLimitByHalvingThePage) {
  FakeStartgg::Event event = spring_cup();
  std::vector<std::string> ids;
  event.entrants.clear();
  for (int i = 0; i < 32; ++i) {
    ids.push_back(std::to_string(2000 + i));
    event.entrants.push_back(startgg_entrant(2000 + i, "Player " + std::to_string(i)));
  }
  // 32 entrants make 31 winners' sets, 30 losers' sets, a grand final and its reset: 63 in all.
  event.sets = double_elimination_sets(ids, "501");
  fake.add_event(event);
  fake.object_limit = 100;  // 12 objects a set: at most 8 sets a page
  fake.start();
  import(EVENT);

  EXPECT_EQ(tournament.schedule.size(), 63u);
  // The replay yields 16 × 3 = 48 games, since the first round is the part already played.
  EXPECT_EQ(tournament.game_history.size(), 48u) << "16 first-round sets of three games";
  // Winners' rounds, losers' rounds, then the grand final and its reset.
  EXPECT_EQ(tournament.matches.at(tournament.schedule[16]).teams, (std::vector<std::string>{PLACEHOLDER_ID, PLACEHOLDER_ID}));
  std::vector<int> set_pages;
  // Requests of other kinds are left out, because the page sizes checked below are those of the
  // set query.
  for (const FakeStartgg::Seen& seen : fake.seen()) {
    if (seen.operation == "EventSets") set_pages.push_back(seen.variables.at("perPage").get<int>());
  }
  // 83 sets of 12 objects would fit 1000; here 5 do, and the later pages keep that size.
  const std::vector<int> halved = {83, 41, 20, 10, 5};
  // The last of the five sizes is the first page that succeeds. 63 sets at 5 a page need 13 pages,
  // so 12 more requests follow it.
  ASSERT_EQ(set_pages.size(), halved.size() + 12);
  EXPECT_EQ(std::vector<int>(set_pages.begin(), set_pages.begin() + 5), halved);
  EXPECT_EQ(std::vector<int>(set_pages.begin() + 5, set_pages.end()), std::vector<int>(12, 5));
  const std::string& last = tournament.schedule.back();
  EXPECT_EQ(last, "70000063") << "the reset last";
  EXPECT_EQ(tournament.schedule[tournament.schedule.size() - 2], "70000062");
}

// The need for a choice is thrown as an exception that carries the options, so nothing is imported
// until the user has picked an event.
TEST_F(StartggImport, ATournamentWithSeveralEventsAsksWhichOneAndOneEventIsTaken) {
  FakeStartgg::Event second = spring_cup();
  second.id = "9002";
  second.name = "Side Bracket";
  second.slug = "tournament/spring-cup/event/side";
  fake.add_event(spring_cup());
  fake.add_event(second);
  // A tournament of its own with a single event, for which no question is needed.
  FakeStartgg::Event only = spring_cup();
  only.id = "9100";
  only.slug = "tournament/solo-night/event/singles";
  fake.add_event(only);
  fake.start();

  try {
    import("https://www.start.gg/tournament/spring-cup/details");
    FAIL() << "no choice asked for";
  } catch (const ImportChoiceNeeded& choice) {
    // The options are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(choice.options.size(), 2u);
    EXPECT_EQ(choice.options[1].label, "Side Bracket");
    EXPECT_EQ(choice.options[1].code, "tournament/spring-cup/event/side");
    EXPECT_EQ(choice.prompt, "The tournament tournament/spring-cup has 2 events. Which one?");
  }
  import("solo-night");
  // The config keeps the full slug of the event that was found, not the short text that was typed.
  EXPECT_EQ(config.provider_value("startgg_event"), Json("tournament/solo-night/event/singles"));
  EXPECT_EQ(tournament.schedule.size(), 5u);
}

// Every refusal names what to do, leaves the tournament as it was and never shows the token.
TEST_F(StartggImport, RefusalsSayWhatWentWrongAndLeaveTheTournamentAsItWas) {
  FakeStartgg::Event broken = spring_cup();
  broken.slug = "tournament/broken/event/x";
  broken.id = "9500";
  // Entrant 99 is not among the event's entrants 11 to 14.
  broken.sets.push_back(set(105, 2, "Winners Round 2", 1, nullptr, Json::array({slot(99), slot(nullptr)})));
  FakeStartgg::Event nameless = spring_cup();
  nameless.slug = "tournament/nameless/event/x";
  nameless.id = "9600";
  nameless.entrants[1].erase("name");
  fake.add_event(spring_cup());
  fake.add_event(broken);
  fake.add_event(nameless);
  fake.start();
  // The action is the stage at which the import fails: "access" for the token, "retrieve" for
  // something not found or an unusable address, "parse" for data that cannot be used.
  struct Case {
    const char* name;
    std::string code;
    std::string token;
    std::string action;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"unknown event", "tournament/spring-cup/event/nope", TOKEN, "retrieve",
       "start.gg knows no event \"tournament/spring-cup/event/nope\""},
      {"unknown tournament", "tournament/winter-cup", TOKEN, "retrieve",
       "start.gg knows no tournament \"tournament/winter-cup\""},
      {"neither address nor slug", "tournament/spring cup/event/x", TOKEN, "retrieve",
       "neither a start.gg address nor a slug"},
      {"expired token", EVENT, "old-token", "access",
       "start.gg refused the token (status 400). It may have expired: a token lasts a year. Make a new one at "
       "https://start.gg/admin/profile/developer"},
      {"set naming an unknown entrant", "tournament/broken/event/x", TOKEN, "parse",
       "names an entrant the event does not list"},
      {"entrant without a name", "tournament/nameless/event/x", TOKEN, "parse", "start.gg entrant field \"name\""},
  };
  for (const Case& c : cases) {
    // Put back for each case, because the loop ends by clearing the tournament.
    hold_a_previous_tournament();
    try {
      import(c.code, c.token);
      // Unlike FAIL(), this does not return from the test, so the checks after it, the clearing
      // and the remaining cases still run.
      ADD_FAILURE() << c.name << ": imported";
    } catch (const TournamentProviderFail& failure) {
      EXPECT_EQ(failure.actiontype, c.action) << c.name;
      EXPECT_EQ(failure.tournament_provider, "start.gg") << c.name;
      EXPECT_NE(std::string(failure.what()).find(c.says), std::string::npos) << c.name << ": " << failure.what();
      // Looks for the token of this case, so the refused "old-token" must not show up in the
      // message either.
      EXPECT_EQ(std::string(failure.what()).find(c.token), std::string::npos) << c.name;
    }
    EXPECT_TRUE(tournament.teams.contains("old-team")) << c.name;
    EXPECT_EQ(tournament.schedule, (std::vector<std::string>{"old-match"})) << c.name;
    tournament.clear_everything();
  }
  EXPECT_EQ(log_text().find(TOKEN), std::string::npos);
}

TEST(StartggApi, TheRequestBudgetKeepsToTheServicesRateAndItsRefusalIsSaidAsSuch) {
  FakeStartgg fake(TOKEN);
  fake.add_event(spring_cup());
  // One poll makes three requests, so a single poll uses up what a period allows.
  fake.requests_per_period = 3;
  // A little more generous than the budget below, so a request held up on its way
  // under load does not arrive too close behind the next.
  fake.period = 250ms;
  fake.start();
  {
    RequestBudget budget(3, 300ms);
    StartggApi api(fake.base_url(), TOKEN, EVENT, SHORT_TIMEOUTS, nullptr, budget);
    const auto began = std::chrono::steady_clock::now();
    // Seven polls make 21 requests. The first 3 go at once and the other 18 follow at 3 per 300
    // ms, which takes 1800 ms; the check below leaves 100 ms of slack.
    for (int i = 0; i < 7; ++i) poll_startgg(api, EVENT);  // 3 requests each
    EXPECT_GE(std::chrono::steady_clock::now() - began, 1700ms) << "21 requests at 10 a second, 3 at once";
    EXPECT_EQ(fake.refused_for_rate(), 0);
  }
  // Allows 100 requests in a second, more than the 60 that twenty polls can make, so it holds none
  // back and the refusal has to come from the fake.
  RequestBudget careless(100, 1000ms);
  StartggApi api(fake.base_url(), TOKEN, EVENT, SHORT_TIMEOUTS, nullptr, careless);
  try {
    for (int i = 0; i < 20; ++i) poll_startgg(api, EVENT);
    FAIL() << "no refusal";
  } catch (const TournamentProviderFail& failure) {
    EXPECT_EQ(failure.actiontype, "retrieve");
    EXPECT_NE(std::string(failure.what())
                  .find("start.gg refused the request: too many requests with this token (at most 80 a minute). "
                        "Wait a minute, then import again. (Rate limit exceeded - api-token)"),
              std::string::npos)
        << failure.what();
  }
}

TEST(StartggApi, ACancelEndsTheWaitForTheBudget) {
  FakeStartgg fake(TOKEN);
  fake.start();
  // One request a minute: the first poll spends it, and the second would have to wait for about a
  // minute.
  RequestBudget budget(1, 60s);
  CancelSignal cancel;
  StartggApi api(fake.base_url(), TOKEN, EVENT, SHORT_TIMEOUTS, &cancel, budget);
  // No event was added to the fake, so this poll ends after its first request and leaves the
  // budget empty.
  EXPECT_THROW(poll_startgg(api, EVENT), TournamentProviderFail) << "the first request is answered: no such event";
  std::thread canceller([&cancel] {
    std::this_thread::sleep_for(100ms);
    cancel.cancel();
  });
  const auto began = std::chrono::steady_clock::now();
  EXPECT_THROW(poll_startgg(api, EVENT), RequestCancelled);
  // Well under the 60 s period, so the wait was ended by the cancel and did not run out.
  EXPECT_LT(std::chrono::steady_clock::now() - began, 2s);
  // Has to happen before the test returns: destroying a std::thread that can still be joined ends
  // the program. EXPECT_THROW does not return early, so this line is reached even if it fails.
  canceller.join();
}

// Whatever follows the event's name, such as a bracket path or a query, is dropped. A bare word is
// taken as a tournament, so "genesis-9" becomes "tournament/genesis-9", and the event stays empty
// when the address names none.
TEST(StartggSlug, AddressesAndSlugsNameTheTournamentAndTheEvent) {
  struct Case {
    std::string typed;
    std::string tournament;
    std::string event;
  };
  const std::vector<Case> cases = {
      {"tournament/genesis-9/event/melee-singles", "tournament/genesis-9", "tournament/genesis-9/event/melee-singles"},
      {"https://www.start.gg/tournament/genesis-9/event/melee-singles/brackets/1/2", "tournament/genesis-9",
       "tournament/genesis-9/event/melee-singles"},
      {"start.gg/tournament/genesis-9/event/melee-singles?tab=x", "tournament/genesis-9",
       "tournament/genesis-9/event/melee-singles"},
      {"https://start.gg/tournament/genesis-9/details", "tournament/genesis-9", ""},
      {"tournament/genesis-9", "tournament/genesis-9", ""},
      {"genesis-9", "tournament/genesis-9", ""},
  };
  for (const Case& c : cases) {
    const StartggSlug slug = startgg_slug(c.typed);
    EXPECT_EQ(slug.tournament, c.tournament) << c.typed;
    EXPECT_EQ(slug.event, c.event) << c.typed;
  }
  // Covers empty text, a missing tournament or event name, a space inside a name, a path that does
  // not begin with "tournament", and braces.
  for (const std::string bad : {"", "tournament/", "tournament/a/event/", "tournament/a b", "a/b/c", "{ x }"}) {
    EXPECT_THROW(startgg_slug(bad), TournamentProviderFail) << bad;
  }
}

// A follow asks for fewer fields; absent ones keep their defaults.
TEST(StartggSet, ANodeReadsWhatItHasAndRefusesWhatItCannotUse) {
  // Numeric and text ids both come out as text: 5 becomes "5". State 3 is what counts as
  // completed, and without slots the entrants stay unset.
  const StartggSet thin = startgg_set({{"id", 5}, {"state", 3}, {"winnerId", "7"}});
  EXPECT_EQ(thin.id, "5");
  EXPECT_TRUE(thin.completed());
  EXPECT_EQ(thin.winner, "7");
  EXPECT_FALSE(thin.entrants[0]);
  struct Case {
    const char* name;
    Json node;
  };
  // A null entrant is an open slot and is accepted, but an entrant object without an id is an
  // error. So is a value of the wrong type, as in a round given as text.
  const std::vector<Case> refused = {
      {"no id", {{"state", 1}}},
      {"three slots", {{"id", 1}, {"slots", Json::array({Json::object(), Json::object(), Json::object()})}}},
      {"a score past any set", {{"id", 1}, {"slots", Json::array({slot(1, 1e9)})}}},
      {"text for a round", {{"id", 1}, {"round", "one"}}},
      {"entrant without an id", {{"id", 1}, {"slots", Json::array({{{"entrant", Json::object()}}})}}},
  };
  for (const Case& c : refused) EXPECT_THROW(startgg_set(c.node), RecordFormatError) << c.name;
}

}  // namespace
