// The variables a button text can show, e.g. $(zentrel:blue_score).
const VARIABLES = {
	blue_name: 'Blue team name',
	blue_tricode: 'Blue team tricode',
	blue_score: 'Blue team score',
	red_name: 'Red team name',
	red_tricode: 'Red team tricode',
	red_score: 'Red team score',
	best_of: 'Best-of of the current match',
	match_state: "Current match's state (Not started, In progress, Finished, No match)",
	up_next: 'The next match in the schedule (its teams)',
	match_number: "Current match's number in the schedule (from 1)",
	match_count: 'Matches in the schedule',
	last_result: "The last command's result",
	connection: 'Connection to Zentrel, and why it is down',
}

function variableDefinitions() {
	return Object.entries(VARIABLES).map(([variableId, name]) => ({ variableId, name }))
}

module.exports = { VARIABLES, variableDefinitions }
