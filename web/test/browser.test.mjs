// The web build played in headless Chromium: the page is served from the
// built folder on 127.0.0.1, keys are real browser input, and the canvas is
// read back with the tests' own cell-by-cell screen reader.
//
// Needs: build-web/site (web/build.sh), the native read_screen tool and the
// font (READ_SCREEN, FONT_BMP; test.sh passes them), and Chromium on PATH or
// in CHROMIUM.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync, rmSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, extname, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = dirname(fileURLToPath(import.meta.url));
const site = resolve(here, "../../build-web/site");
const readScreen = process.env.READ_SCREEN ?? resolve(here, "../../build/tests/read_screen");
const fontBmp = process.env.FONT_BMP ?? resolve(here, "../../assets/bigfont.bmp");
const scratch = mkdtempSync(join(tmpdir(), "plum-browser-"));
const appearMs = 10000;

let server, browser, page, keyboard, origin;

// A static server for the built folder, on a free port of 127.0.0.1.
function serveSite() {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
  return new Promise((done) => {
    const s = createServer((request, response) => {
      const path = join(site, new URL(request.url, "http://localhost").pathname.replace(/\/$/, "/index.html"));
      if (!path.startsWith(site) || !existsSync(path)) { response.writeHead(404).end(); return; }
      response.writeHead(200, { "Content-Type": types[extname(path)] ?? "application/octet-stream" });
      response.end(readFileSync(path));
    });
    s.listen(0, "127.0.0.1", () => done(s));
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

// The canvas as raw RGB, in a file for read_screen.
async function captureCanvas() {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const rgba = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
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
async function readCanvas(queries) {
  const file = await captureCanvas();
  const args = [fontBmp, file, "640", "480", ...queries.flat().map(String)];
  return execFileSync(readScreen, args, { encoding: "latin1" }).split("\n").slice(0, queries.length);
}

// Polls the canvas until `condition(texts)` holds for the texts at `queries`.
async function waitFor(queries, condition, what) {
  const deadline = Date.now() + appearMs;
  let texts;
  do {
    texts = await readCanvas(queries);
    if (condition(texts)) return texts;
  } while (Date.now() < deadline);
  assert.fail(`${what}: the canvas showed ${JSON.stringify(texts)}`);
}

const blank = (n) => " ".repeat(n);

// A key as the browser receives it from the keyboard, with its own code and keyCode.
async function rawKey(code, key, keyCode, location = 0) {
  for (const type of ["rawKeyDown", "keyUp"]) {
    await keyboard.send("Input.dispatchKeyEvent", { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, location });
  }
}

// Keypad keys with Num Lock off: the navigation keys the browser reports for them.
const numLockOff = {
  0: ["Insert", 45], 1: ["End", 35], 2: ["ArrowDown", 40], 3: ["PageDown", 34], 4: ["ArrowLeft", 37],
  5: ["Clear", 12], 6: ["ArrowRight", 39], 7: ["Home", 36], 8: ["ArrowUp", 38], 9: ["PageUp", 33],
};

before(async () => {
  server = await serveSite();
  origin = `http://127.0.0.1:${server.address().port}`;
  // Playwright gives each launch a fresh, empty profile. The machine may have no
  // network: keep Chromium from reaching out at all.
  const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium refuses to start as root otherwise
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  page = await browser.newPage();
  page.on("pageerror", (error) => console.error("page error:", error));
  keyboard = await page.context().newCDPSession(page);
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

test("a short game in the browser: title, keypad and number row, a wrong digit, the rate, Escape", async () => {
  await page.goto(`${origin}/`);
  assert.equal(await page.title(), "Plumvelderquisbanoth");
  await waitFor([[0, 2, 20], [160, 448, 9]], ([title, rate]) => title === "Plumvelderquisbanoth" && rate === "cps:1.000",
                "the title screen");

  await page.keyboard.press("Space");
  await waitFor([[160, 200, 10], [160, 448, 9]], ([prompt, rate]) => prompt === "Type this:" && rate === "cps:1.000",
                "the play screen at the starting rate");

  // Each digit is typed as it arrives, so the row empties after each one.
  const typeNextDigit = async (press, how) => {
    const [digit] = await waitFor([[304, 240, 1]], ([d]) => /[0-9]/.test(d), "a digit to type");
    await press(digit);
    await waitFor([[304, 240, 1], [0, 280, 20], [80, 320, 14]],
                  ([next, row, hint]) => next === " " && row === blank(20) && hint === blank(14),
                  `${digit} typed ${how} leaving the row`);
  };
  await typeNextDigit((d) => rawKey(`Numpad${d}`, d, 96 + Number(d), 3), "on the keypad with Num Lock on");
  await typeNextDigit((d) => rawKey(`Numpad${d}`, numLockOff[d][0], numLockOff[d][1], 3), "on the keypad with Num Lock off");
  await typeNextDigit((d) => page.keyboard.press(`Digit${d}`), "on the number row");

  const [digit] = await waitFor([[304, 240, 1]], ([d]) => /[0-9]/.test(d), "a digit to type");
  const wrong = String((Number(digit) + 1) % 10);
  await page.keyboard.press(`Numpad${wrong}`);
  await waitFor([[80, 320, 14], [304, 354, 1]], ([hint, typed]) => hint === "Use backspace!" && typed === wrong,
                "the wrong digit, centred, with the hint");
  await page.keyboard.press("Backspace");
  await waitFor([[80, 320, 14], [304, 354, 1]], ([hint, typed]) => hint === blank(14) && typed === " ", "backspace erasing it");

  // By now the speed has grown (by 4 every 1010 ms) at least once: the readout
  // shows 1000 / (100000 / speed) for one of the speeds a game passes through.
  const rates = new Set(Array.from({ length: 200 }, (_, k) => `cps:${(1000 / Math.trunc(100000 / (104 + 4 * k))).toFixed(3)}`));
  await waitFor([[160, 448, 9]], ([rate]) => rates.has(rate), "a rate the rules give, above the starting one");

  await page.keyboard.down("Escape");
  await waitFor([[160, 200, 10]], ([prompt]) => prompt === "Type this:", "the game running with Escape held");
  assert.equal(await page.textContent("#status"), "");
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("has ended"), null, { timeout: appearMs });
  const last = readFileSync(await captureCanvas());
  await page.waitForTimeout(600);  // frames would have moved the row by now
  assert.ok(readFileSync(await captureCanvas()).equals(last), "the last frame stays, unchanged, on the canvas");
});
