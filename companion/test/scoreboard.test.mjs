// The parts of the module that decide alone: match point by Zentrel's series
// rule, and reading the event stream as it arrives in pieces.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { winsWithNextGame } = require("../src/scoreboard.js");
const { EventStreamReader } = require("../src/zentrel_link.js");

test("match point: one more game ends the series with that side ahead", () => {
  const cases = [
    // best-of, scores, finished, [side 0 at match point, side 1]
    [3, [0, 0], false, [false, false]],
    [3, [1, 0], false, [true, false]],
    [3, [1, 1], false, [true, true]],
    [1, [0, 0], false, [true, true]],
    [5, [2, 1], false, [true, false]],
    // An even best-of is played out: at 1-1 of 4 nobody can win with one game.
    [4, [1, 1], false, [false, false]],
    [4, [2, 1], false, [true, false]],
    [2, [0, 0], false, [false, false]],
    [2, [1, 0], false, [true, false]],
    [3, [2, 0], true, [false, false]],
  ];
  for (const [best_of, scores, finished, expected] of cases) {
    const match = { best_of, scores, finished };
    assert.deepEqual([winsWithNextGame(match, 0), winsWithNextGame(match, 1)], expected, JSON.stringify(match));
  }
});

test("the event stream reader takes events split anywhere, CRLF lines and comments", () => {
  const text = ': keep-alive\r\n\r\nid: 1\r\nevent: match\r\ndata: {"a": 1}\r\n\r\nid: 2\nevent: schedule\ndata: [1,\ndata: 2]\n\n';
  for (const size of [1, 7, text.length]) {
    const events = [];
    const reader = new EventStreamReader((name, data) => events.push([name, data]));
    for (let at = 0; at < text.length; at += size) reader.push(text.slice(at, at + size));
    assert.deepEqual(events, [["match", '{"a": 1}'], ["schedule", "[1,\n2]"]], `pieces of ${size}`);
  }
});
