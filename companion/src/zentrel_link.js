// The module's one connection to Zentrel: it follows the live events of
// GET /events, reconnects by itself with a bounded backoff, and sends the
// commands, each with a client command id.
const { EventEmitter } = require('node:events')
const http = require('node:http')
const { randomUUID } = require('node:crypto')

const FIRST_RETRY_MS = 500
const LONGEST_RETRY_MS = 10000
// Zentrel sends a comment line every 15 seconds: a stream silent for longer
// than two of them is gone, even when no socket says so.
const SILENCE_MS = 35000
const COMMAND_TIMEOUT_MS = 5000

const TOKEN_REFUSED =
	'Zentrel refused the token (401): with "Paired devices only" every command needs a live token. ' +
	'Make one with "New token…" in the devices list under Zentrel\'s program settings and enter it in this connection.'

function whyUnreachable(error, where) {
	switch (error.code) {
		case 'ECONNREFUSED':
			return `Connection refused at ${where}: Zentrel is not running there, or its web port is another.`
		case 'ENOTFOUND':
		case 'EAI_AGAIN':
			return `The host name of ${where} is unknown.`
		case 'ETIMEDOUT':
		case 'EHOSTUNREACH':
		case 'ENETUNREACH':
			return `${where} cannot be reached (${error.code}).`
		default:
			return `The connection to ${where} failed: ${error.message}`
	}
}

function jsonMessage(text) {
	try {
		const body = JSON.parse(text)
		return body && typeof body.message === 'string' ? body.message : ''
	} catch {
		return ''
	}
}

// Reads "event:" / "data:" blocks; comment lines only prove the stream lives.
class EventStreamReader {
	constructor(onEvent) {
		this.onEvent = onEvent
		this.pending = ''
		this.name = ''
		this.data = []
	}

	push(text) {
		this.pending += text
		let end
		while ((end = this.pending.indexOf('\n')) >= 0) {
			const line = this.pending.slice(0, end).replace(/\r$/, '')
			this.pending = this.pending.slice(end + 1)
			this.line(line)
		}
	}

	line(line) {
		if (line === '') {
			if (this.data.length > 0) this.onEvent(this.name || 'message', this.data.join('\n'))
			this.name = ''
			this.data = []
			return
		}
		if (line.startsWith(':')) return
		const colon = line.indexOf(':')
		const field = colon < 0 ? line : line.slice(0, colon)
		const value = colon < 0 ? '' : line.slice(colon + 1).replace(/^ /, '')
		if (field === 'event') this.name = value
		else if (field === 'data') this.data.push(value)
	}
}

// Events: 'state' (state: 'connecting' | 'connected' | 'down', reason),
// 'event' (name, parsed body).
class ZentrelLink extends EventEmitter {
	constructor({ host, port, token }) {
		super()
		this.host = host
		this.port = port
		this.token = token || ''
		this.where = `${host}:${port}`
		this.retryMs = FIRST_RETRY_MS
		this.request = null
		this.retryTimer = null
		this.silenceTimer = null
		this.stopped = true
		this.state = 'down'
		this.reason = ''
	}

	start() {
		this.stopped = false
		this.connect()
	}

	stop() {
		this.stopped = true
		clearTimeout(this.retryTimer)
		clearTimeout(this.silenceTimer)
		if (this.request) this.request.destroy()
		this.request = null
	}

	setState(state, reason = '') {
		if (state === this.state && reason === this.reason) return
		this.state = state
		this.reason = reason
		this.emit('state', state, reason)
	}

	connect() {
		if (this.stopped) return
		// While down, the reason stays shown through the retries.
		if (!(this.state === 'down' && this.reason)) this.setState('connecting')
		let lost = null // the first reason this attempt ended
		const endWith = (reason) => {
			if (lost === null) lost = reason
		}
		const request = http.get(
			{
				host: this.host,
				port: this.port,
				path: '/events',
				agent: false,
				headers: { Accept: 'text/event-stream' },
			},
			(reply) => {
				if (reply.statusCode !== 200) {
					let text = ''
					reply.setEncoding('utf8')
					reply.on('data', (chunk) => (text += chunk))
					reply.on('end', () => {
						const message = jsonMessage(text)
						endWith(`Zentrel answered the live events with ${reply.statusCode}${message ? `: ${message}` : '.'}`)
						request.destroy()
					})
					return
				}
				const reader = new EventStreamReader((name, data) => {
					let body
					try {
						body = JSON.parse(data)
					} catch {
						return
					}
					this.retryMs = FIRST_RETRY_MS
					this.setState('connected')
					this.emit('event', name, body)
				})
				reply.setEncoding('utf8')
				reply.on('data', (chunk) => {
					this.watchSilence(request)
					reader.push(chunk)
				})
				reply.on('end', () => endWith('Zentrel ended the live events: it is closing or was restarted.'))
				reply.on('error', () => endWith('Zentrel ended the live events: it is closing or was restarted.'))
			},
		)
		this.request = request
		this.watchSilence(request)
		request.on('error', (error) => endWith(whyUnreachable(error, this.where)))
		request.on('close', () => {
			clearTimeout(this.silenceTimer)
			if (this.request === request) this.request = null
			if (this.stopped) return
			this.setState('down', lost || 'Zentrel ended the live events: it is closing or was restarted.')
			this.retryTimer = setTimeout(() => this.connect(), this.retryMs)
			this.retryMs = Math.min(this.retryMs * 2, LONGEST_RETRY_MS)
		})
	}

	watchSilence(request) {
		clearTimeout(this.silenceTimer)
		this.silenceTimer = setTimeout(() => {
			request.destroy(Object.assign(new Error('silent'), { code: 'SILENT' }))
		}, SILENCE_MS)
	}

	// GET `path?id=<uuid>`; a request that got no answer at all is sent once
	// more with the same id, which Zentrel answers without applying it twice.
	// Resolves { ok, status, message }.
	async command(path) {
		const id = randomUUID()
		let outcome = await this.send(path, id)
		if (outcome.status === 0 && outcome.unanswered) outcome = await this.send(path, id)
		return outcome
	}

	send(path, id) {
		return new Promise((resolve) => {
			const headers = {}
			if (this.token) headers.Authorization = `Bearer ${this.token}`
			const request = http.get(
				{
					host: this.host,
					port: this.port,
					path: `${path}?id=${id}`,
					agent: false,
					headers,
					timeout: COMMAND_TIMEOUT_MS,
				},
				(reply) => {
					let text = ''
					reply.setEncoding('utf8')
					reply.on('data', (chunk) => (text += chunk))
					reply.on('end', () => resolve(this.outcome(reply.statusCode, jsonMessage(text))))
					reply.on('error', (error) => resolve({ ok: false, status: 0, message: whyUnreachable(error, this.where) }))
				},
			)
			request.on('timeout', () => request.destroy(Object.assign(new Error('no answer'), { code: 'ETIMEDOUT' })))
			request.on('error', (error) =>
				resolve({
					ok: false,
					status: 0,
					unanswered: error.code === 'ECONNRESET',
					message: whyUnreachable(error, this.where),
				}),
			)
		})
	}

	outcome(status, message) {
		if (status === 200) return { ok: true, status, message: 'Done' }
		if (status === 400) return { ok: false, status, message: 'Not allowed now' }
		if (status === 401) return { ok: false, status, message: TOKEN_REFUSED }
		return { ok: false, status, message: message || `Zentrel answered ${status}` }
	}
}

module.exports = { ZentrelLink, EventStreamReader, TOKEN_REFUSED }
