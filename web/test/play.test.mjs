// The page played in one browser engine, named by ENGINE (chromium, firefox
// or webkit): the same checks in each, through that engine's driver
// (engines.mjs). Keys are the drivers' real key input; the canvas is read
// back with the tests' own screen reader (harness.mjs).
//
// Run directly, not under `node --test`, so that a missing browser or driver
// is a skip (status 77, saying what is missing) rather than a failure:
//   ENGINE=webkit node test/play.test.mjs
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { cpSync, readFileSync, writeFileSync, existsSync, rmSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { site, scratch, serveSite, waitForCanvas, waitForPlay, blank, at, appearMs, pollMs, pause, largestBox,
         readCanvas, burstInOneFrame } from "./harness.mjs";
import { engineNames, missingFor, launchEngine, consoleRecorder, Key, press } from "./engines.mjs";
import { skip } from "./skip.mjs";

const engineName = process.env.ENGINE ?? "chromium";
assert.ok(engineNames.includes(engineName), `ENGINE is one of ${engineNames}`);
const here = dirname(fileURLToPath(import.meta.url));
const missing = [...missingFor(engineName),
  ...[{ firefox: "puppeteer-core", webkit: "selenium-webdriver" }[engineName]].filter(Boolean)
    .filter((name) => !existsSync(resolve(here, "../node_modules", name)))
    .map((name) => `web/node_modules/${name} (from npm: cd web && npm ci)`)];
if (missing.length > 0) skip(`the page in ${engineName} needs ${missing.join(", ")}`);

let server, browser, page;
before(async () => {
  server = await serveSite({ addToHead: engineName === "webkit" ? consoleRecorder : null });
  browser = await launchEngine(engineName);
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// The page's every console message and uncaught error, and every request the
// server could not answer, fail the test in which they happen.
afterEach(async () => {
  if (!page) return;
  const opened = page;
  page = null;
  await opened.collect?.();
  const seen = [...opened.problems(), ...server.unanswered.splice(0)];
  await opened.close();
  assert.deepEqual(seen, [], "the page stayed quiet: no console message, no error, no failed request");
});

// The page opened in a window of the engine's browser (or another browser of it).
async function openPage(size, on = browser) {
  page = await on.open(`${server.origin}/`, size);
  return page;
}

const text = (selector) => page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);
const visible = (selector) => page.evaluate((s) => {
  const element = document.querySelector(s);
  return element !== null && !element.hidden && element.getClientRects().length > 0;
}, selector);
// Polls the page, spaced, until `fn` returns true there; fails after
// `timeoutMs` with what it returned last.
async function waitInPage(fn, arg, what, timeoutMs = appearMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = await page.evaluate(fn, arg);
    if (last === true) return;
    if (Date.now() > deadline) assert.fail(`${what}: ${JSON.stringify(last)} last`);
    await pause(pollMs);
  }
}

const titleScreen = () => waitForCanvas(page, [at.title, at.rate],
  ([title, rate]) => title === "Plumvelderquisbanoth" && rate === "cps:1.000", "the title screen");
// Lets `count` of the browser's animation frames go by: the game runs one
// pass in each, so a key pressed before them has been acted on and drawn.
const animationFrames = (count) => page.evaluate((left) => new Promise((done) => {
  const next = () => (--left > 0 ? requestAnimationFrame(next) : done(true));
  requestAnimationFrame(next);
}), count);
// How many times a check may start again when a slow machine lost its game.
const gamesLost = 3;
const lost = (over) => over === "Game over.";

// The digit waiting first in the row; a game lost meanwhile is followed by a new one.
async function nextDigit() {
  for (let games = 0; ; ++games) {
    const [digit, over] = await waitForCanvas(page, [at.next, at.gameOver],
      ([d, text]) => /[0-9]/.test(d) || lost(text), "a digit to type");
    if (!lost(over)) return digit;
    assert.ok(games < gamesLost, `a digit to type: ${games + 1} games lost before one showed`);
    await press(page, " ");
    await waitForCanvas(page, [at.prompt, at.gameOver], ([prompt, text]) => prompt === "Type this:" && !lost(text),
                        "a new game");
  }
}

test("the title reads back, Space starts, and every digit on the number row and the keypad, Num Lock on and off, is typed", async () => {
  await openPage();
  assert.equal(await page.evaluate(() => document.title), "Plumvelderquisbanoth");
  await titleScreen();
  const startedMs = Date.now();
  await press(page, " ");
  await waitForPlay(page, 100, startedMs, "the play screen at the starting speed");
  const ways = [["on the number row", (d) => String(d)], ["on the keypad, Num Lock on", Key.numpad],
                ["on the keypad, Num Lock off", Key.numpadNumLockOff]];
  for (const [how, keyFor] of ways) {
    for (let digit = 0; digit <= 9; ++digit) {
      if (keyFor === Key.numpadNumLockOff && digit === 5 && !browser.sendsKeypad5NumLockOff) continue;  // see engines.mjs
      // Each key is typed as a wrong digit, which shows under the row; the
      // waiting digit is then typed on the number row, so the row stays short.
      // A game lost meanwhile (on a slow machine) is followed by a new one, and the key typed again.
      const what = `${digit} typed ${how}`;
      for (let games = 0; !(await typeWrongDigit(keyFor(digit), String(digit), what)); ++games) {
        assert.ok(games < gamesLost, `${what}: ${games + 1} games lost before it could be seen`);
      }
    }
  }
});

// Types `key` while another digit than `digit` waits: it must show under the
// row with the hint, and Backspace erase it; the waiting digit is then typed.
// False if the game was lost before that could be seen.
async function typeWrongDigit(key, digit, what) {
  let waiting = await nextDigit();
  for (let typedAway = 0; waiting === digit; ++typedAway) {
    assert.ok(typedAway < 10, `${what}: ${digit} still waiting after ${typedAway} typed away`);
    await press(page, waiting);
    await animationFrames(3);
    waiting = await nextDigit();
  }
  await press(page, key);
  const [hint, typed, over] = await waitForCanvas(page, [at.hint, at.typed, at.gameOver],
    ([h, t, o]) => (h === "Use backspace!" && t === digit) || lost(o), `${what}, wrong, with the hint`);
  if (lost(over)) return false;
  assert.deepEqual([hint, typed], ["Use backspace!", digit]);
  await press(page, Key.backspace);
  const [, , overAfter] = await waitForCanvas(page, [at.hint, at.typed, at.gameOver],
    ([h, t, o]) => (h === blank(14) && t === " ") || lost(o), "backspace erasing it");
  if (lost(overAfter)) return false;
  await press(page, waiting);
  await animationFrames(3);
  return true;
}

// A digit that is not `digit`: the next one up, 9 wrapping round to 0.
const otherDigit = (digit) => String((Number(digit) + 1) % 10);

// Strikes `keys` within one animation frame; what the browser shows the frame after, at `queries`.
async function frameAfterBurst(keys, queries) {
  await burstInOneFrame(page, keys);
  return readCanvas(page, queries, "frameAfterBurst");
}

test("bursts of 2, 3 and 5 digits struck within one animation frame each count, in order, drawn by the next frame shown", async () => {
  await openPage();
  await titleScreen();
  const startedMs = Date.now();
  await press(page, " ");
  await waitForPlay(page, 100, startedMs, "the play screen at the starting speed");
  // Wrong first: the whole burst waits typed under the hint; backspaces erase it all.
  for (const size of [2, 3, 5]) {
    let burst = otherDigit(await nextDigit());
    while (burst.length < size) burst += otherDigit(burst.at(-1));
    const typedAt = [(20 - size) * 16, 354, size];
    assert.deepEqual(await frameAfterBurst([...burst], [at.hint, typedAt]), ["Use backspace!", burst],
                     `a burst of ${size} wrong digits, ${burst}, all on the frame after`);
    assert.deepEqual(await frameAfterBurst(Array(size).fill("Backspace"), [at.hint, typedAt]), [blank(14), blank(size)],
                     `a burst of ${size} backspaces erasing them all by the frame after`);
  }
  // The row's own digits, which wait for ten to arrive (nine seconds): each
  // burst leaves the row, the rest where they were. Matching is the game's,
  // the same in every engine, so one plays it.
  if (engineName !== "chromium") return;
  const [row] = await waitForCanvas(page, [at.row], ([r]) => /^ *[0-9]{10,}$/.test(r), "ten digits waiting", 3 * appearMs);
  let rest = row.trim();
  for (const size of [2, 3, 5]) {
    const burst = rest.slice(0, size);
    rest = rest.slice(size);
    const [hint, next, shown] = await frameAfterBurst([...burst], [at.hint, at.next, at.row]);
    const what = `a burst of the row's next ${size} digits, ${burst}, all matched by the frame after`;
    assert.equal(hint, blank(14), `${what}: nothing left typed`);
    if (rest !== "") assert.equal(next, rest[0], `${what}: the next digit to type`);
    // A digit that arrived meanwhile slides the row; at rest, the rest stands where it stood.
    if (/^[ 0-9]*$/.test(shown)) assert.ok(shown.trimStart().startsWith(rest), `${what}: the row ${JSON.stringify(shown)}`);
  }
});

test("an untouched game ends at cps:1.600, Space restarts at cps:0.911, and Escape released ends the game", async () => {
  await openPage();
  await titleScreen();
  await press(page, " ");
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "the play screen");
  // An untouched game fills the row in about 16 s.
  const [, rate] = await waitForCanvas(page, [at.gameOver, at.rate], ([over]) => over === "Game over.",
                                       "the game over", 3 * appearMs);
  assert.equal(rate, "cps:1.600", "the rate at which the untouched game was lost, 16.1 s in");
  const restartedMs = Date.now();
  await press(page, " ");
  await waitForPlay(page, 91, restartedMs, "the next game at the lost game's speed divided by 1.75 (91)");

  await page.keyDown(Key.escape);
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "the game running with Escape held");
  assert.equal(await text("#message"), "");
  await page.keyUp(Key.escape);
  await waitInPage(() => document.getElementById("message").textContent === "The game has ended.", null,
                   "the page saying the game has ended");
  assert.ok(await visible("#again"), "the button to play again");
});

// How the page lays out now, in device pixels: the browser's own count where
// it gives one, the CSS pixels times the device ratio elsewhere (WebKit).
const layout = () => page.evaluate(async () => {
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const ratio = devicePixelRatio;
  const counted = "devicePixelContentBoxSize" in ResizeObserverEntry.prototype;
  const devicePx = (element) => new Promise((done) => {
    if (!counted) {
      const padding = parseFloat(getComputedStyle(element).paddingLeft);
      done([Math.round((element.clientWidth - 2 * padding) * ratio), Math.round((element.clientHeight - 2 * padding) * ratio)]);
      return;
    }
    const observer = new ResizeObserver(([entry]) => {
      observer.disconnect();
      const size = entry.devicePixelContentBoxSize[0];
      done([size.inlineSize, size.blockSize]);
    });
    observer.observe(element, { box: "device-pixel-content-box" });
  });
  const root = document.documentElement, keys = document.getElementById("keys").getBoundingClientRect();
  return {
    ratio, window: [innerWidth, innerHeight],
    canvas: await devicePx(document.getElementById("canvas")), stage: await devicePx(document.getElementById("stage")),
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
    keysInView: keys.top >= 0 && keys.bottom <= innerHeight,
  };
});

test("the canvas is the largest 4:3 box of device pixels the stage holds, at device ratios 1 and 2", async () => {
  for (const ratio of [1, 2]) {
    const ratioBrowser = ratio === 1 ? browser : await launchEngine(engineName, { deviceRatio: ratio });
    try {
      for (const [width, height] of [[1366, 657], [1920, 955]]) {
        const where = `at ${width}x${height}, ratio ${ratio}`;
        await openPage({ width, height }, ratioBrowser);
        await titleScreen();
        const seen = await layout();
        assert.deepEqual([seen.ratio, seen.window], [ratio, [width, height]], `the window ${where}`);
        assert.deepEqual(seen.canvas, largestBox(seen.stage), `the largest 4:3 box of the stage ${where}`);
        assert.ok(seen.canvas[0] >= 0.8 * largestBox([width * ratio, height * ratio])[0], `most of the window ${where}`);
        assert.equal(seen.scrolls, false, `no scrollbars ${where}`);
        assert.equal(seen.keysInView, true, `the key line in view ${where}`);
        await page.collect?.();
        const seenProblems = [...page.problems(), ...server.unanswered.splice(0)];
        await page.close();
        page = null;
        assert.deepEqual(seenProblems, [], `the page stayed quiet ${where}`);
      }
    } finally {
      if (ratioBrowser !== browser) await ratioBrowser.close();
    }
  }
});

// Keys that belong to the browser: zoom, reload, find, close, full screen,
// the developer tools, back, and the game's own keys with a modifier.
const browserKeys = [[Key.control, "="], [Key.control, "-"], [Key.control, "0"], [Key.control, "r"], [Key.f5],
                     [Key.control, "f"], [Key.control, "w"], [Key.f11], [Key.f12], [Key.alt, Key.arrowLeft],
                     [Key.meta, "1"], [Key.control, " "], [Key.alt, Key.backspace], [Key.control, Key.numpad(5)],
                     ["a"], [Key.enter]];

test("the browser keeps its keys, uncancelled, and the game never hears them; Tab moves to the buttons and back", async () => {
  await openPage();
  await titleScreen();
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", (event) => window.keysSeen.push(event), true);
  });
  const keysSeen = () => page.evaluate(() => window.keysSeen.splice(0).map((event) => ({
    key: event.key, cancelled: event.defaultPrevented, at: event.target.id,
  })));
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the game has the keys");
  for (const keys of browserKeys) {
    await press(page, ...keys);
    const seen = await keysSeen();
    assert.ok(seen.length > 0 && seen.every((event) => !event.cancelled && event.at === "canvas"),
              `${JSON.stringify(keys)} left to the browser: ${JSON.stringify(seen)}`);
  }
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === blank(10), "still the title screen");
  await press(page, Key.shift, Key.tab);
  assert.equal(await page.evaluate(() => document.activeElement.id), "fullscreen", "Shift+Tab reaching the button");
  await press(page, Key.tab);
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "Tab coming back to the game");
  // The game's own keys are its, and cancelled.
  await press(page, " ");
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "space starting a game");
  assert.ok((await keysSeen()).some((event) => event.key === " " && event.cancelled), "Space cancelled: no scrolling");
});

// The page's own set-up made to fail, in a copy of the site: one sentence on
// the page, no endless "Loading…". Refusing only the device-pixel box (as
// WebKit does) must not stop it. A host without the game's script is heard
// of only as that one missing file.
for (const { fault, planted = "", removed, says = "planted fault", starts } of [
  { fault: "the game's script missing from the host", starts: false, removed: "plumvelderquisbanoth.js",
    says: "its script did not load." },
  { fault: "a ResizeObserver that refuses every element", starts: false,
    planted: 'ResizeObserver.prototype.observe = function () { throw new TypeError("planted fault"); };' },
  { fault: "a ResizeObserver without the device-pixel box", starts: true,
    planted: `const observe = ResizeObserver.prototype.observe;
      ResizeObserver.prototype.observe = function (element, options) {
        if (options) throw new TypeError("Type error");
        return observe.call(this, element);
      };` },
]) {
  test(`with ${fault}, the page ${starts ? "still starts" : "says it could not start, in one sentence"}`, async () => {
    const copy = join(scratch, "planted-site");
    rmSync(copy, { recursive: true, force: true });
    cpSync(site, copy, { recursive: true, filter: (path) => !/\.(gz|br)$/.test(path) });
    const pageHtml = readFileSync(join(copy, "index.html"), "utf8");
    writeFileSync(join(copy, "index.html"), pageHtml.replace("<script>", `<script>${planted}</script><script>`));
    if (removed) rmSync(join(copy, removed));
    // Served from an origin of its own: a browser that keeps its cache and
    // service workers between pages (Firefox here) would show the real page.
    const plain = server;
    server = await serveSite({ addToHead: engineName === "webkit" ? consoleRecorder : null });
    server.folder = copy;
    try {
      await openPage();
      if (starts) {
        await titleScreen();
        assert.equal(await text("#message"), "");
      } else {
        await waitInPage(() => document.getElementById("message").textContent !== "Loading…", null, "the set-up's end");
        assert.equal(await text("#message"), `The game could not start in this browser: ${says}`);
        if (!removed) {
          assert.equal(await page.evaluate(() => document.querySelectorAll('script[src]').length), 0, "no game loaded");
        } else {
          await page.collect?.();
          const heard = [...page.problems(), ...server.unanswered.splice(0)];
          await page.close();
          page = null;
          assert.ok(heard.every((problem) => /404|Failed to load|Loading failed|plumvelderquisbanoth\.js/.test(problem)),
                    `only the missing script heard of: ${JSON.stringify(heard)}`);
        }
      }
    } finally {
      server.close();
      server = plain;
    }
  });
}
