// What a button shows of Zentrel's state: the side's colour, whether a
// command is allowed, match point and a lost connection.
const { combineRgb } = require('@companion-module/base')

const BLUE = combineRgb(31, 107, 255)
const RED = combineRgb(227, 39, 61)
const WHITE = combineRgb(255, 255, 255)
const GREY = combineRgb(72, 72, 72)
const LIGHT_GREY = combineRgb(150, 150, 150)
const AMBER = combineRgb(255, 176, 0)
const BLACK = combineRgb(0, 0, 0)
const DARK_RED = combineRgb(140, 0, 0)

function dropdown(id, label, choices) {
	return { type: 'dropdown', id, label, default: choices[0][0], choices: choices.map(([id, label]) => ({ id, label })) }
}

const SIDE_OPTION = dropdown('side', 'Side', [
	['blue', 'Blue'],
	['red', 'Red'],
])

const TEAM_OPTION = dropdown('side', 'Side', [
	['blue', 'Blue'],
	['red', 'Red'],
	['first', "The match's first team"],
	['second', "The match's second team"],
])

const COMMAND_OPTION = dropdown('command', 'Command', [
	['win', 'A win (blue or red)'],
	['swap', 'Swap sides'],
	['undo', 'Undo'],
])

function colour(side) {
	return side === 'red' ? 1 : 0
}

// `view()` gives { scoreboard, connected }.
function feedbackDefinitions(view) {
	return {
		side_colour: {
			type: 'advanced',
			name: "Side's colour",
			description: "The colour of the blue or red side, or of the side a team of the match plays on now (it follows the swap)",
			options: [TEAM_OPTION],
			callback: (feedback) => {
				const { scoreboard } = view()
				const chosen = feedback.options.side
				const red = chosen === 'first' || chosen === 'second' ? scoreboard.sideIndex(chosen === 'first' ? 0 : 1) === 1 : chosen === 'red'
				return { bgcolor: red ? RED : BLUE, color: WHITE }
			},
		},
		command_allowed: {
			type: 'boolean',
			name: 'Command allowed',
			description:
				'True while Zentrel takes the command: no win while no match can be won, no undo while there is nothing to undo. ' +
				'The presets invert it to grey a button out.',
			defaultStyle: { bgcolor: GREY, color: LIGHT_GREY },
			options: [COMMAND_OPTION],
			callback: (feedback) => {
				const { scoreboard, connected } = view()
				return connected && scoreboard.allowed(feedback.options.command)
			},
		},
		match_point: {
			type: 'boolean',
			name: 'Match point',
			description: 'True while one more game for this side wins the match',
			defaultStyle: { bgcolor: AMBER, color: BLACK },
			options: [SIDE_OPTION],
			callback: (feedback) => view().scoreboard.matchPoint(colour(feedback.options.side)),
		},
		connection_lost: {
			type: 'boolean',
			name: 'Connection lost',
			description: 'True while the live events of Zentrel do not arrive',
			defaultStyle: { bgcolor: DARK_RED, color: WHITE },
			options: [],
			callback: () => !view().connected,
		},
	}
}

module.exports = { feedbackDefinitions, BLUE, RED, WHITE, GREY, LIGHT_GREY, BLACK, AMBER, DARK_RED }
