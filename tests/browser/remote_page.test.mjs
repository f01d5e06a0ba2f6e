// The remote page of a running zentrel in Debian's chromium, at phone size.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { get, launchChromium, startZentrel } from "./zentrel_program.mjs";
import { becomes } from "./page_checks.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const PHONE = { width: 390, height: 844 };

let program;
let browser;
let page;
const policyViolations = [];

// Waits until the element's text is exactly `text`.
function textBecomes(selector, text, timeout = 5000) {
  return becomes(page, selector, text, timeout);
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
  browser = await launchChromium(chromium);
  const context = await browser.newContext({ viewport: PHONE, deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  page = await context.newPage();
  page.on("console", (message) => {
    if (message.text().includes("Content Security Policy")) policyViolations.push(message.text());
  });
  await page.goto(program.url + "/");
  await textBecomes("#connection-text", "Live");
});

after(async () => {
  await browser?.close();
  await program?.dispose();
});

// The score as a tool without a browser reads it.
async function scores() {
  const reply = await get(program.url + "/match/current");
  assert.equal(reply.status, 200);
  return reply.json().match.scores;
}

// Matches a request for `path` whatever its query (commands carry "?id=");
// unroute() wants the same matcher back.
function onPath(path) {
  return (url) => url.pathname === path;
}

// A second web server on another port of this machine, serving `html` at "/".
async function serveElsewhere(html) {
  const server = createServer((request, response) => {
    response.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    response.end(html);
  });
  await new Promise((listening) => server.listen(0, "127.0.0.1", listening));
  return { port: server.address().port, close: () => new Promise((closed) => server.close(closed)) };
}

test("the page says where it is connected and runs under its own policy", async () => {
  await textBecomes("#server-address", new URL(program.url).host);
  assert.deepEqual(policyViolations, []);
});

test("the page shows the match in play", async () => {
  await textBecomes("#blue-tricode", "ALP");
  await textBecomes("#red-tricode", "BRV");
  await textBecomes("#blue-score", "0");
  await textBecomes("#red-score", "0");
  await textBecomes("#match-info", "Best of 3 · Not started");
  await textBecomes("#swap-state", "Sides: normal");
});

test("a change made elsewhere reaches the page as a live event, without a poll", async () => {
  await textBecomes("#connection-text", "Live");  // the event stream is open
  const reads = [];
  const onRequest = (request) => {
    if (new URL(request.url()).pathname === "/match/current") reads.push(request.url());
  };
  page.on("request", onRequest);
  try {
    const before = await scores();
    // A tool that is not this page records the game.
    assert.equal((await get(program.url + "/win/blue")).status, 200);
    await textBecomes("#blue-score", String(before[0] + 1));
    assert.equal((await get(program.url + "/undo")).status, 200);
    await textBecomes("#blue-score", String(before[0]));
    assert.deepEqual(reads, [], "the page read the match instead of following the events");
  } finally {
    page.off("request", onRequest);
  }
});

test("without the event stream the page polls and says so", async () => {
  const context = await browser.newContext({ viewport: PHONE, isMobile: true });
  const polling = await context.newPage();
  await polling.route("**/events", (route) => route.abort());
  try {
    await polling.goto(program.url + "/");
    await polling.waitForFunction(
      () => document.querySelector("#connection-text")?.textContent === "Live (polling every second)");
    const before = await scores();
    assert.equal((await get(program.url + "/win/blue")).status, 200);
    await polling.waitForFunction(
      (wanted) => document.querySelector("#blue-score")?.textContent === wanted, String(before[0] + 1));
    assert.equal((await get(program.url + "/undo")).status, 200);
  } finally {
    await context.close();
  }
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

test("a command whose reply is lost is sent again with its id and recorded once", async () => {
  const before = await scores();
  const sent = [];
  const win = onPath("/win/blue");
  await page.route(win, async (route) => {
    sent.push(new URL(route.request().url()));
    if (sent.length === 1) {
      await route.fetch();  // Zentrel records the game; its reply never reaches the page
      await route.abort("connectionreset");
    } else {
      await route.continue();
    }
  });
  try {
    await page.waitForSelector("#btn-blue-win:not([disabled])");
    await page.click("#btn-blue-win");
    await textContains("#feedback", "Game recorded for blue.");
  } finally {
    await page.unroute(win);
  }
  assert.equal(sent.length, 2, "sent once more after the network error");
  const id = sent[0].searchParams.get("id");
  assert.match(id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(sent[1].searchParams.get("id"), id);
  assert.deepEqual(await scores(), [before[0] + 1, before[1]], "one game, not two");
  assert.equal((await get(program.url + "/undo")).status, 200);
  await textBecomes("#blue-score", String(before[0]));
});

test("every command carries an id of its own", async () => {
  const ids = [];
  const watch = (request) => {
    const url = new URL(request.url());
    if (url.pathname === "/stream/refresh") ids.push(url.searchParams.get("id"));
  };
  page.on("request", watch);
  try {
    for (let i = 0; i < 2; ++i) {
      await page.waitForSelector("#btn-refresh:not([disabled])");
      await page.click("#btn-refresh");
      await textContains("#feedback", "Stream labels are being rewritten.");
    }
    await page.waitForFunction(() => !document.querySelector("#btn-refresh").disabled);
  } finally {
    page.off("request", watch);
  }
  assert.equal(ids.length, 2);
  assert.notEqual(ids[0], ids[1]);
});

test("at phone size the win buttons share the width equally and stay on screen", async () => {
  await page.waitForSelector("#btn-blue-win:not([disabled])");
  // A team name far longer than its button, and the pairing form open: neither may move the buttons.
  await page.evaluate(() => {
    document.querySelector("#blue-who").textContent = "The Extraordinarily Long-Named Esports Collective";
    document.querySelector("#pair-form").classList.remove("hidden");
  });
  const blue = await page.locator("#btn-blue-win").boundingBox();
  const red = await page.locator("#btn-red-win").boundingBox();
  assert.ok(Math.abs(blue.width - red.width) < 1, `blue ${blue.width} px, red ${red.width} px`);
  for (const [name, box] of [["blue", blue], ["red", red]]) {
    assert.ok(box.y >= 0 && box.y + box.height <= PHONE.height, `${name} win at ${box.y}..${box.y + box.height}`);
    assert.ok(box.x >= 0 && box.x + box.width <= PHONE.width, `${name} win at x ${box.x}..${box.x + box.width}`);
  }
  await page.evaluate(() => document.querySelector("#pair-form").classList.add("hidden"));
});

test("the page has an icon, served like the other static files", async () => {
  const href = await page.getAttribute('link[rel="icon"]', "href");
  for (const path of [href, "/favicon.ico"]) {
    const reply = await get(program.url + path);
    assert.equal(reply.status, 200, path);
    assert.equal(reply.headers["content-type"], "image/x-icon", path);
    assert.equal(reply.headers["cache-control"], undefined, path);
  }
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

test("a page from another origin cannot record a game", async () => {
  const before = await scores();
  const target = program.url;
  // What a hostile page can do without any login: a hidden image, a fetch, a navigation in a frame.
  const elsewhere = await serveElsewhere(`<!DOCTYPE html><title>elsewhere</title><body><script>
    window.attempts = Promise.all([
      new Promise((done) => { const image = new Image(); image.onload = image.onerror = done; image.src = "${target}/win/blue"; }),
      fetch("${target}/win/red", { mode: "no-cors" }).catch(() => null),
      new Promise((done) => { const frame = document.createElement("iframe"); frame.onload = done; frame.src = "${target}/win/team1"; document.body.appendChild(frame); }),
    ]);
  </script></body>`);
  const context = await browser.newContext();
  const hostile = await context.newPage();
  const outcome = {};  // path: the status, or why the browser dropped the reply
  hostile.on("response", (response) => {
    if (response.url().startsWith(target + "/win/")) outcome[new URL(response.url()).pathname] = response.status();
  });
  hostile.on("requestfailed", (request) => {
    const path = new URL(request.url()).pathname;
    if (request.url().startsWith(target + "/win/") && !(path in outcome)) outcome[path] = request.failure()?.errorText;
  });
  try {
    for (const host of ["127.0.0.1", "localhost"]) {  // another port (same-site), another host (cross-site)
      for (const path of Object.keys(outcome)) delete outcome[path];
      await hostile.goto(`http://${host}:${elsewhere.port}/`);
      await hostile.evaluate(() => window.attempts);
      // The image's reply is JSON, which the browser does not hand to an <img> (ORB).
      assert.deepEqual(outcome, { "/win/blue": "net::ERR_BLOCKED_BY_ORB", "/win/red": 403, "/win/team1": 403 },
        `from ${host}`);
    }
  } finally {
    await context.close();
    await elsewhere.close();
  }
  assert.deepEqual(await scores(), before);
});

test("a command the server refuses as foreign says so on the page", async () => {
  const message = "Refused: this command came from another web site.";
  const win = onPath("/win/blue");
  await page.route(win, (route) =>
    route.fulfill({ status: 403, contentType: "application/json", body: JSON.stringify({ message }) }));
  try {
    await page.waitForSelector("#btn-blue-win:not([disabled])");
    await page.click("#btn-blue-win");
    await textContains("#feedback", "Blocked by Zentrel's security check: " + message);
    assert.match(await page.getAttribute("#feedback", "class"), /blocked/);
  } finally {
    await page.unroute(win);
  }
});

test("a command the window has not applied is reported as busy", async () => {
  const before = await scores();
  // Accepted, but never applied: what a window stuck in an import looks like.
  const win = onPath("/win/red");
  await page.route(win, (route) => route.fulfill({ status: 200, contentType: "application/json", body: "{}" }));
  try {
    await page.waitForSelector("#btn-red-win:not([disabled])");
    await page.click("#btn-red-win");
    await textContains("#feedback", "the Zentrel window is busy", 10000);
    assert.match(await page.getAttribute("#feedback", "class"), /busy/);
  } finally {
    await page.unroute(win);
  }
  assert.deepEqual(await scores(), before);
});

test("an unreachable server is reported on the page", async () => {
  await program.stop();
  await page.waitForSelector("#offline-banner.shown", { timeout: 6000 });
  await textBecomes("#connection-text", "Offline");
  await textContains("#offline-banner", "Cannot reach Zentrel at " + new URL(program.url).host);
  await page.click("#btn-blue-win");
  await textContains("#feedback", "Not sent: cannot reach Zentrel.");
});
