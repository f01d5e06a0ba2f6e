/*
 * Pins the engine errors' kind names, message texts and public fields, and the rule that one type
 * alone can be caught as ResourceNotFound. The first test throws each case from a table and
 * catches it by the common base, so it also shows that the kind and message reach a handler that
 * does not know the concrete type. Where the wording is not pinned, only the parts that identify
 * the fault are looked for.
 */
#include "engine/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ErrorCase {
  std::string label;
  // Throws the error when called, so that the table can hold different types side by side and each
  // is raised inside the try block.
  std::function<void()> raise;
  std::string kind;
  std::string message;
};

}  // namespace

TEST(ErrorTypes, EachHasItsKindAndExactMessage) {
  // For a provider failure the action picks the second paragraph, and a provider message adds a
  // third: "No teams." is appended after a blank line, while an empty message leaves the text as
  // it is without one. A resource type is shown with a capital first letter and the rest in lower
  // case, so mATCH becomes Match.
  const std::vector<ErrorCase> cases = {
      {"desync", [] { throw MatchScheduleDesync({}, {}); }, "MatchScheduleDesync",
       "Adding match created a desync between match storage and schedule."},
      {"provider access", [] { throw TournamentProviderFail("access", "Challonge", "t42"); }, "TournamentProviderFail",
       "Error attempting to access t42 from Challonge.\n\nUnable to contact the tournament server."},
      {"provider retrieve", [] { throw TournamentProviderFail("retrieve", "Challonge", "t42"); },
       "TournamentProviderFail",
       "Error attempting to retrieve t42 from Challonge.\n\nThe tournament exists but the server returned an error."},
      {"provider parse", [] { throw TournamentProviderFail("parse", "FACEIT", "abc"); }, "TournamentProviderFail",
       "Error attempting to parse abc from FACEIT.\n\nThe data was downloaded but wasn't in a format we were "
       "expecting."},
      {"provider load, with message", [] { throw TournamentProviderFail("load", "FACEIT", "abc", "No teams."); },
       "TournamentProviderFail",
       "Error attempting to load abc from FACEIT.\n\nThe data was downloaded and was in the correct format but did not "
       "contain matches or teams.\n\nNo teams."},
      {"provider, empty message", [] { throw TournamentProviderFail("parse", "faceit", "abc", ""); },
       "TournamentProviderFail",
       "Error attempting to parse abc from faceit.\n\nThe data was downloaded but wasn't in a format we were "
       "expecting."},
      {"schedule position", [] { throw ScheduleError(7); }, "ScheduleError",
       "Schedule error: Schedule entry 7 does not exist."},
      {"negative schedule position", [] { throw ScheduleError(-1); }, "ScheduleError",
       "Schedule error: Schedule entry -1 does not exist."},
      {"schedule entry", [] { throw ScheduleError(3, "m9"); }, "ScheduleError",
       "Schedule error: Schedule entry 3 referenced match m9, which does not exist."},
      {"not in schedule", [] { throw MatchNotInSchedule("m9"); }, "MatchNotInSchedule",
       "Match m9 is not in the schedule."},
      {"team not found", [] { throw ResourceNotFound("team", "x"); }, "ResourceNotFound", "Team not found: x"},
      {"match not found", [] { throw ResourceNotFound("match", "m-1"); }, "ResourceNotFound",
       "Match not found: m-1"},
      {"type case is normalised", [] { throw ResourceNotFound("mATCH", "y"); }, "ResourceNotFound",
       "Match not found: y"},
      {"all resources", [] { throw AllResourcesNotFound("team", 5, 3); }, "AllResourcesNotFound",
       "Requested 5 records, only got 3 records."},
      {"nothing to undo", [] { throw NothingToUndo(); }, "NothingToUndo", "There is no game to undo."},
  };
  for (const ErrorCase& c : cases) {
    try {
      c.raise();
      // Reached only if raise returns. It records a failure and lets the loop go on to the next
      // case, whereas an exception outside ZentrelError would leave the loop.
      ADD_FAILURE() << c.label << ": nothing thrown";
    } catch (const ZentrelError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.label;
      EXPECT_EQ(error.message(), c.message) << c.label;
      // what() must give the same text as message(), whichever of the two a handler reads.
      EXPECT_STREQ(error.what(), c.message.c_str()) << c.label;
    }
  }
}

TEST(ErrorTypes, DecidedErrorsNameWhatWentWrong) {
  const RecordFormatError record("Match", "scores", "expected two whole numbers");
  EXPECT_EQ(record.kind(), "RecordFormatError");
  EXPECT_NE(record.message().find("Match"), std::string::npos);
  // The key is looked for with its quotes, so the bare word elsewhere in the text would not pass.
  EXPECT_NE(record.message().find("\"scores\""), std::string::npos);

  const InvalidGameSide side("m7", 5);
  EXPECT_EQ(side.kind(), "InvalidGameSide");
  EXPECT_NE(side.message().find("m7"), std::string::npos) << side.message();
  // The id m7 holds no 5, so finding that digit shows the side is named too.
  EXPECT_NE(side.message().find('5'), std::string::npos) << side.message();

  const StandingsError standings("m3", "ghost");
  EXPECT_EQ(standings.kind(), "StandingsError");
  EXPECT_NE(standings.message().find("m3"), std::string::npos) << standings.message();
  EXPECT_NE(standings.message().find("ghost"), std::string::npos) << standings.message();
}

TEST(ErrorTypes, CarryTheirFields) {
  OrderedMap<std::string, Match> matches;
  matches.set("m1", Match("m1"));
  // The map holds m1 once and the schedule twice; both are kept as given, so a handler can see
  // where the two differ.
  const MatchScheduleDesync desync(matches, {"m1", "m1"});
  EXPECT_EQ(desync.code, "MATCH_SCHEDULE_DESYNC");
  EXPECT_EQ(desync.matches, matches);
  EXPECT_EQ(desync.schedule, (std::vector<std::string>{"m1", "m1"}));

  const TournamentProviderFail fail("parse", "FACEIT", "abc", "details");
  EXPECT_EQ(fail.actiontype, "parse");
  EXPECT_EQ(fail.tournament_provider, "FACEIT");
  EXPECT_EQ(fail.tournament_id, "abc");
  EXPECT_EQ(fail.provider_message, "details");

  const ScheduleError schedule(4, "m2");
  EXPECT_EQ(schedule.scheduleid, 4);
  EXPECT_EQ(schedule.schedule_entry, "m2");

  const ResourceNotFound missing("team", "x");
  EXPECT_EQ(missing.type, "team");
  EXPECT_EQ(missing.id, "x");
}

TEST(ErrorTypes, OnlyResourceNotFoundIsCaughtAsOne) {
  // The web controller answers a ResourceNotFound with 404 and anything else with
  // another status: no other error type may derive from it.
  const std::unique_ptr<ZentrelError> errors[] = {
      std::make_unique<MatchScheduleDesync>(OrderedMap<std::string, Match>(), std::vector<std::string>()),
      std::make_unique<TournamentProviderFail>("access", "Challonge", "t"),
      std::make_unique<ScheduleError>(1),
      std::make_unique<MatchNotInSchedule>("m"),
      std::make_unique<ResourceNotFound>("team", "t"),
      std::make_unique<AllResourcesNotFound>("team", 1, 0),
      std::make_unique<RecordFormatError>("Team", "id", "expected text"),
      std::make_unique<NothingToUndo>(),
      std::make_unique<InvalidGameSide>("m", 4),
      std::make_unique<StandingsError>("m", "t")};
  for (const auto& error : errors) {
    // Compared both ways: the cast must succeed for ResourceNotFound and fail for each other type.
    // AllResourcesNotFound is the easy one to mix up, as its name suggests a kinship that must not
    // exist.
    EXPECT_EQ(dynamic_cast<const ResourceNotFound*>(error.get()) != nullptr, error->kind() == "ResourceNotFound")
        << error->kind();
  }
}
