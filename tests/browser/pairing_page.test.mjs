// The remote page's pairing flow in Debian's chromium, against the web
// controller with "Paired devices only" (tests/browser/pairing_page_server.cpp).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, test } from "node:test";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { launchChromium } from "./zentrel_program.mjs";

const repository = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const serverBinary = process.env.ZENTREL_PAIRING_SERVER;
const ANDROID_CHROME = "Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) "
  + "Chrome/126.0 Mobile Safari/537.36";
const skip = serverBinary ? false : "ZENTREL_PAIRING_SERVER is not set (run.sh's second argument)";

let server;
let lines;
let folder;
let url;
let browser;
const policyViolations = [];

// The next line of the server's output that starts with `word`; the access
// log's lines share the output and are passed over.
async function lineStartingWith(word) {
  for (;;) {
    const { value, done } = await lines.next();
    assert.ok(!done, "the pairing server ended");
    if (value.startsWith(word + " ")) return value;
  }
}

// One line to the server, its answer back.
async function ask(command, answerWord = command) {
  server.stdin.write(command + "\n");
  return lineStartingWith(answerWord);
}

async function newCode() {
  const answer = await ask("code");
  assert.match(answer, /^code [A-Z0-9]{4}-[A-Z0-9]{4}$/);
  return answer.slice(5);
}

async function scores() {
  return (await ask("scores")).slice(7);
}

async function newPhone() {
  const context = await browser.newContext({
    viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, userAgent: ANDROID_CHROME,
  });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.text().includes("Content Security Policy")) policyViolations.push(message.text());
  });
  return { context, page };
}

async function textContains(page, selector, part, timeout = 5000) {
  try {
    await page.waitForFunction(
      ([target, wanted]) => (document.querySelector(target)?.textContent ?? "").includes(wanted),
      [selector, part],
      { timeout },
    );
  } catch (error) {
    assert.fail(`${selector} shows "${await page.textContent(selector)}", expected it to contain "${part}"`);
  }
}

// The reason a press was refused is on the page once, and it pushes neither win button off the screen.
async function explainedOnceWithTheButtonsInView(page) {
  const text = await page.evaluate(() => document.body.innerText);
  assert.equal(text.split("only paired devices may press the buttons").length - 1, 1, text);
  for (const button of ["#btn-blue-win", "#btn-red-win"]) {
    const box = await page.locator(button).boundingBox();
    assert.ok(box.y >= 0 && box.y + box.height <= 844, `${button} at ${box.y}..${box.y + box.height}`);
  }
}

before(async () => {
  if (skip) return;
  folder = mkdtempSync(join(tmpdir(), "zentrel-pairing-"));
  server = spawn(serverBinary, [repository, folder], { stdio: ["pipe", "pipe", "inherit"] });
  lines = createInterface({ input: server.stdout })[Symbol.asyncIterator]();
  const first = await lineStartingWith("port");
  assert.match(first, /^port \d+$/);
  url = `http://127.0.0.1:${first.slice(5)}`;
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  if (server) {
    server.stdin.end();
    await new Promise((done) => (server.exitCode !== null ? done() : server.once("exit", done)));
  }
  if (folder) rmSync(folder, { recursive: true, force: true });
});

test("an unpaired phone is told why its button did nothing, pairs with a typed code, then records", { skip }, async () => {
  const { context, page } = await newPhone();
  await page.goto(url + "/");
  await textContains(page, "#pair-status", "not paired, and only paired devices");
  assert.equal(await page.isVisible("#pair-code"), true);

  await page.click("#btn-blue-win");
  await textContains(page, "#feedback", "Not done: this device is not paired.");
  assert.equal(await scores(), "0 0");
  await explainedOnceWithTheButtonsInView(page);

  await page.fill("#pair-code", "WRNG-CODE");
  await page.click("#pair-button");
  await textContains(page, "#pair-status", "not right");

  const code = await newCode();
  assert.equal(await page.inputValue("#pair-name"), "Chrome on Android 14", "the browser's name is offered");
  await page.fill("#pair-code", code.toLowerCase().replace("-", " "));
  await page.click("#pair-button");
  await textContains(page, "#pair-status", "paired as \u201cChrome on Android 14\u201d");
  assert.equal(await page.isVisible("#pair-code"), false);
  const cookies = await context.cookies();
  const device = cookies.find((cookie) => cookie.name === "zentrel_device");
  assert.ok(device, "the token is kept in a cookie");
  assert.equal(device.httpOnly, true);
  assert.equal(device.sameSite, "Strict");
  assert.equal(await page.evaluate(() => document.cookie.includes("zentrel_device")), false);

  await page.click("#btn-blue-win");
  await textContains(page, "#feedback", "Game recorded for blue.");
  assert.equal(await scores(), "1 0");

  // A second phone cannot reuse the code.
  const other = await newPhone();
  await other.page.goto(url + "/");
  await other.page.fill("#pair-code", code);
  await other.page.click("#pair-button");
  await textContains(other.page, "#pair-status", "already used");
  await other.context.close();

  // Revoked in the window: the next press is refused and the page offers pairing again.
  assert.match(await ask("revoke", "revoked"), /^revoked [1-9]/);
  await page.click("#btn-red-win");
  await textContains(page, "#feedback", "Not done: this device is not paired.");
  await textContains(page, "#pair-status", "not paired");
  await explainedOnceWithTheButtonsInView(page);
  assert.equal(await scores(), "1 0");
  await context.close();
});

test("the address in the QR code fills the code in, asks for a name and leaves no code in the address bar", { skip }, async () => {
  const { context, page } = await newPhone();
  const code = await newCode();
  await page.goto(`${url}/#pair=${code}`);
  await textContains(page, "#pair-status", "Name this device");
  assert.equal(new URL(page.url()).hash, "");
  assert.equal(await page.inputValue("#pair-code"), code);
  assert.equal(await page.inputValue("#pair-name"), "Chrome on Android 14");
  await page.fill("#pair-name", "  Stage left\ttablet  ");
  await page.click("#pair-button");
  await textContains(page, "#pair-status", "paired as \u201cStage lefttablet\u201d");
  await page.click("#btn-red-win");
  await textContains(page, "#feedback", "Game recorded for red.");
  const registry = readFileSync(join(folder, "devices.json"), "utf8");
  const token = (await context.cookies()).find((cookie) => cookie.name === "zentrel_device").value;
  assert.equal(registry.includes(token), false, "the registry holds the token's hash only");
  assert.deepEqual(policyViolations, []);
  await context.close();
});
