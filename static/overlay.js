// The overlay pages' script (overlays/<theme>/<page>.html). Kept out of the
// page so its Content-Security-Policy can forbid inline scripts.
//
// The page's markup names what it shows with data attributes:
//   data-field="path"   text of the state at that path ("scoreboard.blue.name")
//   data-logo="path"    an <img> whose src is the logo URL at that path
//   data-show="key"     hidden while state[key] is null or an empty list
//   data-side="blue"    gets the class is-placeholder while that side waits for a team
//   data-list="key"     one copy of its <template> per entry of state[key];
//                       inside, paths are relative to the entry, each copy's
//                       root gets is-current / is-finished, and data-team="0|1"
//                       gets is-placeholder
// A changed score gets the class score-changed for its animation.
"use strict";
(function () {
  var STATE_URL = "/overlay/state";
  var EVENTS_URL = "/events";
  var REOPEN_MS = 2000;
  var PLACEHOLDER_ID = "666";

  var shown = null;       // the state on screen
  var shownText = "";
  var reading = false;
  var readAgain = false;
  var events = null;
  var applied = 0;

  function valueAt(object, path) {
    var parts = path.split(".");
    var value = object;
    for (var i = 0; i < parts.length; i++) {
      if (value === null || value === undefined) return undefined;
      value = value[parts[i]];
    }
    return value;
  }

  function isEmpty(value) {
    return value === null || value === undefined || (Array.isArray(value) && value.length === 0);
  }

  // The elements of `root` itself: not those of a list's entries (nor of its
  // <template>), which take their values from their own entry.
  function scoped(root, selector) {
    var found = Array.prototype.slice.call(root.querySelectorAll(selector));
    if (root.matches && root.matches(selector)) found.unshift(root);
    var owner = root.closest ? root.closest("[data-list]") : null;
    return found.filter(function (element) {
      return !element.closest("template") && element.closest("[data-list]") === owner;
    });
  }

  function restartAnimation(element) {
    element.classList.remove("score-changed");
    void element.offsetWidth;  // starts the animation again on a second change
    element.classList.add("score-changed");
  }

  function fillFields(root, data, animate) {
    scoped(root, "[data-field]").forEach(function (element) {
      var path = element.getAttribute("data-field");
      var value = valueAt(data, path);
      var text = value === undefined || value === null ? "" : String(value);
      if (element.textContent === text) return;
      element.textContent = text;
      if (animate && /(^|\.)scores?(\.\d)?$/.test(path)) restartAnimation(element);
    });
    scoped(root, "[data-logo]").forEach(function (element) {
      var url = valueAt(data, element.getAttribute("data-logo"));
      if (!url) {
        element.hidden = true;
        element.removeAttribute("src");
        return;
      }
      if (element.getAttribute("src") !== url) {
        element.hidden = false;
        element.setAttribute("src", url);
      }
    });
    scoped(root, "[data-side]").forEach(function (element) {
      var side = valueAt(data, "scoreboard." + element.getAttribute("data-side"));
      element.classList.toggle("is-placeholder", Boolean(side && side.placeholder));
    });
    scoped(root, "[data-team]").forEach(function (element) {
      var team = valueAt(data, "teams." + element.getAttribute("data-team"));
      element.classList.toggle("is-placeholder", Boolean(team && team.placeholder));
    });
  }

  function fillList(container, entries, before) {
    var template = container.querySelector("template");
    if (!template) return;
    var text = JSON.stringify(entries || []);
    if (container.getAttribute("data-shown") === text) return;
    var old = JSON.parse(container.getAttribute("data-shown") || "[]");
    container.setAttribute("data-shown", text);
    Array.prototype.slice.call(container.children).forEach(function (child) {
      if (child !== template) child.remove();
    });
    (entries || []).forEach(function (entry, index) {
      var copy = template.content.cloneNode(true);
      var roots = Array.prototype.slice.call(copy.children);
      roots.forEach(function (root) {
        root.classList.toggle("is-current", Boolean(entry.current));
        root.classList.toggle("is-finished", Boolean(entry.finished));
        var previous = old[index];
        var changed = before !== null && previous && JSON.stringify(previous.scores) !== JSON.stringify(entry.scores);
        fillFields(root, entry, false);
        if (changed) scoped(root, "[data-field^='scores']").forEach(restartAnimation);
      });
      container.appendChild(copy);
    });
  }

  function apply(state) {
    var before = shown;
    shown = state;
    document.querySelectorAll("[data-show]").forEach(function (element) {
      element.hidden = isEmpty(state[element.getAttribute("data-show")]);
    });
    fillFields(document.body, state, before !== null);
    document.querySelectorAll("[data-list]").forEach(function (container) {
      fillList(container, state[container.getAttribute("data-list")], before);
    });
    var number = ++applied;
    // The frame that shows the change: its time, for whoever measures.
    requestAnimationFrame(function (frameTime) {
      window.zentrelOverlayPaint = { applied: number, at: performance.timeOrigin + frameTime };
    });
  }

  // The "match" event carries the body of /match/current: enough for the
  // scoreboard at once, named as the label files name it. The logo of a team
  // already on screen is kept; /overlay/state, read right after, brings the rest.
  function sideFrom(view, index) {
    var team = view.teams[index];
    if (!team) return null;
    var known = null;
    if (shown && shown.scoreboard) {
      ["blue", "red"].forEach(function (side) {
        var seen = shown.scoreboard[side];
        if (seen && seen.id === team.id) known = seen;
      });
    }
    return {
      id: team.id,
      name: team.name || team.tricode,
      tricode: team.tricode || team.name,
      score: (view.match.scores || [0, 0])[index],
      logo: known ? known.logo : "",
      placeholder: team.id === PLACEHOLDER_ID
    };
  }

  function takeMatchEvent(event) {
    if (!shown) return;
    var view;
    try {
      view = JSON.parse(event.data);
    } catch (error) {
      return;
    }
    if (!view || !view.match || !Array.isArray(view.teams)) return;
    var state = Object.assign({}, shown);
    if (!view.match.id || view.teams.length < 2) {
      state.scoreboard = null;
    } else {
      var blue = view.swap_state ? 1 : 0;
      state.scoreboard = Object.assign({}, shown.scoreboard || {}, {
        best_of: view.match.best_of,
        best_of_text: "Best of " + view.match.best_of,
        swapped: Boolean(view.swap_state),
        blue: sideFrom(view, blue),
        red: sideFrom(view, 1 - blue)
      });
    }
    shownText = "";  // the next read is applied whatever it holds
    apply(state);
  }

  function take(text) {
    if (text === shownText) return;
    var state;
    try {
      state = JSON.parse(text);
    } catch (error) {
      return;  // keep what is on screen
    }
    if (!state || typeof state !== "object") return;
    shownText = text;
    apply(state);
  }

  // One read at a time; events during a read ask for one more after it.
  function read() {
    if (reading) {
      readAgain = true;
      return;
    }
    reading = true;
    readAgain = false;
    fetch(STATE_URL, { cache: "no-store" })
      .then(function (reply) { return reply.ok ? reply.text() : null; })
      .then(function (text) { if (text !== null) take(text); })
      .catch(function () { /* stream down: the last state stays on air */ })
      .finally(function () {
        reading = false;
        if (readAgain) read();
      });
  }

  function listen() {
    events = new EventSource(EVENTS_URL);
    events.addEventListener("match", takeMatchEvent);
    ["tournament", "match", "schedule", "standings"].forEach(function (name) {
      events.addEventListener(name, read);
    });
    events.onerror = function () {
      // The browser reconnects by itself unless the stream was refused.
      if (events.readyState !== EventSource.CLOSED) return;
      events = null;
      setTimeout(listen, REOPEN_MS);
    };
  }

  // A logo that cannot be shown (a video, a broken file) leaves its place empty.
  document.addEventListener("error", function (event) {
    if (event.target instanceof HTMLImageElement) event.target.hidden = true;
  }, true);
  var initial = document.getElementById("overlay-state");
  if (initial) take(initial.textContent);
  listen();
})();
