// The buttons' commands: each is one web route of Zentrel.
const COMMANDS = {
	win_blue: { name: 'Blue win', path: '/win/blue' },
	win_red: { name: 'Red win', path: '/win/red' },
	swap_sides: { name: 'Swap sides', path: '/sideswap' },
	undo: { name: 'Undo the last game', path: '/undo' },
	refresh_labels: { name: 'Rewrite the stream labels', path: '/stream/refresh' },
}

// `run(actionId, command)` sends it and reports the result.
function actionDefinitions(run) {
	const definitions = {}
	for (const [id, command] of Object.entries(COMMANDS)) {
		definitions[id] = { name: command.name, options: [], callback: () => run(id, command) }
	}
	return definitions
}

module.exports = { COMMANDS, actionDefinitions }
