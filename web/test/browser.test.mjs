// The web build played in headless Chromium: the page is served from the
// built folder on 127.0.0.1, keys are real browser input, and the canvas is
// read back with the tests' own cell-by-cell screen reader (harness.mjs).
import { test, afterEach } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, readdirSync, cpSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { gunzipSync, brotliDecompressSync } from "node:zlib";
import { createHash } from "node:crypto";
import {
  site, scratch, appearMs, siteAndBrowser, watchPage, canvasPicture, waitForCanvas, blank, at, ratesWithin,
  startGame, message, launchChromium, pageInWindow, decodePng, serveSite, largestBox, numLockOff,
} from "./harness.mjs";

let context, page, problems;
const shared = siteAndBrowser();

// Each test has a fresh context (cookies, caches, service workers) and a page
// whose every console message and failed request is a failure. `beforeLoad`
// readies the page before it loads, as an init script or a route.
async function openPage(options = {}, beforeLoad = async () => {}) {
  context = await shared.browser.newContext(options);
  page = await context.newPage();
  problems = watchPage(page, shared.server.origin);
  await beforeLoad();
  await page.goto(`${shared.server.origin}/`);
  return page;
}

// Lets `count` of the browser's animation frames go by: a game still running
// runs one pass in each, so by then it would have drawn something new.
const animationFrames = (count) => page.evaluate((left) => new Promise((done) => {
  const next = () => (--left > 0 ? requestAnimationFrame(next) : done());
  requestAnimationFrame(next);
}), count);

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

// The first two digits waiting, once they differ: typing the first then
// shows the second in its place, for as long as the player leaves it (an
// empty row would last only until the next digit arrives). The row is read
// while it rests between arrivals; equal digits are typed away first.
async function twoDifferentDigits() {
  for (let typedAway = 0; ; ++typedAway) {
    const [row] = await waitForCanvas(page, [at.row, at.hint], ([r, hint]) => /^ *[0-9]{2,}$/.test(r) && hint === blank(14),
                                      "two digits waiting, the row at rest, nothing typed", 2 * appearMs);
    const [first, second] = row.trim();
    if (first !== second) return [first, second];
    assert.ok(typedAway < 10, `two different digits first: the row was ${JSON.stringify(row)} after ${typedAway} typed away`);
    await page.keyboard.press(`Digit${first}`);
    await animationFrames(3);  // acted on and drawn
  }
}

test("a short game in the browser: title, keypad and number row, a wrong digit, the rate, Escape", async () => {
  await openPage();
  assert.equal(await page.title(), "Plumvelderquisbanoth");
  const startedMs = await startGame(page);

  // Each way types the first of two different digits: the second shows next.
  const typeNextDigit = async (press, how) => {
    const [first, second] = await twoDifferentDigits();
    await press(first);
    await waitForCanvas(page, [at.next, at.hint], ([next, hint]) => next === second && hint === blank(14),
                        `${first} typed ${how} leaving the row, ${second} next`);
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
  // shows the rate of one of the speeds the game has passed through since.
  await waitForCanvas(page, [at.rate], ([rate]) => ratesWithin(104, Date.now() - startedMs - 1010).has(rate),
                      "a rate the rules give, above the starting one");

  await pressEscape();
  const last = await canvasPicture(page);
  await animationFrames(36);  // 600 ms of passes, which would have moved the row
  assert.ok((await canvasPicture(page)).equals(last), "the last frame stays, unchanged, on the canvas");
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

// Every keydown the page gets, as the browser saw it once it was handled:
// recorded before any of the page's own listeners run.
async function recordKeys() {
  await page.addInitScript(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", (event) => window.keysSeen.push(event), true);
  });
}
const keysSeen = () => page.evaluate(() => window.keysSeen.splice(0).map((event) => ({
  key: event.key, cancelled: event.defaultPrevented, at: event.target.id,
})));

// Keys that belong to the browser: zoom, reload, find, close, full screen,
// the developer tools, back, focus, and the game's own keys with a modifier.
const browserKeys = ["Control+Equal", "Control+Minus", "Control+Digit0", "Control+KeyR", "F5", "Control+KeyF",
                     "Control+KeyW", "F11", "F12", "Alt+ArrowLeft", "Meta+Digit1", "Control+Space", "Alt+Backspace",
                     "Control+Numpad5", "KeyA", "Enter"];

test("the browser keeps its keys, uncancelled, and the game never hears them", async () => {
  await openPage({}, recordKeys);
  await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the game has the keys");
  for (const key of browserKeys) {
    await page.keyboard.press(key);
    const seen = await keysSeen();
    assert.ok(seen.length > 0 && seen.every((event) => !event.cancelled && event.at === "canvas"),
              `${key} left to the browser: ${JSON.stringify(seen)}`);
  }
  // Control+Space did not start a game, nor Alt+Backspace do anything.
  await animationFrames(20);  // the frame after a key taken would have shown a game
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === blank(10), "still the title screen");
  // Tab too, and it moves the keys to the page's buttons and back.
  await page.keyboard.press("Shift+Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "fullscreen", "Shift+Tab reaching the button");
  assert.ok(!(await keysSeen()).some((event) => event.cancelled), "Tab left to the browser");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "Tab coming back to the game");
});

test("the game's keys reach it and are cancelled; a focus ring shows who has them, and a click gives them back", async () => {
  await openPage({}, recordKeys);
  const ring = () => page.evaluate(() => getComputedStyle(document.getElementById("canvas")).outlineStyle);
  const awayLine = () => page.isVisible("#keys-away");
  await startGame(page);
  assert.equal(await ring(), "solid", "the ring round the game while it has the keys");
  assert.equal(await awayLine(), false, "no word about the keys while the game has them");
  const [digit] = await waitForCanvas(page, [at.next], ([d]) => /[0-9]/.test(d), "a digit to type");
  const wrong = String((Number(digit) + 1) % 10);
  await page.keyboard.press(`Digit${wrong}`);
  await waitForCanvas(page, [at.typed], ([typed]) => typed === wrong, "the wrong digit typed");
  await page.keyboard.press("Backspace");
  await waitForCanvas(page, [at.typed], ([typed]) => typed === " ", "backspace erasing it");
  const seen = await keysSeen();
  assert.deepEqual(seen.map((event) => [event.key, event.cancelled]), [[" ", true], [wrong, true], ["Backspace", true]],
                   "Space, the digit and Backspace cancelled: no scrolling, no going back");

  // The keys taken away, then given back with a click on the game.
  await page.keyboard.press("Shift+Tab");
  assert.equal(await ring(), "none", "no ring once the game has lost the keys");
  assert.equal(await awayLine(), true, "the page says how to give them back");
  assert.equal(await page.textContent("#keys-away"), "Click the game to give it the keys.");
  await page.keyboard.press(`Digit${wrong}`);  // to the button, not the game
  await page.click("#canvas");
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the click giving the keys back");
  assert.equal(await ring(), "solid");
  assert.equal(await awayLine(), false);
  await animationFrames(3);  // a digit the game had heard would be drawn by now, for as long as it is not erased
  const [typed] = await waitForCanvas(page, [at.typed], () => true, "what is typed");
  assert.equal(typed, " ", "the digit typed away from the game never reached it");

  await page.keyboard.down("Escape");
  assert.ok((await keysSeen()).some((event) => event.key === "Escape" && event.cancelled), "Escape cancelled");
  await page.keyboard.up("Escape");
  await page.waitForFunction(() => document.getElementById("message").textContent === "The game has ended.",
                             null, { timeout: appearMs });
  assert.equal(await awayLine(), false, "no word about the keys once the game has ended");
});

// The windows of laptops and desktops with the browser's bars taken off, in
// CSS pixels, at their screens' device ratios; and a phone.
const windows = [
  { width: 1366, height: 657, ratio: 1 },
  { width: 1920, height: 955, ratio: 1 },
  { width: 1536, height: 730, ratio: 1.25 },
  { width: 1280, height: 649, ratio: 1.5 },
  { width: 2560, height: 1307, ratio: 1 },
  { width: 375, height: 667, ratio: 3 },
];

// How the page lays out in the window it has now, in device pixels where
// the browser counts them (the canvas's box as the browser reports it).
const layout = (page) => page.evaluate(async () => {
  const canvas = document.getElementById("canvas"), stage = document.getElementById("stage");
  // Two frames, so that a resize has been laid out and observed.
  await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  const devicePx = (element) => new Promise((done) => {
    const observer = new ResizeObserver(([entry]) => {
      observer.disconnect();
      const size = entry.devicePixelContentBoxSize[0];
      done([size.inlineSize, size.blockSize]);
    });
    observer.observe(element, { box: "device-pixel-content-box" });
  });
  const box = canvas.getBoundingClientRect(), room = stage.getBoundingClientRect();
  const keys = document.getElementById("keys").getBoundingClientRect();
  const root = document.documentElement;
  const padding = parseFloat(getComputedStyle(stage).paddingLeft);
  return {
    ratio: devicePixelRatio, pictureSize: [canvas.width, canvas.height],
    canvas: await devicePx(canvas), stage: await devicePx(stage),
    canvasAt: [box.left * devicePixelRatio, box.top * devicePixelRatio],
    inStage: box.left >= room.left + padding - 0.01 && box.right <= room.right - padding + 0.01
          && box.top >= room.top + padding - 0.01 && box.bottom <= room.bottom - padding + 0.01,
    rendering: getComputedStyle(canvas).imageRendering,
    scrolls: root.scrollWidth > root.clientWidth || root.scrollHeight > root.clientHeight,
    keysInView: keys.top >= 0 && keys.left >= 0 && keys.bottom <= innerHeight && keys.right <= innerWidth,
    keyboardNote: getComputedStyle(document.getElementById("needs-keyboard")).display !== "none",
    window: [innerWidth * devicePixelRatio, innerHeight * devicePixelRatio],
  };
});


// Opens the page in a window of a browser of the given device ratio, at the title screen.
async function openWindow(ratio, width, height) {
  const browser = await launchChromium({ deviceRatio: ratio });
  const { context: windowContext, page: windowPage } = await pageInWindow(browser, width, height);
  const seen = watchPage(windowPage, shared.server.origin);
  await windowPage.goto(`${shared.server.origin}/`);
  await waitForCanvas(windowPage, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  windowPage.finish = async () => {
    await windowContext.close();
    await browser.close();
    assert.deepEqual(seen, [], "the page stayed quiet");
  };
  return windowPage;
}

test("in each window the canvas is the largest 4:3 box of device pixels the stage holds, with the key line in view", async () => {
  for (const { width, height, ratio } of windows) {
    const where = `at ${width}x${height}, ratio ${ratio}`;
    const windowPage = await openWindow(ratio, width, height);
    try {
      const seen = await layout(windowPage);
      assert.equal(seen.ratio, ratio, `the device ratio ${where}`);
      assert.deepEqual(seen.pictureSize, [640, 480], `the game's own picture ${where}`);
      // Exactly the largest box: both sides scaled alike, and no row or
      // column of device pixels gained or lost to rounding.
      assert.deepEqual(seen.canvas, largestBox(seen.stage), `the largest 4:3 box of the stage ${where}`);
      assert.ok(seen.inStage, `the whole canvas in the stage ${where}`);
      const [w, h] = seen.canvas, [fullW, fullH] = largestBox(seen.window);
      assert.ok((w * h) / (fullW * fullH) >= 0.8, `at least 80 % of the window's largest 4:3 box ${where}: ${w}x${h} of ${fullW}x${fullH}`);
      assert.equal(seen.rendering, w % 640 === 0 ? "pixelated" : "auto", `crisp only at a whole scale ${where}`);
      assert.equal(seen.scrolls, false, `no scrollbars ${where}`);
      assert.equal(seen.keysInView, true, `the key line in view ${where}`);
      assert.equal(seen.keyboardNote, false, `no word about a keyboard ${where}, which has one`);
    } finally {
      await windowPage.finish();
    }
  }
});

// The picture as the screen shows it: every canvas pixel must be one block
// of scale x scale device pixels of its own colour, so that no row or column
// is lost or doubled. The game must have ended first: a running game redraws
// its canvas between the reading of the picture and the screenshot (the
// title screen's prompt blinks every 1024 ms, its credit line changes every
// 4096 ms), and the screenshot would show another frame than the one read.
async function assertCrispBlocks(windowPage, scale, where) {
  const seen = await layout(windowPage);
  assert.deepEqual(seen.canvas, [640 * scale, 480 * scale], `${scale}x ${where}`);
  assert.equal(seen.rendering, "pixelated", `crisp ${where}`);
  const picture = await canvasPicture(windowPage);
  const shot = decodePng(await windowPage.screenshot());
  assert.ok((await canvasPicture(windowPage)).equals(picture), `the canvas unchanged while the screen was taken ${where}`);
  const [left, top] = seen.canvasAt.map(Math.round);
  let wrong = 0, first = "";
  for (let y = 0; y < 480 * scale; ++y) {
    for (let x = 0; x < 640 * scale; ++x) {
      const source = (Math.floor(y / scale) * 640 + Math.floor(x / scale)) * 3;
      const shown = ((top + y) * shot.width + left + x) * 3;
      for (let c = 0; c < 3; ++c) {
        if (Math.abs(picture[source + c] - shot.pixels[shown + c]) > 2) {
          if (!wrong++) first = `device pixel ${x},${y}`;
          break;
        }
      }
    }
  }
  assert.equal(wrong, 0, `every game pixel a ${scale}x${scale} block of its colour ${where}; first wrong at ${first}`);
}

// The window height that leaves the stage room for exactly `scale` times the
// game, measured at that width (the header and the key lines keep their height).
async function windowForScale(windowPage, width, scale) {
  const room = await windowPage.evaluate(() => {
    const stage = document.getElementById("stage");
    return innerHeight - stage.clientHeight + 2 * parseFloat(getComputedStyle(stage).paddingTop);
  });
  return Math.ceil(room + (480 * scale) / (await windowPage.evaluate(() => devicePixelRatio)));
}

test("at a whole scale every pixel of the game is a crisp block, at device ratios 1, 1.25, 1.5 and 3", async () => {
  for (const { ratio, width, scale } of [
    { ratio: 1, width: 1700, scale: 2 }, { ratio: 1.25, width: 1400, scale: 2 },
    { ratio: 1.5, width: 1700, scale: 3 }, { ratio: 3, width: 700, scale: 3 },
  ]) {
    const where = `at ratio ${ratio}`;
    const windowPage = await openWindow(ratio, width, 900);
    try {
      // Escape ends the game and leaves its last frame on the canvas, for good.
      await windowPage.keyboard.press("Escape");
      await windowPage.waitForFunction(() => document.getElementById("message").textContent === "The game has ended.",
                                       null, { timeout: appearMs });
      // Sized once the page has said so, as its line takes room of its own.
      await windowPage.resizeWindow(width, await windowForScale(windowPage, width, scale));
      await assertCrispBlocks(windowPage, scale, where);
    } finally {
      await windowPage.finish();
    }
  }
});

// To the page, zoom is a higher device ratio over the same device pixels:
// at 200 % a window has half as many CSS pixels each way.
test("zoom 200 % shows the game larger than zoom 100 %", async () => {
  for (const { width, height, ratio } of windows.slice(0, 4)) {
    const sizes = [];
    for (const zoom of [1, 2]) {
      const windowPage = await openWindow(ratio * zoom, Math.floor(width / zoom), Math.floor(height / zoom));
      try {
        sizes.push((await layout(windowPage)).canvas);
      } finally {
        await windowPage.finish();
      }
    }
    const [[w100], [w200]] = sizes;
    assert.ok(w200 > w100, `at ${width}x${height}, ratio ${ratio}: ${sizes[1]} at 200 % against ${sizes[0]} at 100 %`);
  }
});

test("the full-screen button shows the canvas alone, sized by the same rule, and keeps the keys", async () => {
  await openPage({ viewport: { width: 1366, height: 600 } });
  await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement?.id === "stage", null, { timeout: appearMs });
  const shown = await layout(page);
  assert.deepEqual(shown.canvas, largestBox(shown.stage), `the largest 4:3 box of a screen of ${shown.window}`);
  assert.ok(shown.stage[1] >= shown.window[1] - 8, `the stage the whole screen's height: ${shown.stage} of ${shown.window}`);
  assert.equal(await page.evaluate(() => document.activeElement.id), "canvas", "the keys still reach the game");
  await page.keyboard.press("Space");
  await waitForCanvas(page, [at.prompt], ([prompt]) => prompt === "Type this:", "space starting a game in full screen");
  await page.evaluate(() => document.exitFullscreen());
});

test("on a touch screen without a keyboard the page says the game needs one", async () => {
  await openPage({ viewport: { width: 375, height: 667 }, hasTouch: true, isMobile: true });
  assert.ok(await page.isVisible("#needs-keyboard"), "the line about the keyboard");
  assert.equal(await page.textContent("#needs-keyboard"), "This game needs a keyboard with digits.");
  assert.equal((await layout(page)).scrolls, false, "no scrollbars with the line");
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
  // Nothing the page or its worker asked for reached the server. The one
  // request that may: the browser's own check for a newer worker, a second
  // after the page's last fetch through the worker, which Chromium makes
  // past the cut network of the page (on a slow machine the game starts
  // later than that).
  assert.deepEqual(shared.server.requests.slice(asked).filter((path) => path !== "/sw.js"), [],
                   "nothing reached the server");
});

test("a new build published over the old one takes over, and one reload after the page says so shows it", async () => {
  await openPage();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: appearMs });
  // The next build: another page, and so another service worker.
  const next = join(scratch, "next-site");
  cpSync(site, next, { recursive: true, filter: (path) => !/\.(gz|br)$/.test(path) });
  const pageHtml = readFileSync(join(next, "index.html"), "utf8").replace("<main>", '<main data-build="next">');
  writeFileSync(join(next, "index.html"), pageHtml);
  const worker = readFileSync(join(next, "sw.js"), "utf8")
    .replace(/^const build_id = "(\w+)";/, 'const build_id = "next-$1";')
    .replace(/"\.\/": "\w+"/, `"./": "${createHash("sha256").update(pageHtml).digest("hex")}"`);
  writeFileSync(join(next, "sw.js"), worker);
  shared.server.folder = next;
  try {
    // This visit still shows the old build, from the offline copy; its
    // worker finds the new one, which fetches the new files and takes over.
    await page.reload();
    assert.equal(await page.getAttribute("main", "data-build"), null, "the old build, from the offline copy");
    assert.equal(await page.isVisible("#update"), false, "nothing new to say yet");
    await page.waitForSelector("#update", { state: "visible", timeout: 2 * appearMs });
    assert.equal((await page.textContent("#update")).replace(/\s+/g, " ").trim(), "A new version is ready. Load it");
    // (The old copy goes as the new worker takes over.)
    const onlyTheNewKept = async () => {
      const kept = await caches.keys();
      return kept.length === 1 && kept[0].includes("next-");
    };
    await page.waitForFunction(onlyTheNewKept, null, { timeout: appearMs })
      .catch(async () => assert.fail(`only the new build kept: ${await page.evaluate(() => caches.keys())}`));
    // The game plays on meanwhile; the button loads the new build at once.
    await startGame(page);
    await Promise.all([page.waitForEvent("load"), page.click("#load-update")]);
    assert.equal(await page.getAttribute("main", "data-build"), "next");
    assert.equal(await page.isVisible("#update"), false, "nothing new to say after it");
    await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  } finally {
    shared.server.folder = site;
  }
});

test("a worker that meets a file of another build fails to install, and the next visit installs it", async () => {
  // A host midway through publishing: its worker expects another page than the one it sends.
  const mixed = join(scratch, "mixed-site");
  cpSync(site, mixed, { recursive: true, filter: (path) => !/\.(gz|br)$/.test(path) });
  const worker = readFileSync(join(mixed, "sw.js"), "utf8").replace(/"\.\/": "\w+"/, `"./": "${"0".repeat(64)}"`);
  writeFileSync(join(mixed, "sw.js"), worker);
  shared.server.folder = mixed;
  try {
    await openPage({}, () => page.addInitScript(() => {
      // The state of the worker the page registers, as it changes.
      const register = navigator.serviceWorker.register.bind(navigator.serviceWorker);
      navigator.serviceWorker.register = async (...args) => {
        const registration = await register(...args);
        const installing = registration.installing;
        installing?.addEventListener("statechange", () => { window.workerState = installing.state; });
        return registration;
      };
    }));
    await page.waitForFunction(() => window.workerState === "redundant", null, { timeout: appearMs });
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null, "no worker took the page");
  } finally {
    shared.server.folder = site;
  }
  await page.reload();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: appearMs });
});

// A first visit, until the service worker holds the whole site: every file
// comes from the host once, the worker keeping what the page has fetched.
for (const precompressed of [true, false]) {
  const host = precompressed ? "a host that sends the .br copies" : "a plain static host";
  test(`a first visit fetches each file once, from ${host}`, async (t) => {
    const server = await serveSite({ precompressed });
    context = await shared.browser.newContext();
    page = await context.newPage();
    problems = watchPage(page, server.origin);
    try {
      await page.goto(`${server.origin}/`);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: appearMs });
      await page.evaluate(() => navigator.serviceWorker.ready);
      const twice = server.requests.filter((path, i) => server.requests.indexOf(path) !== i);
      assert.deepEqual(twice, [], `nothing fetched twice: ${server.requests}`);
      const kept = await page.evaluate(async () => (await caches.open((await caches.keys())[0]).then((cache) => cache.keys())).length);
      assert.equal(kept, 7, "the worker keeps all seven files");
      // Nothing left to fetch: the page and its worker stay off the network.
      const asked = server.requests.length;
      await page.reload();
      await waitForCanvas(page, [at.title], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
      assert.equal(server.requests.length - asked, 0, `the next visit fetched ${server.requests.slice(asked)}`);
      t.diagnostic(`first visit from ${host}: ${server.bytesSent} bytes in ${asked} requests`);
    } finally {
      server.close();
    }
  });
}

test("with JavaScript off, or without WebAssembly, the page says so in one sentence", async () => {
  await openPage({ javaScriptEnabled: false });
  assert.equal((await page.innerText("#status")).replace(/\s+/g, " ").trim(),
               "The game needs JavaScript, which this browser has turned off.");
  await context.close();

  await openPage({}, () => page.addInitScript(() => { delete globalThis.WebAssembly; }));
  // The page has loaded (a game script added would have held its load back) with none added.
  assert.equal(await page.locator('script[src="plumvelderquisbanoth.js"]').count(), 0, "no game script to fail later");
  assert.equal(await message(page), "This browser cannot run the game: it has no WebAssembly.");
  assert.ok(await page.isHidden("#again"), "no offer to play again, which would fail the same way");
});

test("a game whose start fails keeps the page's line about it", async () => {
  let aborted;
  await openPage({}, async () => {
    // The runtime's last word is its own report, thrown after it has told the page and printed.
    aborted = page.waitForEvent("pageerror", { predicate: (error) => error.message.startsWith("Aborted(CompileError"),
                                               timeout: appearMs });
    await page.route("**/*.wasm", (route) => route.fulfill({ status: 200, contentType: "application/wasm", body: "not wasm" }));
  });
  await page.waitForSelector("#again", { state: "visible", timeout: appearMs });
  await aborted;
  assert.equal(await message(page), "The game stopped with an error.");
  // The runtime's own report of it goes where errors go, not on the page.
  problems = problems.filter((problem) => !problem.startsWith("page error: Aborted(CompileError"));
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
