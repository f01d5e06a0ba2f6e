// Bitfocus Companion module for Zentrel: buttons that record games, swap,
// undo and rewrite the labels, and show the teams, the score and whether
// Zentrel takes the command, from Zentrel's live events.
const { InstanceBase, InstanceStatus, runEntrypoint } = require('@companion-module/base')
const { ZentrelLink } = require('./zentrel_link.js')
const { Scoreboard } = require('./scoreboard.js')
const { actionDefinitions } = require('./actions.js')
const { feedbackDefinitions } = require('./feedbacks.js')
const { variableDefinitions } = require('./variables.js')
const { presetDefinitions } = require('./presets.js')

const BAD_CONFIG = 'Enter the host and web port of Zentrel.'
const FEEDBACKS = ['side_colour', 'command_allowed', 'match_point', 'connection_lost']

class ZentrelInstance extends InstanceBase {
	async init(config, _isFirstInit, secrets) {
		this.scoreboard = new Scoreboard()
		this.lastResult = ''
		this.link = null
		this.setActionDefinitions(actionDefinitions((id, command) => this.run(command)))
		this.setFeedbackDefinitions(
			feedbackDefinitions(() => ({ scoreboard: this.scoreboard, connected: this.link?.state === 'connected' })),
		)
		this.setVariableDefinitions(variableDefinitions())
		this.setPresetDefinitions(presetDefinitions(this.label))
		this.follow(config, secrets)
	}

	async configUpdated(config, secrets) {
		this.setPresetDefinitions(presetDefinitions(this.label))
		this.follow(config, secrets)
	}

	async destroy() {
		if (this.link) this.link.stop()
		this.link = null
	}

	getConfigFields() {
		return [
			{
				type: 'static-text',
				id: 'info',
				width: 12,
				label: 'Zentrel',
				value:
					'The address of the machine running Zentrel and its web port (8000 unless ZENTREL_WEB_PORT says otherwise). ' +
					'With "Paired devices only", make a token with "New token…" in Zentrel\'s program settings and enter it below.',
			},
			{ type: 'textinput', id: 'host', label: 'Host', width: 8, default: '127.0.0.1' },
			{ type: 'number', id: 'port', label: 'Port', width: 4, default: 8000, min: 1, max: 65535 },
			{ type: 'secret-text', id: 'token', label: 'Script token (Bearer)', width: 12, default: '' },
		]
	}

	follow(config, secrets) {
		if (this.link) this.link.stop()
		this.scoreboard = new Scoreboard()
		this.tokenRefused = false
		const host = String(config?.host || '').trim()
		const port = Number(config?.port)
		if (!host || !Number.isInteger(port) || port < 1 || port > 65535) {
			this.link = null
			this.showState('down', BAD_CONFIG, InstanceStatus.BadConfig)
			return
		}
		const link = new ZentrelLink({ host, port, token: String(secrets?.token || '').trim() })
		link.on('state', (state, reason) => this.showState(state, reason))
		link.on('event', (name, body) => {
			if (this.scoreboard.take(name, body)) this.refresh()
		})
		this.link = link
		this.showState('connecting', '')
		link.start()
	}

	showState(state, reason, status) {
		if (state === 'connected') {
			// A refused token outlives the stream's state until a command gets through.
			if (!this.tokenRefused) this.updateStatus(InstanceStatus.Ok)
		} else if (state === 'connecting') {
			this.updateStatus(InstanceStatus.Connecting)
		} else {
			this.updateStatus(status || InstanceStatus.ConnectionFailure, reason)
		}
		this.refresh()
	}

	connectionText() {
		const link = this.link
		if (!link || link.state === 'down') return `Down: ${link ? link.reason : BAD_CONFIG}`
		return link.state === 'connected' ? 'Connected' : 'Connecting'
	}

	refresh() {
		this.setVariableValues({
			...this.scoreboard.variables(),
			last_result: this.lastResult,
			connection: this.connectionText(),
		})
		this.checkFeedbacks(...FEEDBACKS)
	}

	async run(command) {
		if (!this.link) return
		const outcome = await this.link.command(command.path)
		this.lastResult = `${command.name}: ${outcome.message}`
		if (outcome.status === 401) {
			this.tokenRefused = true
			this.updateStatus(InstanceStatus.AuthenticationFailure, outcome.message)
		} else if (outcome.status !== 0 && this.tokenRefused) {
			this.tokenRefused = false
			if (this.link.state === 'connected') this.updateStatus(InstanceStatus.Ok)
		}
		if (!outcome.ok) this.log('warn', this.lastResult)
		this.refresh()
	}
}

runEntrypoint(ZentrelInstance, [])
