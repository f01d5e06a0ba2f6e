#pragma once

class LabelFolder;
class Tournament;
struct MatchLabels;

// The current match's picks, veto and rosters, by on-screen side (`swap` puts
// the second team on blue):
//   current-game-pick.txt, current-game-pick.png  the next game's pick and its
//       pool picture (the blank image without one)
//   current-match-picks.txt      one line per game played: "<pick>: <winner>"
//   current-match-veto.txt       one line per veto step: "<team> bans <choice>",
//       "<team> picks <choice>", "Decider: <choice>"; a step not taken is its
//       action alone ("Ban")
//   current-match-veto-next.txt  the action of the next step, empty when none
//   current-match-blue-players.txt, -red-  one player a line, "name (pronouns)"
// The pick files are written once the tournament uses picks (a pool, a veto or
// a pick), the players files once any team has a roster, so a label folder of
// a tournament without them stays as it was.
// Caller has the store to itself (the pass's copy).
void write_pick_files(LabelFolder& folder, const Tournament& tournament, const MatchLabels& current, bool swap);
