// What the browser tests share: the built site on a local server, Debian's
// Chromium, a record of everything a page says or asks for, and the canvas
// read back with the tests' own cell-by-cell screen reader.
//
// Needs: the built site (web/build.sh; SITE names another one), the native
// read_screen tool and the font (READ_SCREEN, FONT_BMP; CTest passes them),
// and Chromium on PATH or in CHROMIUM.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { inflateSync } from "node:zlib";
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
// The time between two polls of a wait, so that polling leaves the machine to
// the browser and the game.
export const pollMs = 50;
export const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const runFile = promisify(execFile);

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
// compressed copies as such a host would (unless `precompressed` is false,
// as on a plain static server), with the validators every static server
// sends. `requests` lists every path asked for, `unanswered` each 404, and
// `bytesSent` counts the bodies' bytes; setting `folder` publishes another site in its place.
// `addToHead`, where given, is put at the start of the page's head (for a
// browser whose console only the page itself can hear).
export function serveSite({ precompressed: sendsCompressed = true, addToHead = null } = {}) {
  const requests = [];
  return new Promise((done) => {
    const server = createServer((request, response) => {
      const name = new URL(request.url, "http://localhost").pathname.replace(/\/$/, "/index.html");
      requests.push(name);
      const path = join(server.folder, name);
      if (!path.startsWith(server.folder + "/") || !existsSync(path)) {
        server.unanswered.push(`404: ${name}`);
        response.writeHead(404).end();
        return;
      }
      if (addToHead && name === "/index.html") {
        const page = readFileSync(path, "utf8").replace("<head>", `<head>${addToHead}`);
        response.writeHead(200, { "Content-Type": types[".html"], "Cache-Control": "no-store" }).end(page);
        return;
      }
      const sent = sendsCompressed ? precompressed(path, request.headers["accept-encoding"] ?? "") : { encoding: null, path };
      const { mtime, size } = statSync(sent.path);
      const etag = `"${mtime.getTime().toString(16)}-${size.toString(16)}"`;
      const headers = { "Content-Type": types[extname(path)] ?? "application/octet-stream", Vary: "Accept-Encoding",
                        "Last-Modified": mtime.toUTCString(), ETag: etag };
      if (sent.encoding) headers["Content-Encoding"] = sent.encoding;
      if (request.headers["if-none-match"] === etag) { response.writeHead(304, headers).end(); return; }
      const body = readFileSync(sent.path);
      server.bytesSent += body.length;
      response.writeHead(200, headers).end(body);
    });
    server.requests = requests;
    server.unanswered = [];
    server.bytesSent = 0;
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
// `deviceRatio` makes it a screen of that many device pixels per CSS pixel,
// as a dense screen or the browser's zoom does.
export function launchChromium({ deviceRatio } = {}) {
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (deviceRatio) args.push(`--force-device-scale-factor=${deviceRatio}`);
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

// The whole canvas as raw RGB, read from a copy made for reading, so that
// the game's own canvas is never read back (Chromium would warn about that on
// the console).
export async function canvasPicture(page) {
  const base64 = await page.evaluate(() => {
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
  return Buffer.from(base64, "base64");
}

const cellPx = 32;
let cellReads = 0;

// What the canvas shows at each [x, y, count]; or, named by `kept`, a copy
// of it that the page keeps (burstInOneFrame's). Only the cells asked for leave
// the page, each query as one band of a small picture (a poll then costs a
// few kilobytes, not the whole canvas), which read_screen reads band by band.
export async function readCanvas(page, queries, kept = null) {
  for (const [x, y, count] of queries) {
    assert.ok(x >= 0 && y >= 0 && x + count * cellPx <= 640 && y + cellPx <= 480, `cells on the canvas: ${[x, y, count]}`);
  }
  const widthPx = Math.max(...queries.map(([, , count]) => count)) * cellPx, heightPx = queries.length * cellPx;
  const base64 = await page.evaluate(([queries, cellPx, widthPx, heightPx, kept]) => {
    const canvas = kept ? window[kept] : document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = widthPx;
    copy.height = heightPx;
    const context = copy.getContext("2d", { willReadFrequently: true });
    queries.forEach(([x, y, count], band) => {
      context.drawImage(canvas, x, y, count * cellPx, cellPx, 0, band * cellPx, count * cellPx, cellPx);
    });
    const rgba = context.getImageData(0, 0, widthPx, heightPx).data;
    let binary = "";
    for (let i = 0; i < rgba.length; i += 4) binary += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    return btoa(binary);
  }, [queries, cellPx, widthPx, heightPx, kept]);
  const file = join(scratch, `cells-${++cellReads}.rgb`);
  writeFileSync(file, Buffer.from(base64, "base64"));
  try {
    const bands = queries.flatMap(([, , count], band) => [0, band * cellPx, count]);
    const { stdout } = await runFile(readScreen, [fontBmp, file, String(widthPx), String(heightPx), ...bands.map(String)],
                                     { encoding: "latin1" });
    return stdout.split("\n").slice(0, queries.length);
  } finally {
    rmSync(file, { force: true });
  }
}

// Strikes `keys` (digits, and "Backspace"), each pressed and released, back to
// back inside one animation frame, as a fast typist's keys arrive between two
// of the browser's frames; then keeps a copy of the canvas as the browser
// shows it the frame after, which readCanvas(page, queries, "frameAfterBurst")
// reads. Gives the milliseconds from the burst to that frame.
export const burstInOneFrame = (page, keys) => page.evaluate((keys) => new Promise((done) => {
  const canvas = document.getElementById("canvas");
  const keyEvent = (type, key) => {
    const [code, keyCode] = key === "Backspace" ? ["Backspace", 8] : [`Digit${key}`, 48 + Number(key)];
    const event = new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true });
    for (const name of ["keyCode", "which"]) Object.defineProperty(event, name, { get: () => keyCode });
    return event;
  };
  // The game's pass for the next frame was asked for first, so it runs first there.
  requestAnimationFrame(() => {
    for (const key of keys) for (const type of ["keydown", "keyup"]) canvas.dispatchEvent(keyEvent(type, key));
    const struckMs = performance.now();
    requestAnimationFrame(() => {
      const copy = document.createElement("canvas");
      copy.width = canvas.width;
      copy.height = canvas.height;
      copy.getContext("2d").drawImage(canvas, 0, 0);
      window.frameAfterBurst = copy;
      done(performance.now() - struckMs);
    });
  });
}), keys);

// Polls the canvas, spaced, until `condition(texts)` holds for the texts at
// `queries`; fails after `timeoutMs` with what the canvas showed last.
export async function waitForCanvas(page, queries, condition, what, timeoutMs = appearMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const texts = await readCanvas(page, queries);
    if (condition(texts)) return texts;
    if (Date.now() > deadline) assert.fail(`${what}: the canvas showed ${JSON.stringify(texts)} last`);
    await pause(pollMs);
  }
}

// Fails with `what` unless `promise` settles within `timeoutMs`.
export async function within(promise, what, timeoutMs = appearMs) {
  let timer;
  const late = new Promise((_, fail) => { timer = setTimeout(() => fail(new Error(`${what}: not within ${timeoutMs} ms`)), timeoutMs); });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// The rate readout ("cps:%3.3f" of 1000 / (100000 / speed)) at every speed a
// game that started at `firstSpeed` can have reached in `playedMs` of play:
// the speed grows by 4 every 1010 ms. Any one of them lasts only 1010 ms, too
// short for a slow poll to be sure to see; the set lasts the whole game.
export function ratesWithin(firstSpeed, playedMs) {
  const rates = new Set();
  for (let speed = firstSpeed; speed <= firstSpeed + 4 * Math.floor((playedMs + 10) / 1010); speed += 4) {
    rates.add(`cps:${(1000 / Math.trunc(100000 / speed)).toFixed(3)}`);
  }
  return rates;
}

// The play screen of a game started at `firstSpeed`, at `startedMs` (a
// Date.now()) or later: "Type this:", and the rate of one of its speeds.
export const waitForPlay = (page, firstSpeed, startedMs, what) => waitForCanvas(page, [at.prompt, at.rate],
  ([prompt, rate]) => prompt === "Type this:" && ratesWithin(firstSpeed, Date.now() - startedMs).has(rate), what);

export const blank = (n) => " ".repeat(n);

// The largest 4:3 box of whole device pixels in a room of [width, height].
export const largestBox = ([width, height]) => {
  const n = Math.floor(Math.min(width / 4, height / 3));
  return [4 * n, 3 * n];
};

// Keypad keys with Num Lock off, as the browser receives them from the
// keyboard: the navigation key and its keyCode, with the keypad's code.
export const numLockOff = {
  0: ["Insert", 45], 1: ["End", 35], 2: ["ArrowDown", 40], 3: ["PageDown", 34], 4: ["ArrowLeft", 37],
  5: ["Clear", 12], 6: ["ArrowRight", 39], 7: ["Home", 36], 8: ["ArrowUp", 38], 9: ["PageUp", 33],
};

// Where the game writes what: [x, y, cells].
export const at = {
  title: [0, 2, 20], prompt: [160, 200, 10], rate: [160, 448, 9], gameOver: [160, 160, 10],
  next: [304, 240, 1], row: [0, 280, 20], hint: [80, 320, 14], typed: [304, 354, 1],
};

// The title screen, then a game started with space, at the starting speed
// of 100; gives the time (Date.now()) at which it was started.
export async function startGame(page) {
  await waitForCanvas(page, [at.title, at.rate], ([title, rate]) => title === "Plumvelderquisbanoth" && rate === "cps:1.000",
                      "the title screen");
  const startedMs = Date.now();
  await page.keyboard.press("Space");
  await waitForPlay(page, 100, startedMs, "the play screen at the starting speed");
  return startedMs;
}

// The page's own line under the title: empty while the game runs.
export const message = (page) => page.textContent("#message");

// A page in a window of width x height CSS pixels on a browser started with
// a device ratio: the window's size is set without touching that ratio.
export async function pageInWindow(browser, width, height) {
  const context = await browser.newContext({ viewport: null });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 0, mobile: false });
  page.resizeWindow = (w, h) => cdp.send("Emulation.setDeviceMetricsOverride",
                                         { width: w, height: h, deviceScaleFactor: 0, mobile: false });
  return { context, page };
}

// The pixels of a PNG that Chromium wrote (8-bit RGB or RGBA, not interlaced), as RGB rows.
export function decodePng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20), colourType = png[25];
  const channels = { 2: 3, 6: 4 }[colourType];
  assert.ok(png[24] === 8 && channels && png[28] === 0, "an 8-bit RGB or RGBA PNG");
  const chunks = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString("latin1", at + 4, at + 8);
    if (type === "IDAT") chunks.push(png.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(chunks));
  const stride = width * channels, pixels = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predictor) & 0xff;
    }
    for (let x = 0; x < width; ++x) line.copy(pixels, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return { width, height, pixels };
}
