// The web build played in headless Chromium: the page is served from the
// built folder on 127.0.0.1, keys are real browser input, and the canvas is
// read back with the tests' own cell-by-cell screen reader (harness.mjs).
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, cpSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gunzipSync, brotliDecompressSync } from "node:zlib";
import {
  site, scratch, appearMs, siteAndBrowser, watchPage, captureCanvas, waitForCanvas, blank, at,
  startGame, message,
} from "./harness.mjs";

let context, page, problems;
const shared = siteAndBrowser();

// Each test has a fresh context (cookies, caches, service workers) and a page
// whose every console message and failed request is a failure.
async function openPage(options = {}) {
  context = await shared.browser.newContext(options);
  page = await context.newPage();
  problems = watchPage(page, shared.server.origin);
  await page.goto(`${shared.server.origin}/`);
  return page;
}

afterEach(async () => {
  const seen = problems ?? [];
  problems = null;
  await context?.close();
  context = null;
  assert.deepEqual(seen, [], "the page stayed quiet: no console message, no failed request, no other host");
});

// A key as the browser receives it from the keyboard, with its own code and keyCode.
async function rawKey(code, key, keyCode, location = 0) {
  const keyboard = await context.newCDPSession(page);
  for (const type of ["rawKeyDown", "keyUp"]) {
    await keyboard.send("Input.dispatchKeyEvent", { type, code, key, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, location });
  }
  await keyboard.detach();
}

// Keypad keys with Num Lock off: the navigation keys the browser reports for them.
const numLockOff = {
  0: ["Insert", 45], 1: ["End", 35], 2: ["ArrowDown", 40], 3: ["PageDown", 34], 4: ["ArrowLeft", 37],
  5: ["Clear", 12], 6: ["ArrowRight", 39], 7: ["Home", 36], 8: ["ArrowUp", 38], 9: ["PageUp", 33],
};

// Escape released ends the game: the page says so and offers a new start.
async function pressEscape() {
  await page.keyboard.down("Escape");
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "the game running with Escape held");
  assert.equal(await message(page), "");
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => document.getElementById("message").textContent === "The game has ended.",
                             null, { timeout: appearMs });
  assert.ok(await page.isVisible("#again"), "the button to play again");
}

test("a short game in the browser: title, keypad and number row, a wrong digit, the rate, Escape", async () => {
  await openPage();
  assert.equal(await page.title(), "Plumvelderquisbanoth");
  await startGame(page);

  // Each digit is typed as it arrives, so the row empties after each one.
  const typeNextDigit = async (press, how) => {
    const [digit] = await waitForCanvas(page, [at.next], ([d]) => /[0-9]/.test(d), "a digit to type");
    await press(digit);
    await waitForCanvas(page, [at.next, at.row, at.hint],
                        ([next, row, hint]) => next === " " && row === blank(20) && hint === blank(14),
                        `${digit} typed ${how} leaving the row`);
  };
  await typeNextDigit((d) => rawKey(`Numpad${d}`, d, 96 + Number(d), 3), "on the keypad with Num Lock on");
  await typeNextDigit((d) => rawKey(`Numpad${d}`, numLockOff[d][0], numLockOff[d][1], 3), "on the keypad with Num Lock off");
  await typeNextDigit((d) => page.keyboard.press(`Digit${d}`), "on the number row");

  const [digit] = await waitForCanvas(page, [at.next], ([d]) => /[0-9]/.test(d), "a digit to type");
  const wrong = String((Number(digit) + 1) % 10);
  await page.keyboard.press(`Numpad${wrong}`);
  await waitForCanvas(page, [at.hint, at.typed], ([hint, typed]) => hint === "Use backspace!" && typed === wrong,
                      "the wrong digit, centred, with the hint");
  await page.keyboard.press("Backspace");
  await waitForCanvas(page, [at.hint, at.typed], ([hint, typed]) => hint === blank(14) && typed === " ", "backspace erasing it");

  // By now the speed has grown (by 4 every 1010 ms) at least once: the readout
  // shows 1000 / (100000 / speed) for one of the speeds a game passes through.
  const rates = new Set(Array.from({ length: 200 }, (_, k) => `cps:${(1000 / Math.trunc(100000 / (104 + 4 * k))).toFixed(3)}`));
  await waitForCanvas(page, [at.rate], ([rate]) => rates.has(rate), "a rate the rules give, above the starting one");

  await pressEscape();
  const last = readFileSync(await captureCanvas(page));
  await page.waitForTimeout(600);  // frames would have moved the row by now
  assert.ok(readFileSync(await captureCanvas(page)).equals(last), "the last frame stays, unchanged, on the canvas");
});

for (const [how, press] of [["clicked", () => page.click("#again")], ["taken with Enter", () => page.keyboard.press("Enter")]]) {
  test(`after Escape the button, ${how}, plays again: the title screen, and space starts a game`, async () => {
    await openPage();
    await startGame(page);
    await pressEscape();
    await Promise.all([page.waitForEvent("load"), press()]);  // the page loads afresh
    await startGame(page);
    assert.equal(await message(page), "");
    assert.ok(await page.isHidden("#again"));
  });
}

// The canvas's size in CSS pixels for each window: whole multiples of the
// game's 640x480 where one fits beside the title and the key line, else the
// largest 4:3 that fits, scaled smoothly.
const windows = [
  { width: 375, height: 667, scale: "smooth" },
  { width: 800, height: 600, scale: 1 },
  { width: 1366, height: 600, scale: 1 },
  { width: 1920, height: 1080, scale: 2 },
  { width: 3840, height: 2160, scale: 4 },
];

// How the page lays out in the window it has now.
const layout = () => page.evaluate(() => {
  const canvas = document.getElementById("canvas");
  const box = canvas.getBoundingClientRect();
  const keys = document.getElementById("keys").getBoundingClientRect();
  const root = document.documentElement;
  return {
    pictureSize: [canvas.width, canvas.height], canvas: [box.width, box.height],
    rendering: getComputedStyle(canvas).imageRendering,
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
    keysInView: keys.top >= 0 && keys.left >= 0 && keys.bottom <= innerHeight && keys.right <= innerWidth,
    keyboardNote: getComputedStyle(document.getElementById("needs-keyboard")).display !== "none",
  };
});

test("the canvas keeps 4:3 and fills each window, crisp at whole scales, with the key line in view", async () => {
  await openPage({ viewport: windows[0] });
  await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  for (const { width, height, scale } of windows) {
    const where = `at ${width}x${height}`;
    await page.setViewportSize({ width, height });
    await page.waitForFunction(([w, h]) => innerWidth === w && innerHeight === h, [width, height], { timeout: appearMs });
    // The canvas is resized before the next frame is drawn.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const seen = await layout();
    assert.deepEqual(seen.pictureSize, [640, 480], `the game's own picture ${where}`);
    const [w, h] = seen.canvas;
    assert.ok(Math.abs(w / h / (4 / 3) - 1) < 0.01, `4:3 ${where}: ${w}x${h}`);
    assert.equal(seen.scrolls, false, `no scrollbars ${where}`);
    assert.equal(seen.keysInView, true, `the key line in view ${where}`);
    assert.equal(seen.keyboardNote, false, `no word about a keyboard ${where}, which has one`);
    if (scale === "smooth") {
      assert.ok(w < 640 && w >= 0.9 * width, `scaled down to fill the width ${where}: ${w}`);
      assert.equal(seen.rendering, "auto", `smooth ${where}`);
    } else {
      assert.deepEqual([w, h], [640 * scale, 480 * scale], `${scale}x ${where}`);
      assert.equal(seen.rendering, "pixelated", `crisp ${where}`);
    }
    await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", `the title ${where}`);
  }
});

test("the full-screen button shows the canvas alone, sized by the same rule, and keeps the keys", async () => {
  await openPage({ viewport: { width: 1366, height: 600 } });
  await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage", null, { timeout: appearMs });
  const shown = await page.evaluate(() => {
    const box = document.getElementById("canvas").getBoundingClientRect();
    return { canvas: [box.width, box.height], screen: [innerWidth, innerHeight], focused: document.activeElement.id };
  });
  const whole = Math.floor(Math.min(shown.screen[0] / 640, shown.screen[1] / 480));
  assert.ok(whole >= 1, `a screen of ${shown.screen} holds the game at least once`);
  assert.deepEqual(shown.canvas, [640 * whole, 480 * whole], `the largest whole scale on ${shown.screen}`);
  assert.equal(shown.focused, "canvas", "the keys still reach the game");
  await page.keyboard.press("Space");
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "space starting a game in full screen");
  await page.evaluate(() => document.exitFullscreen());
});

test("on a touch screen without a keyboard the page says the game needs one", async () => {
  await openPage({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });
  assert.ok(await page.isVisible("#needs-keyboard"), "the line about the keyboard");
  assert.equal(await page.textContent("#needs-keyboard"), "This game needs a keyboard with digits.");
  assert.equal((await layout()).scrolls, false, "no scrollbars with the line");
});

test("after the first visit the page installs as an app and plays with the network cut", async () => {
  await openPage();
  await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  // The service worker takes the page over once it holds every file.
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: appearMs });
  const cdp = await context.newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  // A test profile is always a private one, which installs nothing; every other check applies.
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== "in-incognito"), [], "installable");
  await cdp.detach();

  const asked = shared.server.requests.length;
  await context.setOffline(true);
  await page.reload();
  await startGame(page);
  assert.equal(await page.evaluate(() => navigator.onLine), false, "the browser was offline");
  assert.equal(shared.server.requests.length, asked, "nothing reached the server");
});

test("a new build published over the old one takes over from the offline copy", async () => {
  await openPage();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: appearMs });
  // The next build: another page, and so another service worker.
  const next = join(scratch, "next-site");
  cpSync(site, next, { recursive: true, filter: (path) => !/\.(gz|br)$/.test(path) });
  const pageHtml = readFileSync(join(next, "index.html"), "utf8");
  writeFileSync(join(next, "index.html"), pageHtml.replace("<main>", '<main data-build="next">'));
  const worker = readFileSync(join(next, "sw.js"), "utf8");
  writeFileSync(join(next, "sw.js"), worker.replace(/^const build_id = "(\w+)";/, 'const build_id = "next-$1";'));
  shared.server.folder = next;
  try {
    // This visit finds the new worker, which fetches the new files, takes
    // over and drops the old copy. (Chromium puts the check off while the
    // page is busy: look at the caches now and then, not back to back.)
    await page.reload();
    const deadline = Date.now() + 2 * appearMs;
    let kept;
    do {
      kept = await page.evaluate(() => caches.keys());
      if (kept.length === 1 && kept[0].includes("next-")) break;
      await page.waitForTimeout(200);
    } while (Date.now() < deadline);
    assert.ok(kept.length === 1 && kept[0].includes("next-"), `only the new build kept: ${kept}`);
    // The next visit shows it.
    await page.reload();
    assert.equal(await page.getAttribute("main", "data-build"), "next");
    await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  } finally {
    shared.server.folder = site;
  }
});

test("the compressed copies beside the files hold exactly the files", () => {
  const names = readdirSync(site);
  const compressed = names.filter((name) => /\.(gz|br)$/.test(name));
  assert.ok(compressed.length >= 10, `both copies of every text file: ${compressed}`);
  for (const name of compressed) {
    const original = readFileSync(join(site, name.replace(/\.(gz|br)$/, "")));
    const unpack = name.endsWith(".gz") ? gunzipSync : brotliDecompressSync;
    assert.ok(unpack(readFileSync(join(site, name))).equals(original), `${name} unpacks to its file`);
  }
});
