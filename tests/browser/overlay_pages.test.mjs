// The overlay pages of a running zentrel in Debian's chromium, at the size of
// OBS's browser source.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import { launchChromium, sampleTournament, startZentrel } from "./zentrel_program.mjs";
import { becomes, command, textOf } from "./page_checks.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const SOURCE = { width: 1920, height: 1080 };

let browser;
const policyViolations = [];

async function openPage(url, options = {}) {
  const context = await browser.newContext({ viewport: SOURCE, deviceScaleFactor: 1, ...options });
  const page = await context.newPage();
  page.on("console", (message) => {
    if (message.text().includes("Content Security Policy")) policyViolations.push(message.text());
  });
  page.on("pageerror", (error) => policyViolations.push(`script error: ${error.message}`));
  const reply = await page.goto(url);
  return { page, reply };
}

// The animation style of a score element after a change.
async function scoreAnimation(page, selector) {
  return page.evaluate((target) => {
    const element = document.querySelector(target);
    const style = getComputedStyle(element);
    return {
      changed: element.classList.contains("score-changed"),
      name: style.animationName,
      seconds: parseFloat(style.animationDuration),
    };
  }, selector);
}

// The alpha channel (0-1) of one pixel of a PNG, read by ImageMagick.
function alphaAt(png, x, y) {
  const read = spawnSync("convert", ["png:-", "-format", `%[fx:p{${x},${y}}.a]`, "info:"], { input: png });
  assert.equal(read.status, 0, String(read.stderr));
  return Number(String(read.stdout).trim());
}

async function saveScreenshot(page, name) {
  if (process.env.ZENTREL_UPDATE_SCREENSHOT !== "1") return;
  mkdirSync(join(here, "../../docs"), { recursive: true });
  await page.screenshot({ path: join(here, "../../docs", name), omitBackground: true });
}

before(async () => {
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  assert.deepEqual(policyViolations, []);
});

describe("a tournament in play", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, {
      tournament: (folder) => sampleTournament(folder, [
        { id: "m-1", teams: ["t-alpha", "t-bravo"], best_of: 3 },
        { id: "m-2", teams: ["t-charlie", "666"], best_of: 1 },
      ]),
    });
  });
  after(async () => program?.dispose());

  test("the scoreboard shows the match on air, follows a web win without a reload, and the swap", async () => {
    const { page } = await openPage(program.url + "/overlay/scoreboard");
    await becomes(page, ".blue .name", "Alpha Wolves");
    assert.equal(await textOf(page, ".blue .tricode"), "ALP");
    assert.equal(await textOf(page, ".red .name"), "Bravo Ravens");
    assert.equal(await textOf(page, ".red .tricode"), "BRV");
    assert.equal(await textOf(page, ".blue .score"), "0");
    assert.equal(await textOf(page, ".best-of"), "Best of 3");
    await page.waitForFunction(() => [...document.querySelectorAll(".side .logo")]
      .every((logo) => !logo.hidden && logo.complete && logo.naturalWidth === 128));
    await saveScreenshot(page, "overlay-scoreboard.png");

    await page.evaluate(() => { window.sameDocument = true; });
    await command(program, "/win/blue");
    await becomes(page, ".blue .score", "1");
    assert.equal(await page.evaluate(() => window.sameDocument), true, "the page was reloaded");
    // The change is animated briefly (read from the style, not by catching the animation in flight).
    const animation = await scoreAnimation(page, ".blue .score");
    assert.equal(animation.changed, true);
    assert.notEqual(animation.name, "none");
    assert.ok(animation.seconds > 0 && animation.seconds <= 0.3, `animation of ${animation.seconds} s`);

    await command(program, "/sideswap");
    await becomes(page, ".blue .name", "Bravo Ravens");
    assert.equal(await textOf(page, ".red .name"), "Alpha Wolves");
    assert.equal(await textOf(page, ".red .score"), "1");
    assert.equal(await textOf(page, ".blue .score"), "0");
    await command(program, "/sideswap");
    await becomes(page, ".blue .name", "Alpha Wolves");
    await page.context().close();
  });

  test("no animation under prefers-reduced-motion", async () => {
    const { page } = await openPage(program.url + "/overlay/scoreboard", { reducedMotion: "reduce" });
    const before = await textOf(page, ".red .score");
    await command(program, "/win/red");
    await becomes(page, ".red .score", String(Number(before) + 1));
    const animation = await scoreAnimation(page, ".red .score");
    assert.equal(animation.changed, true);
    assert.equal(animation.name, "none");
    await page.context().close();
  });

  test("the background is transparent", async () => {
    const { page } = await openPage(program.url + "/overlay/scoreboard");
    await becomes(page, ".blue .name", "Alpha Wolves");
    const png = await page.screenshot({ omitBackground: true });
    assert.equal(alphaAt(png, 10, 10), 0);
    assert.equal(alphaAt(png, 960, 400), 0);
    assert.ok(alphaAt(png, 960, 1000) > 0.5, "the scoreboard itself is drawn");
    await page.context().close();
  });

  test("the schedule marks the current and finished matches; a placeholder side shows TBD", async () => {
    const { page } = await openPage(program.url + "/overlay/schedule");
    await page.waitForFunction(() => document.querySelectorAll("li.match").length === 2);
    const rows = () => page.evaluate(() => [...document.querySelectorAll("li.match")].map((row) => ({
      text: row.textContent.replace(/\s+/g, " ").trim(),
      current: row.classList.contains("is-current"),
      finished: row.classList.contains("is-finished"),
    })));
    let shown = await rows();
    assert.match(shown[0].text, /^1 Alpha Wolves 1 - 1 Bravo Ravens/);
    assert.deepEqual([shown[0].current, shown[0].finished], [true, false]);
    assert.match(shown[1].text, /^2 Charlie Foxes 0 - 0 TBD/);
    assert.equal(await page.evaluate(() => document.querySelector("li.match:nth-of-type(2) .team.second")
      .classList.contains("is-placeholder")), true);

    await command(program, "/win/blue");
    await page.waitForFunction(() => document.querySelector("li.match")?.classList.contains("is-finished"));
    shown = await rows();
    assert.match(shown[0].text, /^1 Alpha Wolves 2 - 1 Bravo Ravens/);
    assert.deepEqual([shown[1].current, shown[1].finished], [true, false]);
    await saveScreenshot(page, "overlay-schedule.png");
    await page.context().close();

    // The match on air now waits for a team: its red side shows the placeholder as the labels do.
    const { page: board } = await openPage(program.url + "/overlay/scoreboard");
    await becomes(board, ".blue .name", "Charlie Foxes");
    assert.equal(await textOf(board, ".red .name"), "TBD");
    assert.equal(await textOf(board, ".red .tricode"), "TBD");
    assert.equal(await board.evaluate(() => document.querySelector(".side.red").classList.contains("is-placeholder")), true);
    await board.context().close();
  });

  test("the standings list every team but the placeholder, most points first", async () => {
    const { page } = await openPage(program.url + "/overlay/standings");
    await page.waitForFunction(() => document.querySelectorAll("li.standing").length === 4);
    const rows = await page.evaluate(() => [...document.querySelectorAll("li.standing")]
      .map((row) => row.textContent.replace(/\s+/g, " ").trim()));
    assert.deepEqual(rows, ["1 Alpha Wolves ALP 3", "2 Bravo Ravens BRV 0", "3 Charlie Foxes CHA 0", "4 Delta Owls DEL 0"]);
    await saveScreenshot(page, "overlay-standings.png");
    await page.context().close();
  });

  test("a theme edit shows at the next load, and a bad theme name is refused", async () => {
    const theme = join(program.folder, "overlays", "crew");
    mkdirSync(theme, { recursive: true });
    writeFileSync(join(theme, "overlay.css"), ".side.blue { background: rgb(1, 2, 3); }");
    const { page } = await openPage(program.url + "/overlay/scoreboard?theme=crew");
    const blueBackground = () => page.evaluate(() => getComputedStyle(document.querySelector(".side.blue")).backgroundColor);
    assert.equal(await blueBackground(), "rgb(1, 2, 3)");
    writeFileSync(join(theme, "overlay.css"), ".side.blue { background: rgb(4, 5, 6); }");
    await page.reload();
    assert.equal(await blueBackground(), "rgb(4, 5, 6)");

    for (const name of ["..", "%2e%2e", "..%2Fstatic", ".hidden", "", "a%5Cb"]) {
      const reply = await page.goto(program.url + "/overlay/scoreboard?theme=" + name);
      assert.equal(reply.status(), 400, `theme "${name}"`);
      assert.ok((await reply.json()).message, `theme "${name}" has a message`);
    }
    const missing = await page.goto(program.url + "/overlay/scoreboard?theme=missing");
    assert.equal(missing.status(), 404);
    await page.context().close();
  });
});

// Logos large enough that loading and decoding one takes a frame or more.
function drawLargeLogo(path, colours) {
  const made = spawnSync("convert", ["-size", "1024x1024", `plasma:${colours}`, path]);
  assert.equal(made.status, 0, String(made.stderr));
}

describe("a deciding win", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, {
      tournament: (folder) => {
        drawLargeLogo(join(folder, "static", "charlie-logo.png"), "green-yellow");
        drawLargeLogo(join(folder, "static", "delta-logo.png"), "orange-purple");
        const tournament = sampleTournament(folder, [
          { id: "m-1", teams: ["t-alpha", "t-bravo"], best_of: 1 },
          { id: "m-2", teams: ["t-charlie", "t-delta"], best_of: 5 },
        ]);
        tournament.teams[2].logo_small = join(folder, "static", "charlie-logo.png");
        tournament.teams[3].logo_small = join(folder, "static", "delta-logo.png");
        return tournament;
      },
    });
  });
  after(async () => program?.dispose());

  // requestAnimationFrame runs once for every frame the page renders, right
  // before it is drawn: its samples see the markup of each painted frame (a
  // logo hidden, without a picture, or not loaded yet). Chromium's screencast
  // and its tracing screenshots were tried and hand over only 2 to 4 of the
  // 20-odd frames of a deciding win (they skip frames while one is being
  // captured), so they missed the very frames a blink is made of.
  test("never shows a side without its logo, in any painted frame", async () => {
    const { page } = await openPage(program.url + "/overlay/scoreboard");
    await becomes(page, ".blue .name", "Alpha Wolves");
    await page.waitForFunction(() => [...document.querySelectorAll(".side .logo")]
      .every((logo) => !logo.hidden && logo.complete && logo.naturalWidth === 128));
    await page.evaluate(() => {
      window.framesSeen = [];
      const sample = () => {
        window.framesSeen.push({
          name: document.querySelector(".blue .name").textContent,
          logos: [...document.querySelectorAll(".side .logo")].map((logo) => ({
            hidden: logo.hidden, src: logo.getAttribute("src") || "", loaded: logo.complete && logo.naturalWidth > 0,
          })),
        });
        requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
    });

    await command(program, "/win/blue");
    await becomes(page, ".blue .name", "Charlie Foxes");
    await page.waitForFunction(() => [...document.querySelectorAll(".side .logo")]
      .every((logo) => !logo.hidden && logo.complete && logo.naturalWidth === 1024));
    await page.waitForTimeout(300);  // and the frames after the new logos arrived
    const frames = await page.evaluate(() => window.framesSeen);

    assert.ok(frames.some((frame) => frame.name === "Charlie Foxes"));
    frames.forEach((frame, index) => frame.logos.forEach((logo, side) => {
      assert.ok(!logo.hidden && logo.src !== "" && logo.loaded,
        `frame ${index} of ${frames.length} (${frame.name}): side ${side} ${JSON.stringify(logo)}`);
    }));
    await page.context().close();
  });

  // Seen the moment the score changes (a mutation observer runs right after the
  // script that changed it), so a slow machine cannot make it look finished.
  test("each change of a score plays its animation again", async () => {
    const { page } = await openPage(program.url + "/overlay/scoreboard");
    await becomes(page, ".blue .name", "Charlie Foxes");
    await page.evaluate(() => {
      window.scoreAnimations = [];
      const score = document.querySelector(".blue .score");
      new MutationObserver(() => {
        window.scoreAnimations.push(score.getAnimations().map((animation) => ({
          state: animation.playState, at: animation.currentTime,
        })));
      }).observe(score, { childList: true, characterData: true, subtree: true });
    });
    for (const expected of ["1", "2", "3"]) {
      await command(program, "/win/blue");
      await becomes(page, ".blue .score", expected);
      await page.waitForTimeout(400);  // the animation is over before the next change
    }
    const seen = await page.evaluate(() => window.scoreAnimations);
    assert.equal(seen.length, 3);
    for (const animations of seen.slice(1)) {
      assert.deepEqual(animations.map((animation) => [animation.state, animation.at]), [["running", 0]]);
    }
    await page.context().close();
  });
});

describe("an empty schedule", () => {
  let program;
  before(async () => {
    program = await startZentrel(process.env.ZENTREL_BINARY, { tournament: (folder) => sampleTournament(folder, []) });
  });
  after(async () => program?.dispose());

  test("shows no scoreboard and no schedule, and no error on screen", async () => {
    for (const name of ["scoreboard", "schedule"]) {
      const { page, reply } = await openPage(program.url + "/overlay/" + name);
      assert.equal(reply.status(), 200);
      await page.waitForFunction(() => typeof window.zentrelOverlayPaint === "object");
      assert.equal(await page.evaluate(() => document.body.innerText.trim()), "", `${name} shows text`);
      const png = await page.screenshot({ omitBackground: true });
      assert.equal(alphaAt(png, 960, 1000), 0);
      assert.equal(alphaAt(png, 960, 300), 0);
      await page.context().close();
    }
  });

  test("keeps the last state while Zentrel is away, without an error text", async () => {
    const { page } = await openPage(program.url + "/overlay/standings");
    await page.waitForFunction(() => document.querySelectorAll("li.standing").length === 4);
    await program.stop();
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => document.querySelectorAll("li.standing").length), 4);
    assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /error|offline|reach/i);
    await page.context().close();
  });
});
