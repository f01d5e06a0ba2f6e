// From a web win to the scoreboard overlay's next painted frame showing it, in
// Debian's headless chromium against the real program over loopback.
// Each win is sent from the overlay page itself (fetch "/win/blue"), so the
// start and the requestAnimationFrame time of the frame that first shows the
// new score come from one clock. That frame is asked for the moment the score's
// text changes (a mutation observer). Prints median, p95 and max of the whole
// time, and of its two parts: win to the page's "scoreboard" event (timed as
// the page's own listener is called), and that event to the painted frame, the
// page's part (target p95 <= 10 ms); from the event to the end of that
// frame's rendering on the page's thread; and the time spent in the page's
// listener (the rest is the wait for the next frame).
// Usage: node bench/overlay_paint_bench.mjs path/to/zentrel [wins, default 40]
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { launchChromium, sampleTournament, startZentrel } from "../tests/browser/zentrel_program.mjs";

const here = dirname(fileURLToPath(import.meta.url));
// The browser tests' own playwright-core (npm ci in tests/browser).
const { chromium } = createRequire(join(here, "../tests/browser/package.json"))("playwright-core");

const binary = process.argv[2];
const wins = Number(process.argv[3] ?? 40);
const WARM_UP = 3;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

const program = await startZentrel(binary, {
  // One long series, so every win changes the score on air and nothing else.
  tournament: (folder) => sampleTournament(folder, [
    { id: "m-long", teams: ["t-alpha", "t-bravo"], best_of: 2 * (wins + WARM_UP) + 1 },
  ]),
});
const browser = await launchChromium(chromium);
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  // The page's own listener of the scoreboard event, timed as it is called.
  await page.addInitScript(() => {
    window.benchEvents = [];
    const add = EventSource.prototype.addEventListener;
    EventSource.prototype.addEventListener = function (type, listener, options) {
      if (type !== "scoreboard") return add.call(this, type, listener, options);
      return add.call(this, type, function (event) {
        window.benchEvents.push(performance.now());
        try {
          return listener.call(this, event);
        } finally {
          window.benchHandled = performance.now();
        }
      }, options);
    };
  });
  await page.goto(program.url + "/overlay/scoreboard");
  await page.waitForFunction(() => document.querySelector(".blue .score")?.textContent === "0");
  await page.evaluate(() => {
    window.benchPaints = [];
    const score = () => document.querySelector(".blue .score")?.textContent;
    let seen = score();
    new MutationObserver(() => {
      const text = score();
      if (text === seen) return;
      seen = text;
      // The frame's start, and the moment its rendering on the page's thread is
      // done (a message posted from the frame runs after it).
      requestAnimationFrame((frameTime) => {
        const after = new MessageChannel();
        after.port1.onmessage = () => window.benchPaints.push({ text, at: frameTime, rendered: performance.now() });
        after.port2.postMessage(null);
      });
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  const times = [];
  const toEvent = [];
  const eventToPaint = [];
  const eventToRendered = [];
  const inListener = [];
  for (let win = 1; win <= wins + WARM_UP; win++) {
    const start = await page.evaluate(() => {
      window.benchEvents = [];
      const sent = performance.now();
      fetch("/win/blue");
      return sent;
    });
    await page.waitForFunction((score) => document.querySelector(".blue .score")?.textContent === String(score), win);
    // The first frame after the new score was put in the page.
    await page.waitForFunction((score) => window.benchPaints.some((paint) => paint.text === String(score)), win);
    const paint = await page.evaluate((score) => window.benchPaints.find((each) => each.text === String(score)), win);
    const [arrived, handled] = await page.evaluate(() => [window.benchEvents[0], window.benchHandled]);
    if (win > WARM_UP) {
      times.push(paint.at - start);
      toEvent.push(arrived - start);
      eventToPaint.push(paint.at - arrived);
      eventToRendered.push(paint.rendered - arrived);
      inListener.push(handled - arrived);
    }
  }
  const summary = (name, values) => {
    const sorted = [...values].sort((a, b) => a - b);
    console.log(`${name} (${sorted.length} wins): median ${percentile(sorted, 50).toFixed(1)} ms, ` +
      `p95 ${percentile(sorted, 95).toFixed(1)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms`);
  };
  summary("web win to the overlay's painted frame", times);
  summary("  of which web win to the scoreboard event", toEvent);
  summary("  of which scoreboard event to the painted frame (target p95 <= 10 ms)", eventToPaint);
  summary("  scoreboard event to the end of that frame's rendering", eventToRendered);
  summary("  the page's listener itself", inListener);
} finally {
  await browser.close();
  await program.dispose();
}
