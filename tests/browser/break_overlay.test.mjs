// The break overlay and the countdown in Debian's chromium against a running
// zentrel: what the crew set shows, the countdown counts down by itself with no
// event per second, and a page that reconnects (Zentrel restarted) is right at once.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { get, launchChromium, sampleTournament, startZentrel } from "./zentrel_program.mjs";
import { command } from "./page_checks.mjs";

const SOURCE = { width: 1920, height: 1080 };
const docs = join(dirname(fileURLToPath(import.meta.url)), "../../docs");
let browser;

before(async () => {
  browser = await launchChromium(chromium);
});
after(async () => browser?.close());

// The sample's first match decided, so the next three to play start at the second.
function crewTournament(folder) {
  const tournament = sampleTournament(folder, [
    { id: "m-1", teams: ["t-alpha", "t-bravo"], best_of: 1, scores: [1, 0], finished: true, winner: 0 },
    { id: "m-2", teams: ["t-charlie", "t-delta"], best_of: 3 },
    { id: "m-3", teams: ["t-alpha", "t-charlie"], best_of: 5 },
    { id: "m-4", teams: ["t-bravo", "666"], best_of: 1 },
    { id: "m-5", teams: ["t-delta", "t-bravo"], best_of: 1 },
  ]);
  tournament.current_match = 1;
  tournament.casters = [{ name: "Ada Lane", handle: "@adalane", pronouns: "she/her" }, { name: "Bo Park" }];
  tournament.break_screen = { title: "Starting soon", message: "Back in 5" };
  return tournament;
}

// The text a countdown shows for `left` milliseconds, as the page and countdown.txt count.
function shown(left) {
  const seconds = Math.ceil(Math.max(0, left) / 1000);
  return `${String(Math.floor(seconds / 60)).padStart(2, "0")}:${String(seconds % 60).padStart(2, "0")}`;
}

// Checks the countdown the page shows against the time left that the server's
// start allows: it started between `sent` and `answered`, and the page may show
// its last tick a little late on a busy machine.
async function expectTimeLeft(page, total, sent, answered, message) {
  const [showing, at] = await page.evaluate(() => [document.querySelector(".countdown").textContent, Date.now()]);
  const allowed = new Set();
  for (let left = total - (at - sent) - 150; left <= total - (at - answered) + 400; left += 50) allowed.add(shown(left));
  assert.ok(allowed.has(showing), `${message}: shows ${showing}, allowed ${[...allowed].join(" ")}`);
}

// Opens the break page with every "crew" event it receives counted.
async function openBreak(program) {
  const context = await browser.newContext({ viewport: SOURCE });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  await page.addInitScript(() => {
    window.crewEvents = 0;
    const add = EventSource.prototype.addEventListener;
    EventSource.prototype.addEventListener = function (type, listener, options) {
      if (type === "crew") add.call(this, type, () => { window.crewEvents += 1; });
      return add.call(this, type, listener, options);
    };
  });
  assert.equal((await page.goto(program.url + "/overlay/break")).status(), 200);
  return { page, errors };
}

const text = (page, selector) => page.evaluate((target) => document.querySelector(target)?.textContent ?? null, selector);
const texts = (page, selector) =>
  page.evaluate((target) => Array.from(document.querySelectorAll(target), (element) => element.textContent), selector);

describe("the break screen", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, { tournament: crewTournament });
  });
  after(async () => program?.dispose());

  test("shows the title, the message, the next three matches and the casters", async () => {
    const { page, errors } = await openBreak(program);
    assert.equal(await text(page, ".break-title"), "Starting soon");
    assert.equal(await text(page, ".break-message"), "Back in 5");
    assert.deepEqual(await texts(page, ".up-next li .team.first .name"), ["Charlie Foxes", "Alpha Wolves", "Bravo Ravens"]);
    assert.deepEqual(await texts(page, ".up-next li .team.second .name"), ["Delta Owls", "Charlie Foxes", "TBD"]);
    assert.deepEqual(await texts(page, ".up-next li .best-of"), ["Best of 3", "Best of 5", "Best of 1"]);
    assert.deepEqual(await texts(page, ".casters .name"), ["Ada Lane", "Bo Park"]);
    assert.equal(await page.evaluate(() => document.querySelector(".countdown").hidden), true, "no countdown yet");
    // The logo shows once decoded.
    await page.waitForFunction(() => document.querySelector(".up-next li:nth-child(2) .team.first img")?.hidden === false);
    assert.deepEqual(errors, []);
    if (process.env.ZENTREL_UPDATE_SCREENSHOT === "1") {
      await command(program, "/countdown/set?seconds=300");
      await page.waitForFunction(() => document.querySelector(".countdown")?.textContent === "05:00");
      mkdirSync(docs, { recursive: true });
      await page.screenshot({ path: join(docs, "overlay-break.png"), omitBackground: true });
      await command(program, "/countdown/clear");
    }
    await page.context().close();
  });

  test("counts down by itself, with no event per second, and is right at once after a reconnect", async () => {
    const { page } = await openBreak(program);
    await page.waitForFunction(() => window.crewEvents >= 1);  // the present state
    await command(program, "/countdown/set?seconds=125");
    await page.waitForFunction(() => document.querySelector(".countdown")?.textContent === "02:05");
    const sent = Date.now();
    await command(program, "/countdown/start");
    const started = Date.now();
    await page.waitForFunction(() => document.querySelector(".countdown")?.textContent === "02:03", null, { timeout: 5000 });
    const eventsWhileRunning = await page.evaluate(() => window.crewEvents);
    await page.waitForTimeout(2200);
    assert.equal(await page.evaluate(() => window.crewEvents), eventsWhileRunning, "an event came while it ran");
    await expectTimeLeft(page, 125000, sent, started, "while it runs");

    // Zentrel ends and starts again: its kept copy holds the end time, and the
    // page, reconnecting by itself, shows the right time left with the first state.
    await program.restart();
    await page.waitForFunction((before) => window.crewEvents > before, eventsWhileRunning, { timeout: 10000 });
    await expectTimeLeft(page, 125000, sent, started, "after the restart");
    const leftNow = 125000 - (Date.now() - started);
    await command(program, "/countdown/nudge?minutes=1");
    await page.waitForFunction(
      (wanted) => wanted.includes(document.querySelector(".countdown")?.textContent),
      [shown(leftNow + 60000 - 1000), shown(leftNow + 60000 - 2000), shown(leftNow + 60000 - 3000)]);
    await command(program, "/countdown/clear");
    await page.waitForFunction(() => document.querySelector(".countdown")?.hidden === true);
    await page.context().close();
  });

  test("a countdown value that cannot be used is refused and changes nothing", async () => {
    for (const path of ["/countdown/set", "/countdown/set?seconds=-1", "/countdown/set?seconds=90000",
      "/countdown/set?until=soon", "/countdown/nudge?minutes=x"]) {
      const reply = await get(program.url + path);
      assert.equal(reply.status, 400, path);
      assert.equal(typeof reply.json().message, "string", path);
    }
    assert.equal((await get(program.url + "/overlay/state")).json().crew.countdown, null);
  });

  test("the scoreboard shows the casters strip only when asked", async () => {
    const context = await browser.newContext({ viewport: SOURCE });
    const page = await context.newPage();
    await page.goto(program.url + "/overlay/scoreboard?casters=1");
    await page.waitForFunction(() => document.querySelectorAll(".casters-strip .caster").length === 2);
    assert.equal(await text(page, ".casters-strip .caster .handle"), "@adalane");
    await page.goto(program.url + "/overlay/scoreboard");
    assert.equal(await page.evaluate(() => document.querySelector(".casters-strip")), null);
    await context.close();
  });
});

describe("the phone page's countdown", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, { tournament: crewTournament });
  });
  after(async () => program?.dispose());

  test("sets, starts, nudges, pauses and clears it, and shows it counting", async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, isMobile: true });
    const page = await context.newPage();
    await page.goto(program.url + "/");
    const countdown = () => page.evaluate(() => document.querySelector("#countdown-text").textContent);
    const becomes = (wanted) => page.waitForFunction(
      (value) => document.querySelector("#countdown-text")?.textContent === value, wanted);
    await becomes("off");
    await page.click(".countdown-box summary");  // folded until asked for
    await page.fill("#countdown-minutes", "3");
    await page.click("#btn-countdown-set");
    await becomes("03:00 (paused)");
    await page.click("#btn-countdown-plus");
    await becomes("04:00 (paused)");
    await page.waitForFunction(() => !document.querySelector("#btn-countdown-start").disabled);
    await page.click("#btn-countdown-start");
    await becomes("03:59");
    await page.waitForFunction(() => !document.querySelector("#btn-countdown-pause").disabled);
    await page.click("#btn-countdown-pause");
    await page.waitForFunction(() => / \(paused\)$/.test(document.querySelector("#countdown-text").textContent));
    const paused = await countdown();
    await page.waitForTimeout(1200);
    assert.equal(await countdown(), paused, "a paused countdown stands still");
    assert.equal((await get(program.url + "/overlay/state")).json().crew.countdown.running, false);
    await page.waitForFunction(() => !document.querySelector("#btn-countdown-clear").disabled);
    await page.click("#btn-countdown-clear");
    await becomes("off");
    await context.close();
  });
});
