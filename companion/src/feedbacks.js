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

const SIDE_OPTION = {
	type: 'dropdown',
	id: 'side',
	label: 'Side',
	default: 'blue',
	choices: [
		{ id: 'blue', label: 'Blue' },
		{ id: 'red', label: 'Red' },
	],
}

const COMMAND_OPTION = {
	type: 'dropdown',
	id: 'command',
	label: 'Command',
	default: 'win',
	choices: [
		{ id: 'win', label: 'A win (blue or red)' },
		{ id: 'swap', label: 'Swap sides' },
		{ id: 'undo', label: 'Undo' },
	],
}

function colour(side) {
	return side === 'red' ? 1 : 0
}

// `view()` gives { scoreboard, connected }.
function feedbackDefinitions(view) {
	return {
		side_colour: {
			type: 'advanced',
			name: "Side's colour",
			description: 'The button takes the colour of the blue or red side',
			options: [SIDE_OPTION],
			callback: (feedback) => ({ bgcolor: feedback.options.side === 'red' ? RED : BLUE, color: WHITE }),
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

module.exports = { feedbackDefinitions, BLUE, RED, WHITE, GREY, LIGHT_GREY, BLACK }
