// A stand-in for Companion's side of the module IPC (the "nodejs-ipc" host
// api of @companion-module/base 1.x): it starts the module's entry as a child
// process, registers it, initialises it with a config, and records what the
// module sends (status, variable values, feedback values, definitions).
import { fork } from "node:child_process";

let nextCallback = 1;

export class CompanionHost {
  constructor(entry, manifest) {
    this.entry = entry;
    this.manifest = manifest;
    this.statuses = [];
    this.variables = {};
    this.variableChanges = []; // { at, values }
    this.feedbackValues = {}; // feedback instance id -> value
    this.definitions = {};
    this.logs = [];
    this.pending = new Map();
    this.waiters = new Set();
  }

  start() {
    this.child = fork(this.entry, [], {
      env: { ...process.env, MODULE_MANIFEST: this.manifest, CONNECTION_ID: "zentrel-test", VERIFICATION_TOKEN: "stub" },
      stdio: ["ignore", "pipe", "pipe", "ipc"],
    });
    this.output = [];
    this.child.stdout.on("data", (chunk) => this.output.push(chunk.toString()));
    this.child.stderr.on("data", (chunk) => this.output.push(chunk.toString()));
    this.registered = new Promise((resolve) => (this.onRegister = resolve));
    this.child.on("message", (message) => this.received(message));
    return this.registered;
  }

  received(message) {
    if (message.direction === "response") {
      const waiting = this.pending.get(message.callbackId);
      this.pending.delete(message.callbackId);
      const payload = message.payload ? JSON.parse(message.payload) : undefined;
      if (waiting) (message.success ? waiting.resolve : waiting.reject)(payload);
      return;
    }
    const payload = message.payload ? JSON.parse(message.payload) : undefined;
    switch (message.name) {
      case "register":
        this.answer(message, {});
        this.onRegister(payload);
        break;
      case "set-status":
        this.statuses.push(payload);
        break;
      case "setVariableValues":
        this.takeVariables(payload.newValues);
        break;
      case "setVariableDefinitions":
        this.definitions.variables = payload.variables;
        this.takeVariables(payload.newValues || []);
        break;
      case "updateFeedbackValues":
        for (const { id, value } of payload.values) this.feedbackValues[id] = value;
        break;
      case "setActionDefinitions":
        this.definitions.actions = payload.actions;
        break;
      case "setFeedbackDefinitions":
        this.definitions.feedbacks = payload.feedbacks;
        break;
      case "setPresetDefinitions":
        this.definitions.presets = payload.presets;
        break;
      case "log-message":
        this.logs.push(payload);
        break;
      default:
        if (message.callbackId) this.answer(message, {});
    }
    for (const waiter of this.waiters) waiter();
  }

  takeVariables(values) {
    const changed = {};
    for (const { id, value } of values) {
      this.variables[id] = value;
      changed[id] = value;
    }
    this.variableChanges.push({ at: performance.now(), values: changed });
  }

  answer(message, payload) {
    if (message.callbackId) {
      this.child.send({ direction: "response", callbackId: message.callbackId, success: true, payload: JSON.stringify(payload) });
    }
  }

  call(name, payload) {
    const callbackId = nextCallback++;
    return new Promise((resolve, reject) => {
      this.pending.set(callbackId, { resolve, reject });
      this.child.send({ direction: "call", name, payload: JSON.stringify(payload), callbackId });
    });
  }

  init(config, secrets) {
    return this.call("init", { label: "zentrel", isFirstInit: false, config, secrets, lastUpgradeIndex: -1, feedbacks: {}, actions: {} });
  }

  // Places each feedback (id -> { feedbackId, options, isInverted }) on a button.
  watchFeedbacks(feedbacks) {
    const instances = {};
    for (const [id, feedback] of Object.entries(feedbacks)) {
      instances[id] = { id, controlId: `bank:${id}`, upgradeIndex: null, disabled: false, isInverted: false, ...feedback };
    }
    return this.call("updateFeedbacks", { feedbacks: instances });
  }

  press(actionId) {
    const action = { id: `press-${nextCallback}`, controlId: "bank:1", actionId, options: {}, upgradeIndex: null, disabled: false };
    return this.call("executeAction", { action, surfaceId: undefined });
  }

  status() {
    return this.statuses.at(-1);
  }

  // Resolves once `check()` holds, checked after every message the module sends.
  until(check, what, timeout = 10000) {
    if (check()) return Promise.resolve();
    return new Promise((resolve, reject) => {
      const waiter = () => {
        if (!check()) return;
        this.waiters.delete(waiter);
        clearTimeout(timer);
        resolve();
      };
      const timer = setTimeout(() => {
        this.waiters.delete(waiter);
        reject(new Error(`timed out waiting for ${what}; status ${JSON.stringify(this.status())}, ` +
          `variables ${JSON.stringify(this.variables)}, module output:\n${this.output.join("")}`));
      }, timeout);
      this.waiters.add(waiter);
    });
  }

  async stop() {
    if (!this.child || this.child.exitCode !== null) return;
    const exited = new Promise((resolve) => this.child.once("exit", resolve));
    try {
      await Promise.race([this.call("destroy", {}), new Promise((resolve) => setTimeout(resolve, 2000))]);
    } catch {
      // a module that fails its clean-up is ended all the same
    }
    this.child.kill("SIGTERM");
    await exited;
  }
}
