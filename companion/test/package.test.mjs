// companion-module-build makes the package a crew imports into Companion; the
// package, unpacked, loads in the stand-in host and follows a real Zentrel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startZentrel } from "../../tests/browser/zentrel_program.mjs";
import { CompanionHost } from "./companion_host.mjs";
import { builtModule, moduleFolder } from "./module_entry.mjs";

const version = JSON.parse(readFileSync(join(moduleFolder, "package.json"), "utf8")).version;
const basePackage = JSON.parse(readFileSync(join(moduleFolder, "node_modules/@companion-module/base/package.json"), "utf8"));

test("the built package loads in Companion's place and follows Zentrel", async (t) => {
  const archive = join(moduleFolder, `zentrel-scores-${version}.tgz`);
  execFileSync("npx", ["--no-install", "companion-module-build"], { cwd: moduleFolder, stdio: "pipe" });
  assert.ok(existsSync(archive), "the package archive");

  const unpacked = mkdtempSync(join(tmpdir(), "zentrel-companion-"));
  t.after(() => rmSync(unpacked, { recursive: true, force: true }));
  execFileSync("tar", ["-xzf", archive, "-C", unpacked]);
  const built = builtModule(unpacked);
  const manifest = JSON.parse(readFileSync(built.manifest, "utf8"));
  assert.equal(manifest.id, "zentrel-scores");
  assert.deepEqual(manifest.runtime, { type: "node22", api: "nodejs-ipc", apiVersion: basePackage.version, entrypoint: "../main.js" });
  assert.ok(existsSync(join(unpacked, "pkg", "companion", "HELP.md")), "the help page");
  // Bundled: nothing is left to install where Companion unpacks it.
  assert.deepEqual(JSON.parse(readFileSync(join(unpacked, "pkg", "package.json"), "utf8")).dependencies, {});

  const zentrel = await startZentrel(process.env.ZENTREL_BINARY);
  t.after(() => zentrel.dispose());
  const host = new CompanionHost(built.entry, built.manifest);
  t.after(() => host.stop());
  const registered = await host.start();
  assert.equal(registered.apiVersion, basePackage.version);
  await host.init({ host: "127.0.0.1", port: zentrel.port }, {});
  await host.until(() => host.status()?.status === "ok" && host.variables.blue_name === "Alpha Wolves", "the live events");
  assert.deepEqual(host.definitions.actions.map((action) => action.id).sort(),
    ["refresh_labels", "swap_sides", "undo", "win_blue", "win_red"]);
  assert.deepEqual(host.definitions.feedbacks.map((feedback) => feedback.id).sort(),
    ["command_allowed", "connection_lost", "match_point", "side_colour"]);
  const presets = Object.fromEntries(host.definitions.presets.map((preset) => [preset.id, preset]));
  assert.deepEqual(Object.keys(presets).sort(),
    ["connection", "current_match", "refresh_labels", "swap_sides", "undo", "up_next", "win_blue", "win_red"]);
  assert.equal(presets.win_blue.style.text, "$(zentrel:blue_name)\\n$(zentrel:blue_score)");
  assert.deepEqual(presets.win_blue.steps[0].down, [{ actionId: "win_blue", options: {} }]);
  assert.deepEqual(presets.win_blue.feedbacks.map((feedback) => [feedback.feedbackId, feedback.isInverted ?? false]),
    [["match_point", false], ["command_allowed", true], ["connection_lost", false]]);
  await host.press("win_red");
  await host.until(() => host.variables.red_score === 1, "the red win");
});
