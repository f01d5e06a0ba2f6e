// Picks and the veto in Debian's chromium: the phone page shows and sets the
// next game's pick and runs the veto; the scoreboard and the veto overlay follow.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";

import { chromium } from "playwright-core";

import { launchChromium, sampleTournament, startZentrel } from "./zentrel_program.mjs";
import { becomes, command } from "./page_checks.mjs";

const PHONE = { width: 390, height: 844 };
const SOURCE = { width: 1920, height: 1080 };

// The sample with a pool of four maps and a three-step default veto.
const withPicks = (folder) => ({
  ...sampleTournament(folder),
  pick_pool: { called: "Map", picks: [{ name: "Dust" }, { name: "Inferno" }, { name: "Mirage" }, { name: "Nuke" }] },
  default_veto: "ban, pick, decider",
});

let browser;
const problems = [];

async function openPage(url, viewport) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1 });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.text().includes("Content Security Policy")) problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(`script error: ${error.message}`));
  await page.goto(url);
  return page;
}

async function classesOf(page, selector) {
  return page.evaluate((target) => [...(document.querySelector(target)?.classList ?? [])].sort(), selector);
}

before(async () => {
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  assert.deepEqual(problems, []);
});

describe("the phone page", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, { tournament: withPicks });
  });
  after(async () => program?.dispose());

  test("shows and sets the next game's pick and runs the veto step by step", async () => {
    const page = await openPage(program.url + "/", PHONE);
    await becomes(page, "#connection-text", "Live");
    assert.equal(await page.isVisible("#picks"), true);
    await becomes(page, "#pick-called", "Map");
    await becomes(page, "#pick-current", "none set");

    await page.fill("#pick-name", "Dust");
    await page.click("#pick-button");
    await becomes(page, "#pick-current", "Dust");
    // The event may show the pick before the command's own reply is read.
    await page.waitForFunction(() => document.querySelector("#feedback")?.textContent.startsWith("Pick set: Dust."),
      null, { timeout: 5000 }).catch(() => {});
    assert.match(await page.textContent("#feedback"), /^Pick set: Dust\./);

    await becomes(page, "#veto-next", "next is a ban");
    await page.selectOption("#veto-choice", "Nuke");
    await page.click("#veto-blue");
    await becomes(page, "#veto-steps li:nth-child(1)", "1. ALP bans Nuke");
    await page.selectOption("#veto-choice", "Mirage");
    await page.click("#veto-red");
    await becomes(page, "#veto-steps li:nth-child(2)", "2. BRV picks Mirage");
    await becomes(page, "#veto-next", "next is a decider");
    assert.equal(await page.isDisabled("#veto-blue"), true);
    assert.deepEqual(await page.$$eval("#veto-choice option", (options) => options.map((o) => o.value)),
      ["Dust", "Inferno"]);
    await page.selectOption("#veto-choice", "Inferno");
    await page.click("#veto-decider");
    await becomes(page, "#veto-next", "complete");
    await page.click("#veto-undo");
    await becomes(page, "#veto-next", "next is a decider");

    // Game 1 was played on the hand-set pick; game 2 gets the veto's second pick.
    await command(program, "/win/red");
    await becomes(page, "#pick-games li:nth-child(1)", "Game 1: Dust, won by BRV");
    await becomes(page, "#pick-current", "none set");
    await page.selectOption("#veto-choice", "Inferno");
    await page.click("#veto-decider");
    await becomes(page, "#pick-current", "Inferno");
    await page.fill("#pick-name", "Nuke");
    await page.click("#pick-button");
    await becomes(page, "#pick-current", "Nuke");
    await page.click("#pick-clear");
    await becomes(page, "#pick-current", "Inferno");
    await page.context().close();
  });
});

describe("the overlays", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, { tournament: withPicks });
  });
  after(async () => program?.dispose());

  test("the veto overlay shows each step with its side as it is taken", async () => {
    const page = await openPage(program.url + "/overlay/veto", SOURCE);
    await becomes(page, ".veto h1", "ALP vs BRV");
    assert.equal(await page.$$eval(".veto-step", (steps) => steps.length), 3);
    assert.deepEqual(await classesOf(page, ".veto-step:nth-of-type(1)"), ["action-ban", "is-next", "veto-step"]);
    await command(program, "/veto/red?name=Nuke");
    await becomes(page, ".veto-step:nth-of-type(1) .choice", "Nuke");
    assert.equal(await page.textContent(".veto-step:nth-of-type(1) .team"), "BRV");
    assert.deepEqual(await classesOf(page, ".veto-step:nth-of-type(1)"),
      ["action-ban", "is-side-red", "is-taken", "veto-step"]);
    assert.deepEqual(await classesOf(page, ".veto-step:nth-of-type(2)"), ["action-pick", "is-next", "veto-step"]);
    await command(program, "/veto/undo");
    await becomes(page, ".veto-step:nth-of-type(1) .choice", "");
    assert.deepEqual(await classesOf(page, ".veto-step:nth-of-type(1)"), ["action-ban", "is-next", "veto-step"]);
    await page.context().close();
  });

  test("the scoreboard shows the next game's pick and the games played", async () => {
    const page = await openPage(program.url + "/overlay/scoreboard", SOURCE);
    await becomes(page, ".blue .name", "Alpha Wolves");
    assert.equal(await page.isVisible(".scoreboard .pick"), false);
    assert.equal(await page.$$eval(".games .game", (games) => games.length), 0);
    await command(program, "/pick?name=Inferno");
    await becomes(page, ".pick .pick-name", "Inferno");
    assert.equal(await page.isVisible(".scoreboard .pick"), true);
    assert.equal(await page.textContent(".pick .pick-called"), "Map");
    await command(program, "/win/blue");
    await becomes(page, ".games .game:nth-of-type(1) .game-pick", "Inferno");
    assert.equal(await page.textContent(".games .game:nth-of-type(1) .game-winner"), "ALP");
    await page.waitForFunction(() => document.querySelector(".scoreboard .pick").hidden);
    await page.context().close();
  });
});
