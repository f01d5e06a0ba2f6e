// Starts a real zentrel offscreen from a data folder of its own (the build
// tree's layout: data folder = resource folder = the executable's folder) with
// a small tournament, and stops it again.
import { spawn, spawnSync } from "node:child_process";
import { get as httpGet } from "node:http";
import { copyFileSync, cpSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const repository = resolve(dirname(fileURLToPath(import.meta.url)), "../..");

function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

// Round team logos for the page; ImageMagick is among the project's packages.
function drawLogo(path, colour) {
  const made = spawnSync("convert", ["-size", "128x128", "xc:none", "-fill", colour,
    "-draw", "circle 64,64 64,6", "-fill", "white", "-draw", "circle 64,64 64,34", path]);
  if (made.status !== 0) throw new Error(`convert could not draw ${path}: ${made.stderr}`);
}

// Four teams, two of them with logos. `matches` (id, teams, best_of) makes the
// schedule, in its order; "666" is the team still to be decided.
// Debian's chromium (never a downloaded browser), headless, without the
// background traffic that would only add noise to what the tests watch.
export function launchChromium(chromium) {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

export function sampleTournament(folder, matches = [
  { id: "m-semi-1", teams: ["t-alpha", "t-bravo"], best_of: 3 },
  { id: "m-semi-2", teams: ["t-charlie", "t-delta"], best_of: 3 },
]) {
  const team = (id, name, tricode, logo) => ({
    id, name, tricode, logo_big: "", logo_small: logo ? join(folder, "static", logo) : "",
  });
  return {
    teams: [
      team("t-alpha", "Alpha Wolves", "ALP", "alpha-logo.png"),
      team("t-bravo", "Bravo Ravens", "BRV", "bravo-logo.png"),
      team("t-charlie", "Charlie Foxes", "CHA", ""),
      team("t-delta", "Delta Owls", "DEL", ""),
    ],
    matches,
    schedule: matches.map((match) => match.id),
    default_best_of: 1,
    pts_config: { win: 3, tie: 1, loss: 0 },
  };
}

function writeTournament(folder, build) {
  drawLogo(join(folder, "static", "alpha-logo.png"), "#1f6bff");
  drawLogo(join(folder, "static", "bravo-logo.png"), "#e3273d");
  writeFileSync(join(folder, "default-tournament.json"), JSON.stringify(build(folder)));
}

// A GET from this side, on a connection of its own, so what one test sees never
// depends on a connection another left open.
export function get(url) {
  return new Promise((answered, failed) => {
    httpGet(url, { agent: false }, (reply) => {
      const chunks = [];
      reply.on("data", (chunk) => chunks.push(chunk));
      reply.on("end", () => {
        const body = Buffer.concat(chunks).toString("utf8");
        answered({ status: reply.statusCode, headers: reply.headers, text: () => body, json: () => JSON.parse(body) });
      });
      reply.on("error", failed);
    }).on("error", failed);
  });
}

async function waitUntilServing(url, child, output) {
  const deadline = Date.now() + 30000;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) break;
    try {
      const reply = await get(`${url}/tournament/all`);
      if (reply.status === 200) return;
    } catch {
      // not listening yet
    }
    await new Promise((wake) => setTimeout(wake, 100));
  }
  throw new Error(`zentrel did not answer at ${url}; its output:\n${output.join("")}`);
}

// `tournament(folder)` gives the tournament to start with (sampleTournament by
// default); `files` (name: folder => text) are written into the data folder
// first, e.g. a config.cfg. restart() stops the program and starts it again on the same
// folder and port.
export async function startZentrel(binary, { tournament = sampleTournament, files = {} } = {}) {
  if (!binary) throw new Error("ZENTREL_BINARY must name the zentrel executable");
  const folder = mkdtempSync(join(tmpdir(), "zentrel-browser-"));
  copyFileSync(binary, join(folder, "zentrel"));
  cpSync(join(repository, "static"), join(folder, "static"), { recursive: true });
  cpSync(join(repository, "templates"), join(folder, "templates"), { recursive: true });
  cpSync(join(repository, "overlays"), join(folder, "overlays"), { recursive: true });
  writeTournament(folder, tournament);
  for (const [name, text] of Object.entries(files)) writeFileSync(join(folder, name), text(folder));

  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const output = [];
  let stop;
  const launch = async () => {
    const child = spawn(join(folder, "zentrel"), [], {
      cwd: folder,
      env: { ...process.env, QT_QPA_PLATFORM: "offscreen", ZENTREL_WEB_HOST: "127.0.0.1", ZENTREL_WEB_PORT: String(port) },
      stdio: ["ignore", "pipe", "pipe"],
    });
    child.stdout.on("data", (chunk) => output.push(chunk.toString()));
    child.stderr.on("data", (chunk) => output.push(chunk.toString()));
    const exited = new Promise((done) => child.once("exit", done));

    let stopped = false;
    stop = async () => {
      if (!stopped) {
        stopped = true;
        if (child.exitCode === null) child.kill("SIGTERM");
        const timer = setTimeout(() => child.kill("SIGKILL"), 10000);
        await exited;
        clearTimeout(timer);
      }
    };
    await waitUntilServing(url, child, output);
  };
  try {
    await launch();
  } catch (error) {
    await stop();
    rmSync(folder, { recursive: true, force: true });
    throw error;
  }
  return {
    url,
    port,
    folder,
    output,
    stop: () => stop(),
    async restart() {
      await stop();
      await launch();
    },
    async dispose() {
      await stop();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
