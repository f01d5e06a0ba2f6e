// What the buttons show, from the latest live events: the match event (the
// body of /match/current with the commands allowed), the schedule and the
// standings (whose schedule lists every match's teams in schedule order).
const PLACEHOLDER_ID = '666'

const NO_MATCH = 'No match'

// Whether one more game for `side` ends the series with that side ahead, as
// Zentrel decides a series: an odd best-of ends at its cutoff, any best-of once
// all its games are played.
function winsWithNextGame(match, side) {
	if (!match || match.finished || !Array.isArray(match.scores)) return false
	const own = match.scores[side] + 1
	const other = match.scores[1 - side]
	const bestOf = match.best_of
	const over = (bestOf % 2 !== 0 && 2 * own >= bestOf + 1) || own + other >= bestOf
	return over && own > other
}

function matchState(match) {
	if (!match || !match.id) return NO_MATCH
	if (match.finished) return 'Finished'
	if (match.in_progress) return 'In progress'
	return 'Not started'
}

function teamName(team) {
	return team ? team.name || team.tricode || '' : ''
}

function teamTricode(team) {
	return team ? team.tricode || team.name || '' : ''
}

class Scoreboard {
	constructor() {
		this.match = null
		this.schedule = []
		this.readable = []
	}

	// True when the event changed what the buttons show.
	take(name, body) {
		if (name === 'match') this.match = body
		else if (name === 'schedule') this.schedule = Array.isArray(body.schedule) ? body.schedule : []
		else if (name === 'standings') this.readable = Array.isArray(body.schedule) ? body.schedule : []
		else return false
		return true
	}

	current() {
		return this.match && this.match.match && this.match.match.id ? this.match.match : null
	}

	// Schedule position (from 0) of the match shown, or -1.
	position() {
		const match = this.current()
		return match ? this.schedule.indexOf(match.id) : -1
	}

	// Side 0 or 1 of the match on the blue (0) or red (1) side; the same map
	// takes a side of the match to its colour.
	sideIndex(colour) {
		const swapped = !!(this.match && this.match.swap_state)
		return swapped ? 1 - colour : colour
	}

	team(colour) {
		const teams = (this.match && this.match.teams) || []
		return teams[this.sideIndex(colour)]
	}

	score(colour) {
		const match = this.current()
		return match ? match.scores[this.sideIndex(colour)] : 0
	}

	// 'win' (either colour), 'swap' or 'undo'. An older Zentrel sends no
	// `allowed`: then a win needs an unfinished match of two decided teams.
	allowed(command) {
		const sent = this.match && this.match.allowed
		if (sent && typeof sent[command] === 'boolean') return sent[command]
		const match = this.current()
		const playable = !!match && !match.finished && !match.teams.includes(PLACEHOLDER_ID)
		if (command === 'win') return playable
		if (command === 'swap') return !!match && !match.finished
		return true
	}

	matchPoint(colour) {
		return winsWithNextGame(this.current(), this.sideIndex(colour))
	}

	upNext() {
		const position = this.position()
		if (position < 0) return ''
		const next = this.readable[position + 1]
		return next && typeof next.teams === 'string' ? next.teams : ''
	}

	variables() {
		const match = this.current()
		const blue = this.team(0)
		const red = this.team(1)
		const position = this.position()
		return {
			blue_name: teamName(blue),
			blue_tricode: teamTricode(blue),
			blue_score: this.score(0),
			red_name: teamName(red),
			red_tricode: teamTricode(red),
			red_score: this.score(1),
			best_of: match ? match.best_of : 0,
			match_state: matchState(match),
			up_next: this.upNext(),
			match_number: position >= 0 ? position + 1 : 0,
			match_count: this.schedule.length,
		}
	}
}

module.exports = { Scoreboard, winsWithNextGame }
