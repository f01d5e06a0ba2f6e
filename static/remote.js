// The remote page's script (templates/web_controller.html). Kept out of the
// page so its Content-Security-Policy can forbid inline scripts.
"use strict";
(function () {
  // Polled only while the live event stream is down.
  var POLL_MS = 1000;
  var READ_TIMEOUT_MS = 4000;
  var COMMAND_TIMEOUT_MS = 5000;
  // A second tap right after a win would record a second game.
  var COOLDOWN_MS = 350;
  // How long a win or undo may take to show before the window counts as busy.
  // Reads wait up to 2 s for a win on the server already.
  var CONFIRM_MS = 2500;
  var CONFIRM_RETRY_MS = 250;

  var BUSY_TEXT = "Sent, but the Zentrel window is busy and has not applied it yet. Check the score before pressing again.";
  var COMMANDS = {
    "/win/blue": { done: "Game recorded for blue.", refused: "Refused: no match can take a result now (none in play, all finished, or a TBD team).", showsInMatch: true },
    "/win/red": { done: "Game recorded for red.", refused: "Refused: no match can take a result now (none in play, all finished, or a TBD team).", showsInMatch: true },
    "/sideswap": { done: "Sides swapped.", refused: "Refused: there is no match in play to swap." },
    "/undo": { done: "Last game undone.", refused: "Refused: there is no game to undo.", showsInMatch: true },
    "/stream/refresh": { done: "Stream labels are being rewritten.", refused: "Refused." },
    "/countdown/set": { done: "Countdown set.", refused: "Refused: give the minutes as a whole number from 0 to 1440." },
    "/countdown/start": { done: "Countdown started.", refused: "Refused." },
    "/countdown/pause": { done: "Countdown paused.", refused: "Refused." },
    "/countdown/nudge": { done: "Countdown changed by a minute.", refused: "Refused." },
    "/countdown/clear": { done: "Countdown cleared.", refused: "Refused." }
  };

  var $ = function (id) { return document.getElementById(id); };
  var buttons = Array.prototype.slice.call(document.querySelectorAll("button[data-path]"));
  var pickButtons = ["pick-button", "pick-clear", "veto-blue", "veto-red", "veto-decider", "veto-undo"];
  var view = { match: {}, teams: [], swap_state: false };
  var logoKeys = { blue: "", red: "" };
  var pollTimer = null;
  var reading = false;
  var queuedReaders = null;  // waiting for a read that starts after the current one
  var busy = false;
  var address = location.host;
  var online = true;
  var streaming = false;  // the live event stream is open: no polling

  function initialStatus() {
    try {
      return JSON.parse($("initial-status").textContent) || {};
    } catch (error) {
      return {};
    }
  }

  function fetchWithTimeout(path, timeoutMs) {
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, timeoutMs);
    return fetch(path, { cache: "no-store", signal: controller.signal })
      .finally(function () { clearTimeout(timer); });
  }

  // A fresh client command id (a version 4 UUID). crypto.randomUUID() needs a
  // secure context, which the controller's http:// address on the LAN is not.
  function newCommandId() {
    var bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    bytes[6] = (bytes[6] & 0x0f) | 0x40;
    bytes[8] = (bytes[8] & 0x3f) | 0x80;
    var hex = Array.prototype.map.call(bytes, function (byte) { return (byte + 0x100).toString(16).slice(1); }).join("");
    return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join("-");
  }

  // A command whose reply the network lost is sent once more with the same id:
  // Zentrel answers the repeat with the first reply and never applies it twice.
  // A time-out is not retried: the command arrived and the window is busy.
  function sendCommand(path) {
    var target = path + (path.indexOf("?") < 0 ? "?" : "&") + "id=" + newCommandId();
    return fetchWithTimeout(target, COMMAND_TIMEOUT_MS).catch(function (error) {
      if (error && error.name === "AbortError") throw error;
      return fetchWithTimeout(target, COMMAND_TIMEOUT_MS);
    });
  }

  function setText(id, text) {
    var element = $(id);
    if (element.textContent !== text) element.textContent = text;
  }

  function teamOnSide(side) {
    var index = (side === "blue") !== Boolean(view.swap_state) ? 0 : 1;
    return { index: index, team: view.teams[index] || null };
  }

  function showLogo(side, slot, matchId) {
    var img = $(side + "-logo");
    if (!slot.team) {
      img.classList.add("hidden");
      logoKeys[side] = "";
      return;
    }
    var key = [matchId, slot.index, slot.team.id, slot.team.logo_small].join("|");
    if (logoKeys[side] === key) return;
    logoKeys[side] = key;
    img.classList.remove("hidden");
    img.src = "/match/current/team/" + slot.index + "/logo_small?v=" + encodeURIComponent(key);
  }

  function statusText(match) {
    if (match.finished) return "Finished";
    if (match.in_progress) return "In progress";
    return "Not started";
  }

  function render() {
    var match = view.match || {};
    var hasMatch = typeof match.id === "string";
    ["blue", "red"].forEach(function (side) {
      var slot = teamOnSide(side);
      var team = slot.team;
      setText(side + "-tricode", team ? (team.tricode || team.name || "?") : "–");
      setText(side + "-name", team ? (team.name || "") : "");
      setText(side + "-who", team ? (team.name || team.tricode || "") : "");
      setText(side + "-score", hasMatch && match.scores ? String(match.scores[slot.index]) : "–");
      showLogo(side, slot, hasMatch ? match.id : "");
    });
    setText("match-info", hasMatch ? "Best of " + match.best_of + " · " + statusText(match) : "No match");
    var swapped = Boolean(view.swap_state);
    setText("swap-state", swapped ? "Sides: swapped" : "Sides: normal");
    $("swap-state").classList.toggle("swapped", swapped);
    var notice = "";
    if (!hasMatch) {
      notice = "No match in play.";
    } else if (match.finished) {
      notice = "Every match is finished; this was the last one.";
    } else if (view.teams.some(function (t) { return t && t.id === "666"; })) {
      notice = "A side is still TBD: set the team in Zentrel before recording games.";
    }
    setText("notice", notice);
  }

  function setOnline(value) {
    online = value;
    var box = $("connection");
    box.classList.toggle("online", online);
    box.classList.toggle("offline", !online);
    setText("connection-text", !online ? "Offline" : streaming ? "Live" : "Live (polling every second)");
    $("offline-banner").classList.toggle("shown", !online);
    setText("offline-banner", "Cannot reach Zentrel at " + address + ". Retrying every second; the score below may be out of date.");
  }

  function showFeedback(text, kind) {
    var box = $("feedback");
    box.className = "feedback" + (kind ? " " + kind : "");
    box.textContent = text + " (" + new Date().toLocaleTimeString() + ")";
  }

  function schedulePoll(delay) {
    clearTimeout(pollTimer);
    pollTimer = setTimeout(readCurrentMatch, delay);
  }

  // One read at a time; a read asked for meanwhile runs right after it. The
  // promise says whether a read that began after the call succeeded.
  function readCurrentMatch() {
    return new Promise(function (resolve) {
      if (reading) {
        (queuedReaders = queuedReaders || []).push(resolve);
        return;
      }
      runRead([resolve]);
    });
  }

  // A body of "/match/current", read or pushed.
  function showMatch(data) {
    view = { match: data.match || {}, teams: data.teams || [], swap_state: Boolean(data.swap_state), picks: data.picks || null };
    render();
    renderPicks();
    setOnline(true);
  }

  // Every change arrives as a "match" event the moment it happens; while the
  // stream is down (the browser reconnects by itself) the page polls instead.
  function followEvents() {
    if (typeof EventSource !== "function") return;
    var events = new EventSource("/events");
    events.addEventListener("open", function () {
      streaming = true;
      clearTimeout(pollTimer);
      setOnline(true);
    });
    events.addEventListener("match", function (event) {
      try {
        showMatch(JSON.parse(event.data));
      } catch (error) {
        readCurrentMatch();
      }
    });
    events.addEventListener("crew", function (event) {
      try {
        showCountdown(JSON.parse(event.data).countdown);
      } catch (error) {
        // the last countdown stays shown
      }
    });
    events.addEventListener("error", function () {
      if (!streaming) return;
      streaming = false;
      setOnline(online);
      readCurrentMatch();
    });
  }

  function runRead(resolvers) {
    var succeeded = false;
    reading = true;
    clearTimeout(pollTimer);
    fetchWithTimeout("/match/current", READ_TIMEOUT_MS)
      .then(function (response) {
        if (!response.ok) throw new Error("status " + response.status);
        return response.json();
      })
      .then(function (data) {
        showMatch(data);
        succeeded = true;
      })
      .catch(function () { setOnline(false); })
      .finally(function () {
        reading = false;
        resolvers.forEach(function (resolve) { resolve(succeeded); });
        if (queuedReaders) {
          var next = queuedReaders;
          queuedReaders = null;
          runRead(next);
        } else if (!streaming) {
          schedulePoll(POLL_MS);
        }
      });
  }

  // What a win or an undo changes in the match view.
  function matchState() {
    var match = view.match || {};
    return JSON.stringify([match.id, match.scores, match.finished, (view.teams || []).map(function (t) { return t && t.id; })]);
  }

  // True once the view differs from `before`; false when it still does not
  // after CONFIRM_MS, or cannot be read.
  function confirmChange(before) {
    var until = Date.now() + CONFIRM_MS;
    function attempt() {
      return readCurrentMatch().then(function (succeeded) {
        if (succeeded && matchState() !== before) return true;
        if (!succeeded || Date.now() >= until) return false;
        return new Promise(function (wake) { setTimeout(wake, CONFIRM_RETRY_MS); }).then(attempt);
      });
    }
    return attempt();
  }

  // The JSON message of a refusal, or "".
  function messageOf(response) {
    return response.json()
      .then(function (body) { return body && typeof body.message === "string" ? body.message : ""; })
      .catch(function () { return ""; });
  }

  function setBusy(value) {
    busy = value;
    buttons.forEach(function (button) { button.disabled = value; });
    pickButtons.forEach(function (id) { $(id).disabled = value; });
    if (!value) renderPicks();
  }

  function runCommand(path) {
    if (busy) return;
    var texts = COMMANDS[path.split("?")[0]];
    var matchBefore = matchState();
    var swappedBefore = Boolean(view.swap_state);
    setBusy(true);
    sendCommand(path)
      .then(function (response) {
        setOnline(true);
        if (response.status === 400) { showFeedback(texts.refused, "refused"); return; }
        if (response.status === 401) {
          // The pairing section below says why and how; said once, so the buttons stay in view.
          showFeedback("Not done: this device is not paired.", "blocked");
          checkPairing();
          return;
        }
        if (response.status === 403) {
          return messageOf(response).then(function (message) {
            showFeedback("Blocked by Zentrel's security check: " + (message || "this command is not accepted from here."), "blocked");
          });
        }
        if (!response.ok) { showFeedback("Zentrel could not do this (status " + response.status + ").", "error"); return; }
        return response.json().then(function (body) {
          if (path === "/sideswap") {
            // The reply carries the sides once the window has swapped them.
            var swapped = body && typeof body.swap_state === "boolean" ? body.swap_state : swappedBefore;
            if (swapped === swappedBefore) { showFeedback(BUSY_TEXT, "busy"); return; }
            view.swap_state = swapped;
            render();
            showFeedback(texts.done, "ok");
            return;
          }
          if (!texts.showsInMatch) { showFeedback(texts.done, "ok"); return; }
          return confirmChange(matchBefore).then(function (changed) {
            if (changed) { showFeedback(texts.done, "ok"); } else { showFeedback(BUSY_TEXT, "busy"); }
          });
        });
      })
      .catch(function (error) {
        setOnline(false);
        if (error && error.name === "AbortError") {
          showFeedback("No answer from Zentrel: the window may be busy. Check the score before pressing again.", "error");
        } else {
          showFeedback("Not sent: cannot reach Zentrel.", "error");
        }
      })
      .finally(function () {
        readCurrentMatch();
        setTimeout(function () { setBusy(false); }, COOLDOWN_MS);
      });
  }

  // ---- picks and veto ----

  function sideName(side) {
    if (side !== 0 && side !== 1) return "";
    var team = view.teams[side];
    var colour = (side === 0) !== Boolean(view.swap_state) ? "Blue" : "Red";
    return team ? (team.tricode || team.name || colour) : colour;
  }

  function fillList(id, items, make) {
    var list = $(id);
    var texts = items.map(make);
    var known = Array.prototype.map.call(list.children, function (item) { return item.textContent; });
    if (JSON.stringify(known) === JSON.stringify(texts)) return;
    list.textContent = "";
    texts.forEach(function (text) {
      var item = document.createElement(list.tagName === "SELECT" ? "option" : list.tagName === "DATALIST" ? "option" : "li");
      item.textContent = text;
      if (item.tagName === "OPTION") item.value = text;
      list.appendChild(item);
    });
  }

  function renderPicks() {
    var picks = view.picks;
    $("picks").classList.toggle("hidden", !picks);
    if (!picks) return;
    setText("pick-called", picks.called);
    setText("pick-current", picks.next || "none set");
    fillList("pick-games", picks.games || [], function (game) {
      return "Game " + game.number + ": " + (game.pick || "–") + ", won by " + sideName(game.winner);
    });
    fillList("pick-pool", picks.pool || [], function (name) { return name; });
    var veto = picks.veto;
    $("veto").classList.toggle("hidden", !veto);
    if (!veto) return;
    var used = {};
    var next = null;
    fillList("veto-steps", veto.steps, function (step) {
      if (step.taken) used[step.choice] = true;
      if (step.next) next = step;
      if (!step.taken) return step.number + ". " + step.action;
      var who = step.action === "decider" ? "Decider" : sideName(step.side) + " " + step.action + "s";
      return step.number + ". " + who + " " + step.choice;
    });
    setText("veto-next", next ? "next is a " + next.action : "complete");
    fillList("veto-choice", (picks.pool || []).filter(function (name) { return !used[name]; }), function (name) { return name; });
    if (busy) return;
    var deciding = Boolean(next && next.action === "decider");
    $("veto-blue").disabled = !next || deciding;
    $("veto-red").disabled = !next || deciding;
    $("veto-decider").disabled = !deciding;
  }

  // A pick or veto command: answered with the rule's message when refused.
  function runPickCommand(path, done) {
    if (busy) return;
    setBusy(true);
    sendCommand(path)
      .then(function (response) {
        setOnline(true);
        if (response.ok) { showFeedback(done, "ok"); return; }
        if (response.status === 401) { showFeedback("Not done: this device is not paired.", "blocked"); checkPairing(); return; }
        return messageOf(response).then(function (message) {
          showFeedback((response.status === 400 ? "Refused: " : "Not done: ") + (message || "status " + response.status + "."), response.status === 400 ? "refused" : "blocked");
        });
      })
      .catch(function () {
        setOnline(false);
        showFeedback("Not sent: cannot reach Zentrel.", "error");
      })
      .finally(function () {
        readCurrentMatch();
        setTimeout(function () { setBusy(false); }, COOLDOWN_MS);
      });
  }

  $("pick-form").addEventListener("submit", function (event) {
    event.preventDefault();
    var name = $("pick-name").value.trim();
    runPickCommand("/pick?name=" + encodeURIComponent(name), name ? "Pick set: " + name + "." : "Pick cleared.");
    $("pick-name").value = "";
  });
  $("pick-clear").addEventListener("click", function () { runPickCommand("/pick", "Pick cleared."); });
  ["blue", "red", "decider"].forEach(function (which) {
    $("veto-" + which).addEventListener("click", function () {
      var choice = $("veto-choice").value || "";
      runPickCommand("/veto/" + which + "?name=" + encodeURIComponent(choice), "Veto step taken: " + choice + ".");
    });
  });
  $("veto-undo").addEventListener("click", function () { runPickCommand("/veto/undo", "Veto step taken back."); });

  // ---- countdown ----
  // Zentrel sends the end time (or the time left while paused), never a tick:
  // the page counts down by itself, the way countdown.txt does.
  var countdown = null;
  var countdownTimer = null;

  function countdownText(now) {
    if (!countdown) return "off";
    var left = countdown.running ? Math.max(0, countdown.ends_at_ms - now) : countdown.remaining_ms || 0;
    var seconds = Math.ceil(left / 1000);
    var minutes = Math.floor(seconds / 60);
    var rest = seconds % 60;
    return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest + (countdown.running ? "" : " (paused)");
  }

  function tickCountdown() {
    clearTimeout(countdownTimer);
    var now = Date.now();
    setText("countdown-text", countdownText(now));
    if (countdown && countdown.running && countdown.ends_at_ms > now) {
      var left = countdown.ends_at_ms - now;
      countdownTimer = setTimeout(tickCountdown, left - Math.floor((left - 1) / 1000) * 1000 + 1);
    }
  }

  function showCountdown(value) {
    countdown = value || null;
    tickCountdown();
  }

  // ---- pairing ----
  // The page never sees the token: the server keeps it in an HttpOnly cookie.

  function showPairing(text, kind, formShown) {
    var box = $("pair-status");
    box.className = "pair-status" + (kind ? " " + kind : "");
    box.textContent = text;
    $("pair-form").classList.toggle("hidden", !formShown);
  }

  function checkPairing() {
    return fetchWithTimeout("/pair/status", READ_TIMEOUT_MS)
      .then(function (response) {
        if (!response.ok) throw new Error("status " + response.status);
        return response.json();
      })
      .then(function (status) {
        if (status.paired) {
          showPairing("This device is paired as \u201c" + status.name + "\u201d.", "paired", false);
        } else if (status.paired_only) {
          showPairing("This device is not paired, and only paired devices may press the buttons. Enter the code shown in Zentrel's window.", "needed", true);
        } else {
          // Nothing to do now; the QR code from the window still pairs it.
          showPairing("Anyone on the network may press the buttons.", "", false);
        }
      })
      .catch(function () { showPairing("Cannot tell whether this device is paired: Zentrel cannot be reached.", "needed", false); });
  }

  function pair(code) {
    showPairing("Pairing…", "", true);
    var controller = new AbortController();
    var timer = setTimeout(function () { controller.abort(); }, COMMAND_TIMEOUT_MS);
    return fetch("/pair", {
      method: "POST",
      cache: "no-store",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ code: code, name: $("pair-name").value }),
      signal: controller.signal
    })
      .then(function (response) {
        if (response.ok) {
          $("pair-code").value = "";
          return checkPairing();
        }
        return messageOf(response).then(function (message) {
          showPairing(message || "Pairing failed (status " + response.status + ").", "needed", true);
        });
      })
      .catch(function () { showPairing("Not paired: cannot reach Zentrel.", "needed", true); })
      .finally(function () { clearTimeout(timer); });
  }

  $("pair-form").addEventListener("submit", function (event) {
    event.preventDefault();
    var code = $("pair-code").value.trim();
    if (code) pair(code);
  });

  // The QR code in the window opens this page with "#pair=<code>": a fragment
  // never reaches the server's log. It is taken off the address at once; the
  // phone is asked for its name before the code is sent.
  function pairFromAddress() {
    var match = /^#pair=([A-Za-z0-9-]{1,20})$/.exec(location.hash);
    if (!match) return checkPairing();
    history.replaceState(null, "", location.pathname + location.search);
    $("pair-code").value = match[1];
    showPairing("Name this device as it should appear in Zentrel's list, then press Pair.", "needed", true);
  }

  buttons.forEach(function (button) {
    button.addEventListener("click", function () {
      var path = button.getAttribute("data-path");
      if (button.id === "btn-countdown-set") {
        var minutes = Number($("countdown-minutes").value);
        path += "?seconds=" + (Number.isInteger(minutes) && minutes >= 0 ? minutes * 60 : "-");
      }
      runCommand(path);
    });
  });

  var initial = initialStatus();
  view = { match: initial.match || {}, teams: initial.teams || [], swap_state: false, picks: initial.picks || null };
  setText("server-address", address);
  render();
  renderPicks();
  readCurrentMatch();
  followEvents();
  pairFromAddress();
})();
