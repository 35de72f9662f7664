// What the browser tests share: the built site on a local server, Debian's
// Chromium, a record of everything a page says or asks for, and the canvas
// read back with the tests' own cell-by-cell screen reader.
//
// Needs: the built site (web/build.sh; SITE names another one), the native
// read_screen tool and the font (READ_SCREEN, FONT_BMP; CTest passes them),
// and Chromium on PATH or in CHROMIUM.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { before, after } from "node:test";

const here = dirname(fileURLToPath(import.meta.url));
export const site = resolve(process.env.SITE ?? resolve(here, "../../build-web/site"));
const readScreen = process.env.READ_SCREEN ?? resolve(here, "../../build/tests/read_screen");
const fontBmp = process.env.FONT_BMP ?? resolve(here, "../../assets/bigfont.bmp");
export const scratch = mkdtempSync(join(tmpdir(), "plum-browser-"));
export const appearMs = 10000;

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".png": "image/png", ".webmanifest": "application/manifest+json",
};

// The compressed copy a static host with gzip_static and brotli_static would send.
function precompressed(path, acceptEncoding) {
  for (const [encoding, suffix] of [["br", ".br"], ["gzip", ".gz"]]) {
    if (acceptEncoding.includes(encoding) && existsSync(path + suffix)) return { encoding, path: path + suffix };
  }
  return { encoding: null, path };
}

// A static server for the site on a free port of 127.0.0.1, serving the
// compressed copies as such a host would. `requests` lists every path asked
// for; setting `folder` publishes another site in its place.
export function serveSite() {
  const requests = [];
  return new Promise((done) => {
    const server = createServer((request, response) => {
      const name = new URL(request.url, "http://localhost").pathname.replace(/\/$/, "/index.html");
      requests.push(name);
      const path = join(server.folder, name);
      if (!path.startsWith(server.folder + "/") || !existsSync(path)) { response.writeHead(404).end(); return; }
      const sent = precompressed(path, request.headers["accept-encoding"] ?? "");
      const headers = { "Content-Type": types[extname(path)] ?? "application/octet-stream", Vary: "Accept-Encoding" };
      if (sent.encoding) headers["Content-Encoding"] = sent.encoding;
      response.writeHead(200, headers).end(readFileSync(sent.path));
    });
    server.requests = requests;
    server.folder = site;
    server.listen(0, "127.0.0.1", () => {
      server.origin = `http://127.0.0.1:${server.address().port}`;
      done(server);
    });
  });
}

// Chromium from Debian (or wherever CHROMIUM says), never a downloaded one.
function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) if (existsSync(join(dir, name))) return join(dir, name);
  }
  throw new Error("no chromium on PATH; set CHROMIUM");
}

// Headless Chromium with a fresh, empty profile, kept from reaching out at all:
// the machine may have no network.
export function launchChromium() {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses to start as root otherwise
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// The served site and one Chromium for a test file's tests: started before
// the first, ended after the last, with the scratch folder.
export function siteAndBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await serveSite();
    shared.browser = await launchChromium();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
    rmSync(scratch, { recursive: true, force: true });
  });
  return shared;
}

// Everything the page should never do, as it happens: a console message, an
// uncaught error, a failed or refused request, a request to any other host.
export function watchPage(page, origin) {
  const problems = [];
  page.on("console", (message) => problems.push(`console ${message.type()}: ${message.text()}`));
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("requestfailed", (request) => problems.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
  page.on("request", (request) => {
    if (new URL(request.url()).origin !== origin) problems.push(`another host: ${request.url()}`);
  });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`${response.status()}: ${response.url()}`);
  });
  return problems;
}

// The canvas as raw RGB, in a file for read_screen.
export async function captureCanvas(page) {
  const base64 = await page.evaluate(() => {
    // Read from a copy made for reading, so that the game's own canvas is
    // never read back (Chromium would warn about that on the console).
    const canvas = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = canvas.width;
    copy.height = canvas.height;
    const context = copy.getContext("2d", { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array((rgba.length / 4) * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) { rgb[j++] = rgba[i]; rgb[j++] = rgba[i + 1]; rgb[j++] = rgba[i + 2]; }
    let binary = "";
    for (let i = 0; i < rgb.length; i += 0x8000) binary += String.fromCharCode(...rgb.subarray(i, i + 0x8000));
    return btoa(binary);
  });
  const file = join(scratch, "canvas.rgb");
  writeFileSync(file, Buffer.from(base64, "base64"));
  return file;
}

// What the canvas shows at each [x, y, count].
export async function readCanvas(page, queries) {
  const file = await captureCanvas(page);
  const args = [fontBmp, file, "640", "480", ...queries.flat().map(String)];
  return execFileSync(readScreen, args, { encoding: "latin1" }).split("\n").slice(0, queries.length);
}

// Polls the canvas until `condition(texts)` holds for the texts at `queries`.
export async function waitForCanvas(page, queries, condition, what) {
  const deadline = Date.now() + appearMs;
  let texts;
  do {
    texts = await readCanvas(page, queries);
    if (condition(texts)) return texts;
  } while (Date.now() < deadline);
  assert.fail(`${what}: the canvas showed ${JSON.stringify(texts)}`);
}

export const blank = (n) => " ".repeat(n);

// Where the game writes what: [x, y, cells].
export const at = {
  title: [0, 2, 20], prompt: [160, 200, 10], rate: [160, 448, 9], gameOver: [160, 160, 10],
  next: [304, 240, 1], row: [0, 280, 20], hint: [80, 320, 14], typed: [304, 354, 1],
};

// The title screen, then a game started with space.
export async function startGame(page) {
  await waitForCanvas(page, [at.title, at.rate], ([title, rate]) => title === "Plumvelderquisbanoth" && rate === "cps:1.000",
                      "the title screen");
  await page.keyboard.press("Space");
  await waitForCanvas(page, [at.prompt, at.rate], ([prompt, rate]) => prompt === "Type this:" && rate === "cps:1.000",
                      "the play screen at the starting rate");
}

// The page's own line under the title: empty while the game runs.
export const message = (page) => page.textContent("#message");
