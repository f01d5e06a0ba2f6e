// The remote page of a running zentrel in Debian's chromium, at phone size.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { startZentrel } from "./zentrel_program.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const PHONE = { width: 390, height: 844 };

let program;
let browser;
let page;

// Waits until the element's text is exactly `text`.
async function textBecomes(selector, text, timeout = 5000) {
  try {
    await page.waitForFunction(
      ([target, wanted]) => document.querySelector(target)?.textContent === wanted,
      [selector, text],
      { timeout },
    );
  } catch (error) {
    const actual = await page.textContent(selector);
    assert.fail(`${selector} shows "${actual}", expected "${text}" (${error.message.split("\n")[0]})`);
  }
}

async function textContains(selector, part, timeout = 5000) {
  await page.waitForFunction(
    ([target, wanted]) => (document.querySelector(target)?.textContent ?? "").includes(wanted),
    [selector, part],
    { timeout },
  );
}

before(async () => {
  program = await startZentrel(process.env.ZENTREL_BINARY);
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
  const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  page = await context.newPage();
  await page.goto(program.url + "/");
  await textBecomes("#connection-text", "Live");
});

after(async () => {
  await browser?.close();
  await program?.dispose();
});

test("the page shows the match in play", async () => {
  await textBecomes("#blue-tricode", "ALP");
  await textBecomes("#red-tricode", "BRV");
  await textBecomes("#blue-score", "0");
  await textBecomes("#red-score", "0");
  await textBecomes("#match-info", "Best of 3 · Not started");
  await textBecomes("#swap-state", "Sides: normal");
});

test("blue win raises blue's score and undo takes it back", async () => {
  await page.click("#btn-blue-win");
  await textBecomes("#blue-score", "1");
  await textBecomes("#red-score", "0");
  await textContains("#feedback", "Game recorded for blue.");

  await page.click("#btn-undo");
  await textBecomes("#blue-score", "0");
  await textContains("#feedback", "Last game undone.");
});

test("a refused command says why", async () => {
  await page.click("#btn-undo");  // nothing left to undo
  await textContains("#feedback", "Refused: there is no game to undo.");
  assert.match(await page.getAttribute("#feedback", "class"), /refused/);
});

test("a swap exchanges the sides on the page", async () => {
  await page.click("#btn-swap");
  await textBecomes("#swap-state", "Sides: swapped");
  await textBecomes("#blue-tricode", "BRV");
  await textBecomes("#red-tricode", "ALP");
  await page.click("#btn-red-win");  // red is Alpha now
  await textBecomes("#red-score", "1");
  await page.click("#btn-swap");
  await textBecomes("#blue-tricode", "ALP");
  await textBecomes("#blue-score", "1");
});

test("a phone-size screenshot of the page", async () => {
  await page.click("#btn-red-win");
  await textBecomes("#red-score", "1");
  await textContains("#feedback", "Game recorded for red.");
  await page.waitForSelector("#btn-blue-win:not([disabled])");
  await page.waitForFunction(() => [...document.images].every((image) => image.complete));
  const results = join(here, "test-results");
  mkdirSync(results, { recursive: true });
  const shot = join(results, "remote.png");
  await page.screenshot({ path: shot });
  // The README's picture is refreshed only on request, so a test run leaves the tree clean.
  if (process.env.ZENTREL_UPDATE_SCREENSHOT) copyFileSync(shot, resolve(here, "../../docs/remote.png"));
});

test("an unreachable server is reported on the page", async () => {
  await program.stop();
  await page.waitForSelector("#offline-banner.shown", { timeout: 6000 });
  await textBecomes("#connection-text", "Offline");
  await page.click("#btn-blue-win");
  await textContains("#feedback", "Not sent: cannot reach Zentrel.");
});
