// The module against the real Zentrel program, through a stand-in for
// Companion's host: commands, variables, feedbacks, a refused token and a
// Zentrel that stops and starts again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { createRequire } from "node:module";
import { join } from "node:path";
import { startZentrel, get } from "../../tests/browser/zentrel_program.mjs";
import { CompanionHost } from "./companion_host.mjs";
import { sourceModule } from "./module_entry.mjs";

const binary = process.env.ZENTREL_BINARY;

const FEEDBACKS = {
  win: { feedbackId: "command_allowed", options: { command: "win" } },
  undo: { feedbackId: "command_allowed", options: { command: "undo" } },
  bluePoint: { feedbackId: "match_point", options: { side: "blue" } },
  redPoint: { feedbackId: "match_point", options: { side: "red" } },
  lost: { feedbackId: "connection_lost", options: {} },
  firstTeam: { feedbackId: "side_colour", options: { side: "first" } },
};
const { BLUE, RED, WHITE } = createRequire(import.meta.url)("../src/feedbacks.js");

async function startModule(t, zentrel, secrets = {}, entry = sourceModule) {
  const host = new CompanionHost(entry.entry, entry.manifest);
  t.after(() => host.stop());
  await host.start();
  await host.init({ host: "127.0.0.1", port: zentrel.port }, secrets);
  await host.watchFeedbacks(FEEDBACKS);
  await host.until(() => host.status()?.status === "ok" && host.variables.up_next === "Charlie Foxes vs Delta Owls",
    "the live events");
  return host;
}

async function scores(zentrel) {
  return (await get(`${zentrel.url}/match/current`)).json().match.scores;
}

test("a press records one game and the buttons follow every change, wherever it was made", async (t) => {
  const zentrel = await startZentrel(binary);
  t.after(() => zentrel.dispose());
  const host = await startModule(t, zentrel);
  const shown = () => host.variables;
  assert.deepEqual(
    { ...shown(), connection: undefined },
    {
      blue_name: "Alpha Wolves", blue_tricode: "ALP", blue_score: 0,
      red_name: "Bravo Ravens", red_tricode: "BRV", red_score: 0,
      best_of: 3, match_state: "Not started", up_next: "Charlie Foxes vs Delta Owls",
      match_number: 1, match_count: 2, last_result: "", connection: undefined,
    });
  assert.equal(shown().connection, "Connected");
  await host.until(() => host.feedbackValues.lost === false, "the connection feedback");
  assert.deepEqual(host.feedbackValues, {
    win: true, undo: false, bluePoint: false, redPoint: false, lost: false, firstTeam: { bgcolor: BLUE, color: WHITE },
  });

  await host.press("win_blue");
  await host.until(() => shown().blue_score === 1, "the blue win");
  assert.deepEqual(await scores(zentrel), [1, 0]);
  assert.equal(shown().last_result, "Blue win: Done");
  assert.equal(shown().match_state, "In progress");
  await host.until(() => host.feedbackValues.undo === true && host.feedbackValues.bluePoint === true, "undo and match point");
  assert.equal(host.feedbackValues.redPoint, false);

  // Commands from elsewhere (the phone page, a script): the variables follow
  // each within 100 ms (the median of six, so one slow turn of a busy machine
  // does not decide it).
  const took = [];
  for (const [path, red] of [["/win/red", 1], ["/undo", 0], ["/win/red", 1], ["/undo", 0], ["/win/red", 1], ["/undo", 0]]) {
    const sent = performance.now();
    assert.equal((await get(`${zentrel.url}${path}`)).status, 200);
    await host.until(() => shown().red_score === red, `${path} to show`);
    took.push(performance.now() - sent);
  }
  took.sort((a, b) => a - b);
  t.diagnostic(`a change elsewhere to the variables: ${took.map((ms) => ms.toFixed(1)).join(", ")} ms`);
  assert.ok((took[2] + took[3]) / 2 < 100, `median ${took[3]} ms`);

  // The sides swap on the buttons too.
  await host.press("swap_sides");
  await host.until(() => shown().blue_name === "Bravo Ravens", "the swap");
  assert.deepEqual([shown().blue_score, shown().red_score, shown().red_tricode], [0, 1, "ALP"]);
  await host.until(() => host.feedbackValues.redPoint === true && host.feedbackValues.bluePoint === false, "match point after the swap");
  assert.deepEqual(host.feedbackValues.firstTeam, { bgcolor: RED, color: WHITE });

  // Play every match out: no match can be won any more.
  for (const side of ["win_red", "win_red", "win_blue", "win_blue"]) await host.press(side);
  await host.until(() => host.feedbackValues.win === false, "the win greyed out");
  assert.deepEqual(
    [shown().match_number, shown().match_state, shown().up_next],
    [2, "Finished", ""]);
  await host.press("win_blue");
  assert.equal(shown().last_result, "Blue win: Not allowed now");

  // Undo everything: nothing left to undo.
  for (let i = 0; i < 5; ++i) await host.press("undo");
  await host.until(() => host.feedbackValues.undo === false && host.feedbackValues.win === true, "nothing to undo");
  assert.deepEqual(await scores(zentrel), [0, 0]);

  await host.press("refresh_labels");
  assert.equal(shown().last_result, "Rewrite the stream labels: Done");
});

test("a refused token shows why on the connection; the token made in Zentrel is taken", async (t) => {
  const token = "companion-test-token-0123456789abcdef";
  const devices = {
    devices: [{
      id: "d-deck", name: "Stream Deck", kind: "token", paired_at: "2026-12-31T10:00:00.000Z", last_used: null,
      token_sha256: createHash("sha256").update(token).digest("hex"),
    }],
  };
  const zentrel = await startZentrel(binary, {
    files: {
      "config.cfg": (folder) => JSON.stringify({
        openfile: join(folder, "default-tournament.json"), web_command_access: "paired", web_command_loopback: false,
      }),
      "devices.json": () => JSON.stringify(devices),
    },
  });
  t.after(() => zentrel.dispose());
  const host = await startModule(t, zentrel, { token: "not-the-token" });

  await host.press("win_blue");
  await host.until(() => host.status().status === "authentication_failure", "the refused token");
  assert.match(host.status().message, /refused the token \(401\).*"New token…"/);
  assert.match(host.variables.last_result, /^Blue win: Zentrel refused the token \(401\)/);
  assert.deepEqual(await scores(zentrel), [0, 0]);

  await host.call("updateConfigAndLabel", { label: "zentrel", config: { host: "127.0.0.1", port: zentrel.port }, secrets: { token } });
  await host.until(() => host.status().status === "ok" && host.variables.up_next === "Charlie Foxes vs Delta Owls",
    "the new config");
  await host.press("win_blue");
  assert.equal(host.variables.last_result, "Blue win: Done");
  assert.equal(host.status().status, "ok");
  assert.deepEqual(await scores(zentrel), [1, 0]);
});

test("when Zentrel stops the module says why, and once it is back the buttons recover by themselves", async (t) => {
  const zentrel = await startZentrel(binary);
  t.after(() => zentrel.dispose());
  const host = await startModule(t, zentrel);
  await host.until(() => host.feedbackValues.lost === false && host.feedbackValues.win === true, "the feedbacks");

  await zentrel.stop();
  await host.until(() => host.status().status === "connection_failure", "the lost connection");
  assert.match(host.status().message, /Zentrel ended the live events: it is closing or was restarted\.|Connection refused/);
  await host.until(() => host.feedbackValues.lost === true && host.feedbackValues.win === false, "the feedbacks of a lost connection");
  await host.until(() => /^Down: Connection refused at 127\.0\.0\.1:\d+/.test(host.variables.connection), "the refused reconnection");

  await zentrel.restart();
  await host.until(() => host.status().status === "ok", "the reconnection", 20000);
  await host.until(() => host.feedbackValues.lost === false && host.feedbackValues.win === true, "the feedbacks back");
  assert.equal(host.variables.connection, "Connected");
  assert.equal(host.variables.blue_name, "Alpha Wolves");
});
