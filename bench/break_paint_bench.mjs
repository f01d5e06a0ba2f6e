// From a change of the break screen's message to the break overlay's next
// painted frame showing it, in Debian's headless chromium against the web
// controller of bench/web_break_server (the window's part on its standard
// input). The change is sent at the bench's Date.now() and the end of the
// frame's rendering is taken on the page as performance.timeOrigin + now():
// both the wall clock of this machine. Prints median, p95 and max of
// the whole time (target p95 <= 50 ms), and of its part from the page's "crew"
// event to the painted frame.
// Usage: node bench/break_paint_bench.mjs path/to/web_break_server [changes, default 40]
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { createInterface } from "node:readline";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

import { launchChromium } from "../tests/browser/zentrel_program.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const { chromium } = createRequire(join(here, "../tests/browser/package.json"))("playwright-core");

const server = spawn(process.argv[2], [], { stdio: ["pipe", "pipe", "inherit"] });
const changes = Number(process.argv[3] ?? 40);
const WARM_UP = 3;

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
}

function summary(name, values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (p) => percentile(sorted, p).toFixed(1);
  console.log(`${name}: median ${at(50)} ms, p95 ${at(95)} ms, max ${sorted[sorted.length - 1].toFixed(1)} ms`);
}

const port = await new Promise((found) => {
  createInterface({ input: server.stdout }).on("line", (line) => {
    const match = /^port (\d+)$/.exec(line);
    if (match) found(Number(match[1]));
  });
});
const browser = await launchChromium(chromium);
try {
  const page = await browser.newPage({ viewport: { width: 1920, height: 1080 } });
  await page.addInitScript(() => {
    window.benchEvents = {};
    const add = EventSource.prototype.addEventListener;
    EventSource.prototype.addEventListener = function (type, listener, options) {
      if (type === "crew") {
        add.call(this, type, (event) => {
          window.benchEvents[JSON.parse(event.data).break_message] = performance.timeOrigin + performance.now();
        });
      }
      return add.call(this, type, listener, options);
    };
  });
  await page.goto(`http://127.0.0.1:${port}/overlay/break`);
  await page.waitForFunction(() => document.querySelector(".break-title")?.textContent === "Starting soon");
  await page.evaluate(() => {
    window.benchPaints = {};
    const message = document.querySelector(".break-message");
    new MutationObserver(() => {
      const shown = message.textContent;
      // The end of the frame that shows it on the page's thread (a message posted
      // from the frame runs after its rendering): the frame's own start time can
      // lie before the change when the change came while a frame was under way.
      requestAnimationFrame(() => {
        const after = new MessageChannel();
        after.port1.onmessage = () => { window.benchPaints[shown] = performance.timeOrigin + performance.now(); };
        after.port2.postMessage(null);
      });
    }).observe(message, { childList: true, characterData: true, subtree: true });
  });
  const whole = [];
  const pagePart = [];
  for (let index = 0; index < changes + WARM_UP; ++index) {
    const text = `Back in ${index + 1}`;
    const sent = Date.now();
    server.stdin.write(`message ${text}\n`);
    await page.waitForFunction((wanted) => window.benchPaints[wanted] !== undefined, text, { polling: 5 });
    const [painted, event] = await page.evaluate((wanted) => [window.benchPaints[wanted], window.benchEvents[wanted]], text);
    if (index < WARM_UP) continue;
    whole.push(painted - sent);
    pagePart.push(painted - event);
    await page.waitForTimeout(50 + Math.random() * 50);  // changes apart, at any phase of the frame
  }
  console.log(`break overlay, ${changes} message changes`);
  summary("message change to the end of the painted frame (target p95 <= 50 ms)", whole);
  summary("  of which the crew event to the end of that frame", pagePart);
} finally {
  await browser.close();
  server.stdin.end();
}
