// The overlay pages' script (overlays/<theme>/<page>.html). Kept out of the
// page so its Content-Security-Policy can forbid inline scripts.
//
// The page's markup names what it shows with data attributes:
//   data-field="path"   text of the state at that path ("scoreboard.blue.name")
//   data-logo="path"    an <img> whose src is the logo URL at that path
//   data-show="key"     hidden while state[key] is null, "" or an empty list
//   data-side="blue"    gets the class is-placeholder while that side waits for a team
//   data-countdown="path" the countdown at that path as mm:ss, counting down by
//                       itself from its end time (no event per second)
//   data-list="key"     one copy of its <template> per entry of state[key];
//                       inside, paths are relative to the entry, each copy's
//                       root gets is-current / is-finished / is-taken / is-next
//                       and, from the entry's side and action, is-side-blue /
//                       is-side-red and action-ban / action-pick / action-decider;
//                       data-team="0|1" gets is-placeholder
// A changed score gets the class score-changed for its animation.
//
// Zentrel builds the state ("scoreboard", "schedule", "standings", "crew",
// "up_next") and sends
// each part on "/overlay/events" when it changed; the page only puts it on
// screen. The markup is read once into bindings, and a part touches only the
// elements bound to it, only where their value changed.
"use strict";
(function () {
  var EVENTS_URL = "/overlay/events";
  var REOPEN_MS = 2000;
  var PARTS = ["scoreboard", "schedule", "standings", "crew", "up_next"];

  var bindings = {};  // part name -> bindings of the elements that show it
  var shown = {};     // part name -> the part on screen
  var events = null;
  var applied = 0;
  var scoreAnimations = new WeakMap();  // score element -> its CSS animation
  var countdowns = [];  // bindings of data-countdown elements

  // The time left counted up to the whole second, as the countdown.txt label shows it.
  function countdownText(countdown, now) {
    if (!countdown) return "";
    var left = countdown.running ? Math.max(0, countdown.ends_at_ms - now) : countdown.remaining_ms || 0;
    var seconds = Math.ceil(left / 1000);
    var minutes = Math.floor(seconds / 60);
    var rest = seconds % 60;
    return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest;
  }

  // Each running countdown's text is set again when its second changes; the
  // end time alone comes from Zentrel, so a page that reconnects is right at once.
  var tickTimer = null;
  function tickCountdowns() {
    tickTimer = null;
    var now = Date.now();
    var next = Infinity;
    countdowns.forEach(function (each) {
      var countdown = each.value;
      var text = countdownText(countdown, now);
      if (each.element.textContent !== text) each.element.textContent = text;
      if (countdown && countdown.running && countdown.ends_at_ms > now) {
        var left = countdown.ends_at_ms - now;
        next = Math.min(next, left - Math.floor((left - 1) / 1000) * 1000);
      }
    });
    if (next !== Infinity) tickTimer = setTimeout(tickCountdowns, next + 1);
  }

  function valueAt(object, path) {
    if (path === "") return object;
    var parts = path.split(".");
    var value = object;
    for (var i = 0; i < parts.length; i++) {
      if (value === null || value === undefined) return undefined;
      value = value[parts[i]];
    }
    return value;
  }

  function isEmpty(value) {
    return value === null || value === undefined || value === "" || (Array.isArray(value) && value.length === 0);
  }

  // The elements of `root` itself: not those of a list's entries (nor of its
  // <template>), which take their values from their own entry.
  function scoped(root, selector) {
    var found = Array.prototype.slice.call(root.querySelectorAll(selector));
    if (root.matches && root.matches(selector)) found.unshift(root);
    var owner = root.closest ? root.closest("[data-list]") : null;
    return found.filter(function (element) {
      var outer = element.parentElement ? element.parentElement.closest("[data-list]") : null;
      var list = element.hasAttribute("data-list") && element !== root ? outer : element.closest("[data-list]");
      return !element.closest("template") && list === owner;
    });
  }

  // A CSS animation restarted without touching the class, so no layout is
  // forced: the first change adds the class, later ones play its animation again.
  function animateScore(element) {
    var animation = scoreAnimations.get(element);
    if (animation) {
      animation.currentTime = 0;
      animation.play();
    } else {
      element.classList.add("score-changed");
    }
  }

  document.addEventListener("animationstart", function (event) {
    var element = event.target;
    if (!element.classList || !element.classList.contains("score-changed")) return;
    element.getAnimations().forEach(function (animation) {
      if (animation.animationName === event.animationName) scoreAnimations.set(element, animation);
    });
  }, true);

  // The logo on screen stays until the new one is loaded and decoded: an
  // <img> given a new src would show nothing for a frame or two.
  function showLogo(binding, url) {
    var element = binding.element;
    if (!url) {
      element.hidden = true;
      element.removeAttribute("src");
      return;
    }
    var next = new Image();
    next.src = url;
    next.decode().then(function () {
      if (binding.value !== url) return;  // a newer logo was asked for meanwhile
      element.src = url;
      element.hidden = false;
    }, function () {
      // A logo that cannot be shown (a video, a broken file) leaves its place empty.
      if (binding.value === url) element.hidden = true;
    });
  }

  // How one bound element shows its value, each called only when the value changed.
  var render = {
    field: function (binding, value, animate) {
      binding.element.textContent = value === undefined || value === null ? "" : String(value);
      if (animate && /(^|\.)scores?(\.\d)?$/.test(binding.path)) animateScore(binding.element);
    },
    logo: function (binding, value) { showLogo(binding, value || ""); },
    countdown: function () {
      if (tickTimer !== null) clearTimeout(tickTimer);
      tickCountdowns();
    },
    show: function (binding, value) { binding.element.hidden = value; },
    placeholder: function (binding, value) { binding.element.classList.toggle("is-placeholder", value); },
    flag: function (binding, value) { binding.element.classList.toggle("is-" + binding.flag, value); },
    // A value shown as a class: side "blue" is is-side-blue; the last one goes.
    named: function (binding, value) {
      if (binding.shownClass) binding.element.classList.remove(binding.shownClass);
      binding.shownClass = typeof value === "string" && value ? binding.flag + value : "";
      if (binding.shownClass) binding.element.classList.add(binding.shownClass);
    }
  };

  var ENTRY_FLAGS = ["current", "finished", "taken", "next"];
  var ENTRY_NAMED = { side: "is-side-", action: "action-" };

  function valueFor(binding, data) {
    if (binding.kind === "show") return isEmpty(valueAt(data, binding.path));
    if (binding.kind === "placeholder" || binding.kind === "flag") {
      var owner = valueAt(data, binding.path);
      return Boolean(owner && owner[binding.flag]);
    }
    var value = valueAt(data, binding.path);
    return value === undefined || value === null ? null : value;
  }

  function update(binding, data) {
    if (binding.kind === "list") {
      updateList(binding, valueAt(data, binding.path));
      return;
    }
    var value = valueFor(binding, data);
    if (binding.known && binding.value === value) return;
    var animate = binding.known;
    binding.known = true;
    binding.value = value;
    render[binding.kind](binding, value, animate);
  }

  function binding(kind, element, path, flag) {
    return { kind: kind, element: element, path: path, flag: flag, known: false, value: undefined };
  }

  // The bindings of the elements of `root` (itself included), paths as written.
  function bindingsOf(root) {
    var found = [];
    scoped(root, "[data-show]").forEach(function (element) {
      found.push(binding("show", element, element.getAttribute("data-show")));
    });
    scoped(root, "[data-field]").forEach(function (element) {
      found.push(binding("field", element, element.getAttribute("data-field")));
    });
    scoped(root, "[data-logo]").forEach(function (element) {
      found.push(binding("logo", element, element.getAttribute("data-logo")));
    });
    scoped(root, "[data-countdown]").forEach(function (element) {
      var each = binding("countdown", element, element.getAttribute("data-countdown"));
      countdowns.push(each);
      found.push(each);
    });
    scoped(root, "[data-side]").forEach(function (element) {
      found.push(binding("placeholder", element, "scoreboard." + element.getAttribute("data-side"), "placeholder"));
    });
    scoped(root, "[data-team]").forEach(function (element) {
      found.push(binding("placeholder", element, "teams." + element.getAttribute("data-team"), "placeholder"));
    });
    scoped(root, "[data-list]").forEach(function (element) {
      var template = element.querySelector("template");
      if (!template) return;
      var list = binding("list", element, element.getAttribute("data-list"));
      list.template = template;
      list.entries = [];  // per entry: its root elements and their bindings
      found.push(list);
    });
    return found;
  }

  function updateList(list, entries) {
    entries = Array.isArray(entries) ? entries : [];
    while (list.entries.length > entries.length) {
      list.entries.pop().roots.forEach(function (root) { root.remove(); });
    }
    var added = document.createDocumentFragment();
    while (list.entries.length < entries.length) {
      var copy = list.template.content.cloneNode(true);
      var entry = { roots: Array.prototype.slice.call(copy.children), bindings: [] };
      entry.roots.forEach(function (root) {
        ENTRY_FLAGS.forEach(function (flag) { entry.bindings.push(binding("flag", root, "", flag)); });
        Object.keys(ENTRY_NAMED).forEach(function (key) {
          entry.bindings.push(binding("named", root, key, ENTRY_NAMED[key]));
        });
        entry.bindings = entry.bindings.concat(bindingsOf(root));
      });
      list.entries.push(entry);
      added.appendChild(copy);
    }
    entries.forEach(function (data, index) {
      list.entries[index].bindings.forEach(function (each) { update(each, data); });
    });
    if (added.childNodes.length) list.element.appendChild(added);
  }

  // Puts one part of the state on screen.
  function apply(part, value) {
    shown[part] = value;
    (bindings[part] || []).forEach(function (each) { update(each, shown); });
    var number = ++applied;
    // The frame that shows the change: its time, for whoever measures.
    requestAnimationFrame(function (frameTime) {
      window.zentrelOverlayPaint = { applied: number, at: performance.timeOrigin + frameTime };
    });
  }

  function start(state) {
    bindingsOf(document.body).forEach(function (each) {
      var part = each.path.split(".")[0];
      (bindings[part] = bindings[part] || []).push(each);
    });
    PARTS.forEach(function (part) { apply(part, state[part] === undefined ? null : state[part]); });
  }

  // A part too long for an event is read from the route the event names.
  function readPart(part, route) {
    fetch(route, { cache: "no-store" })
      .then(function (reply) { return reply.ok ? reply.json() : null; })
      .then(function (state) { if (state && typeof state === "object") apply(part, state[part]); })
      .catch(function () { /* the last state stays on air */ });
  }

  function take(part, event) {
    var value;
    try {
      value = JSON.parse(event.data);
    } catch (error) {
      return;  // keep what is on screen
    }
    if (value && value.too_large === true && typeof value.read === "string") {
      readPart(part, value.read);
      return;
    }
    apply(part, value);
  }

  function listen() {
    events = new EventSource(EVENTS_URL);
    // Only the parts this page shows are read at all.
    PARTS.forEach(function (part) {
      if (bindings[part]) events.addEventListener(part, function (event) { take(part, event); });
    });
    events.onerror = function () {
      // The browser reconnects by itself unless the stream was refused.
      if (events.readyState !== EventSource.CLOSED) return;
      events = null;
      setTimeout(listen, REOPEN_MS);
    };
  }

  // A logo that cannot be shown leaves its place empty.
  document.addEventListener("error", function (event) {
    if (event.target instanceof HTMLImageElement) event.target.hidden = true;
  }, true);
  var initial = document.getElementById("overlay-state");
  var state = {};
  try {
    state = (initial && JSON.parse(initial.textContent)) || {};
  } catch (error) {
    state = {};
  }
  start(state);
  listen();
})();
