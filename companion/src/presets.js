// A ready page of 8 buttons: two wins showing name and score, swap, undo,
// label refresh, up next, the match and the connection.
const { BLUE, RED, WHITE, BLACK, GREY, LIGHT_GREY, AMBER, DARK_RED } = require('./feedbacks.js')

const CATEGORY = 'Zentrel page'

function press(actionId) {
	return [{ down: actionId ? [{ actionId, options: {} }] : [], up: [] }]
}

const greyedOut = (command) => ({
	feedbackId: 'command_allowed',
	options: { command },
	isInverted: true,
	style: { bgcolor: GREY, color: LIGHT_GREY },
})

const matchPoint = (side) => ({ feedbackId: 'match_point', options: { side }, style: { bgcolor: AMBER, color: BLACK } })

const lost = { feedbackId: 'connection_lost', options: {}, style: { bgcolor: DARK_RED, color: WHITE } }

function button(name, text, bgcolor, actionId, feedbacks) {
	return {
		type: 'button',
		category: CATEGORY,
		name,
		style: { text, size: 'auto', color: WHITE, bgcolor },
		steps: press(actionId),
		feedbacks,
	}
}

// `label` is the connection's label, as the variables are named by it.
function presetDefinitions(label) {
	const v = (name) => `$(${label}:${name})`
	return {
		win_blue: button('Blue win', `${v('blue_name')}\\n${v('blue_score')}`, BLUE, 'win_blue', [
			matchPoint('blue'),
			greyedOut('win'),
			lost,
		]),
		win_red: button('Red win', `${v('red_name')}\\n${v('red_score')}`, RED, 'win_red', [
			matchPoint('red'),
			greyedOut('win'),
			lost,
		]),
		swap_sides: button('Swap sides', 'Swap\\nsides', BLACK, 'swap_sides', [greyedOut('swap'), lost]),
		undo: button('Undo', 'Undo', BLACK, 'undo', [greyedOut('undo'), lost]),
		refresh_labels: button('Rewrite labels', 'Refresh\\nlabels', BLACK, 'refresh_labels', [lost]),
		up_next: button('Up next', `Up next\\n${v('up_next')}`, BLACK, null, [lost]),
		current_match: button(
			'Current match',
			`Match ${v('match_number')}/${v('match_count')}\\nBo${v('best_of')}\\n${v('match_state')}`,
			BLACK,
			null,
			[lost],
		),
		connection: button('Connection', v('connection'), BLACK, null, [lost]),
	}
}

module.exports = { presetDefinitions }
