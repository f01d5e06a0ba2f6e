// Checks the browser tests share: what an element shows, waiting for it, and
// a command that must be done.
import assert from "node:assert/strict";

import { get } from "./zentrel_program.mjs";

export async function textOf(page, selector) {
  return page.evaluate((target) => document.querySelector(target)?.textContent ?? null, selector);
}

// Waits until the element's text is exactly `text`.
export async function becomes(page, selector, text, timeout = 5000) {
  try {
    await page.waitForFunction(
      ([target, wanted]) => document.querySelector(target)?.textContent === wanted,
      [selector, text],
      { timeout },
    );
  } catch (error) {
    assert.fail(`${selector} shows "${await textOf(page, selector)}", expected "${text}"`);
  }
}

export async function command(program, path) {
  const reply = await get(program.url + path);
  assert.equal(reply.status, 200, `${path} answered ${reply.status}: ${reply.text()}`);
}
