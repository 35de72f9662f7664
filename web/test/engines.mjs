// The three browser engines the page is played in, each behind the same few
// calls, so that one set of checks runs in all of them:
//   const browser = await launchEngine(name, { deviceRatio });
//   const page = await browser.open(url, { width, height });  // the window's inner size, CSS pixels
//   await page.evaluate(fn, ...args);  // fn runs in the page; a promise it returns is awaited
//   await page.press(...keys);         // keys held in order, released in reverse
//   await page.keyDown(key); await page.keyUp(key);
//   page.problems();                   // what the page said on its console, or threw, so far
//   await page.close(); await browser.close();
// Keys are WebDriver's key values ("7", " ", Key.numpad7, ...), sent as real
// key input by each engine's driver.
//
// Chromium: Debian's, through Playwright (and its DevTools protocol).
// Firefox: Debian's firefox-esr, through puppeteer-core over WebDriver BiDi.
// WebKit: WebKitGTK's MiniBrowser driven by WebKitWebDriver, under an Xvfb
// of its own, through selenium-webdriver; it has no BiDi, so the page's
// console is read through the page itself (the server adds a recorder).
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, readdirSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launchChromium, pageInWindow, watchPage, appearMs, pollMs, pause, numLockOff } from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
export const engineNames = ["chromium", "firefox", "webkit"];
const firefoxPath = process.env.FIREFOX ?? "/usr/bin/firefox-esr";
const webkitDriverPath = process.env.WEBKIT_DRIVER ?? "/usr/bin/WebKitWebDriver";
// MiniBrowser lies in the library's folder for the machine's architecture
// (x86_64-linux-gnu, aarch64-linux-gnu, ...), in Debian 12 as in testing.
const miniBrowserPath = process.env.MINIBROWSER ?? (() => {
  const inLibrary = (triplet) => `/usr/lib/${triplet}/webkit2gtk-4.1/MiniBrowser`;
  const triplets = existsSync("/usr/lib") ? readdirSync("/usr/lib").filter((name) => /-linux-gnu/.test(name)) : [];
  return triplets.map(inLibrary).find(existsSync) ?? inLibrary("x86_64-linux-gnu");
})();

// The Debian package of the first of `names` that the machine's apt knows
// (a package renamed from one release to the next: webkit2gtk-driver is
// webkitgtk-webdriver in newer ones), or all of them where apt knows none.
function debianPackage(...names) {
  const known = names.find((name) => {
    const shown = spawnSync("apt-cache", ["show", "--no-all-versions", name], { encoding: "utf8" });
    return shown.status === 0 && /^Package: /m.test(shown.stdout ?? "");
  });
  return known ?? names.join(" or ");
}

// WebDriver's key values for the keys the checks press.
export const Key = {
  backspace: "\uE003", tab: "\uE004", enter: "\uE007", shift: "\uE008", control: "\uE009",
  alt: "\uE00A", escape: "\uE00C", arrowLeft: "\uE012", meta: "\uE03D", f5: "\uE035", f11: "\uE03B", f12: "\uE03C",
  // The keypad's digits with Num Lock on: "0".."9", codes Numpad0..Numpad9.
  numpad: (digit) => String.fromCharCode(0xe01a + Number(digit)),
  // With Num Lock off, as navigation keys with the keypad's codes ("Home",
  // Numpad7). Keypad 5 with Num Lock off ("Clear", Numpad5) has no value of
  // its own in WebDriver (its "Clear", U+E005, has no code): a name of the
  // tests' own, which only the Chromium driver sends (as raw key events).
  numpadNumLockOff: (digit) => ({ 0: "\uE05C", 1: "\uE056", 2: "\uE05B", 3: "\uE055", 4: "\uE058",
                                  5: "Numpad5 as Clear", 6: "\uE05A", 7: "\uE057", 8: "\uE059", 9: "\uE054" })[digit],
};
const numLockOffDigit = (key) => [0, 1, 2, 3, 4, 5, 6, 7, 8, 9].find((digit) => Key.numpadNumLockOff(digit) === key);

// Which of the tests' tools for an engine are missing, as the Debian packages that bring them.
export function missingFor(name) {
  const needs = { chromium: [], firefox: [[firefoxPath, "firefox-esr"]],
                  webkit: [[webkitDriverPath, () => debianPackage("webkitgtk-webdriver", "webkit2gtk-driver")],
                           [miniBrowserPath, "libwebkit2gtk-4.1-0"], ["/usr/bin/Xvfb", "xvfb"]] }[name];
  return needs.filter(([path]) => !existsSync(path))
    .map(([path, from]) => `${path} (Debian: ${typeof from === "function" ? from() : from})`);
}

export async function launchEngine(name, options = {}) {
  return { chromium: launchPlaywrightChromium, firefox: launchFirefox, webkit: launchWebKit }[name](options);
}

// ---- Chromium, through Playwright.

// Playwright's names for WebDriver's key values.
function playwrightKey(key) {
  const named = { [Key.backspace]: "Backspace", [Key.tab]: "Tab", [Key.enter]: "Enter", [Key.shift]: "Shift",
                  [Key.control]: "Control", [Key.alt]: "Alt", [Key.escape]: "Escape", [Key.arrowLeft]: "ArrowLeft",
                  [Key.meta]: "Meta", [Key.f5]: "F5", [Key.f11]: "F11", [Key.f12]: "F12", " ": "Space",
                  "=": "Equal", "-": "Minus" };
  if (named[key]) return named[key];
  const code = key.charCodeAt(0);
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  if (/^[a-z]$/.test(key)) return `Key${key.toUpperCase()}`;
  if (code >= 0xe01a && code <= 0xe023) return `Numpad${code - 0xe01a}`;
  throw new Error(`no Playwright name for key ${JSON.stringify(key)}`);
}


async function launchPlaywrightChromium({ deviceRatio } = {}) {
  const browser = await launchChromium({ deviceRatio });
  return {
    name: "chromium", sendsKeypad5NumLockOff: true,
    async open(url, { width = 1366, height = 657 } = {}) {
      const { context, page } = await pageInWindow(browser, width, height);
      const problems = watchPage(page, new URL(url).origin);
      const cdp = await context.newCDPSession(page);
      // Keypad keys with Num Lock off need the raw key events: Playwright knows only the digits.
      const rawKey = (type, digit) => {
        const [name, keyCode] = numLockOff[digit];
        return cdp.send("Input.dispatchKeyEvent", { type, code: `Numpad${digit}`, key: name, windowsVirtualKeyCode: keyCode,
                                                     nativeVirtualKeyCode: keyCode, location: 3 });
      };
      await page.goto(url);
      return {
        evaluate: (fn, ...args) => page.evaluate(`(${fn})(...${JSON.stringify(args)})`),
        keyDown: (key) => (numLockOffDigit(key) !== undefined ? rawKey("rawKeyDown", numLockOffDigit(key))
                                                              : page.keyboard.down(playwrightKey(key))),
        keyUp: (key) => (numLockOffDigit(key) !== undefined ? rawKey("keyUp", numLockOffDigit(key))
                                                            : page.keyboard.up(playwrightKey(key))),
        problems: () => problems,
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

// ---- Firefox, through puppeteer-core over WebDriver BiDi.

async function launchFirefox({ deviceRatio } = {}) {
  const { default: puppeteer } = await import("puppeteer-core");
  const profile = mkdtempSync(join(tmpdir(), "plum-firefox-"));
  const browser = await puppeteer.launch({
    browser: "firefox", executablePath: firefoxPath, headless: true, userDataDir: profile,
    extraPrefsFirefox: {
      // Nothing to reach out to: the machine may have no network.
      "network.captive-portal-service.enabled": false, "network.connectivity-service.enabled": false,
      "browser.safebrowsing.update.enabled": false, "app.update.enabled": false,
      ...(deviceRatio ? { "layout.css.devPixelsPerPx": String(deviceRatio) } : {}),
    },
  });
  return {
    name: "firefox", sendsKeypad5NumLockOff: false,
    async open(url, { width = 1366, height = 657 } = {}) {
      const page = await browser.newPage();
      await page.setViewport({ width, height });
      const problems = [];
      page.on("console", (message) => problems.push(`console ${message.type()}: ${message.text()}`));
      page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
      page.on("requestfailed", (request) => problems.push(`failed: ${request.url()}`));
      await page.goto(url);
      return {
        evaluate: (fn, ...args) => page.evaluate(fn, ...args),
        keyDown: (key) => page.keyboard.down(key),
        keyUp: (key) => page.keyboard.up(key),
        problems: () => problems,
        close: () => page.close(),
      };
    },
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// ---- WebKit: WebKitGTK's MiniBrowser, through WebKitWebDriver and selenium-webdriver.

// A free TCP port on 127.0.0.1.
function freePort() {
  return new Promise((done, fail) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    }).on("error", fail);
  });
}

// Polls `condition` (an async function), spaced, until it returns something
// truthy; fails after `timeoutMs` with what it returned or threw last.
// `what` names the wait (a function, if it tells what was seen).
async function until(condition, what, timeoutMs = appearMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const last = await condition().then((result) => ({ result }), (error) => ({ error }));
    if (last.result) return last.result;
    if (Date.now() > deadline) {
      const seen = last.error ? `threw ${last.error.message}` : `gave ${JSON.stringify(last.result)}`;
      throw new Error(`timed out waiting for ${typeof what === "function" ? what() : what}: the check ${seen} last`);
    }
    await pause(pollMs);
  }
}

// How long WebKitWebDriver may take to start a MiniBrowser and open a session
// in it: it waits for ever on a browser that failed to start.
const sessionMs = 60000;

// What `promise` gives, or a failure naming `what` if it gives nothing in `timeoutMs`.
async function withinMs(promise, timeoutMs, what) {
  let timer;
  const late = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(`no ${what} in ${timeoutMs} ms`)), timeoutMs);
  });
  promise.catch(() => {});  // its failure, after the time is up, is no one's to hear
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// An Xvfb, started by tools/xvfb.sh as every test's X server is (a display
// of its own, never reset), which prints the display once it takes clients
// and stops the server when it is stopped.
async function startXvfb() {
  const xvfb = spawn(join(here, "../../tools/xvfb.sh"), ["2600x1500x24"], { stdio: ["ignore", "pipe", "inherit"] });
  let printed = "";
  xvfb.stdout.on("data", (chunk) => { printed += chunk; });
  try {
    await until(async () => printed.includes("\n") || xvfb.exitCode !== null, "Xvfb");
  } catch (failure) {
    xvfb.kill();
    throw failure;
  }
  if (!printed.includes("\n")) throw new Error("tools/xvfb.sh started no Xvfb");
  return { display: printed.trim(), stop: () => xvfb.kill() };
}

// What the page says on its console or throws, recorded by the page itself
// (WebKitWebDriver has no way to hear it): the server adds this to the page's head.
export const consoleRecorder = `<script>(function () {
  const seen = window.__problemsSeen = [];
  for (const type of ["log", "info", "warn", "error", "debug"]) {
    const original = console[type];
    console[type] = function (...args) { seen.push("console " + type + ": " + args.join(" ")); original.apply(console, args); };
  }
  addEventListener("error", (event) => seen.push("page error: " + event.message));
  addEventListener("unhandledrejection", (event) => seen.push("page error: " + event.reason));
})();</script>`;

async function launchWebKit({ deviceRatio } = {}) {
  const { Builder } = await import("selenium-webdriver");
  const x = await startXvfb();
  const port = await freePort();
  // GDK_SCALE makes MiniBrowser's window, and so the page, that many device pixels per CSS pixel.
  const env = { ...process.env, DISPLAY: x.display, ...(deviceRatio ? { GDK_SCALE: String(deviceRatio) } : {}) };
  const server = spawn(webkitDriverPath, [`--port=${port}`, "--host=127.0.0.1"], { stdio: "ignore", env });
  const driverUrl = `http://127.0.0.1:${port}`;
  try {
    await until(() => fetch(`${driverUrl}/status`).then((response) => response.ok), "WebKitWebDriver");
  } catch (failure) {
    // A driver that never answers must not keep the test, or its display, alive.
    server.kill();
    x.stop();
    throw failure;
  }
  const drivers = [];
  return {
    name: "webkit", sendsKeypad5NumLockOff: false, recordsConsoleInPage: true,
    async open(url, { width = 1366, height = 657 } = {}) {
      const session = new Builder().usingServer(driverUrl).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: miniBrowserPath, args: ["--automation"] },
      }).build();
      const driver = await withinMs(session, sessionMs, "WebKitWebDriver's session (a MiniBrowser that never started)");
      drivers.push(driver);
      const evaluate = (fn, ...args) => driver.executeScript(`return (${fn.toString()}).apply(null, arguments);`, ...args);
      // The window's outer size, so that its inner size is the one asked for.
      await driver.manage().window().setRect({ width, height });
      let inside = "nothing";
      await until(async () => {
        const [innerWidth, innerHeight] = await evaluate(() => [window.innerWidth, window.innerHeight]);
        inside = `${innerWidth}x${innerHeight}`;
        if (innerWidth === width && innerHeight === height) return true;
        const { width: outerWidth, height: outerHeight } = await driver.manage().window().getRect();
        await driver.manage().window().setRect({ width: outerWidth + width - innerWidth, height: outerHeight + height - innerHeight });
        return false;
      }, () => `a window of ${width}x${height} inside (${inside} last)`);
      await driver.get(url);
      const keys = (build) => build(driver.actions()).perform();
      const problems = [];
      return {
        evaluate,
        keyDown: (key) => keys((actions) => actions.keyDown(key)),
        keyUp: (key) => keys((actions) => actions.keyUp(key)),
        problems: () => problems,
        // Takes what the page recorded so far into problems(); the checks call it before reading them.
        async collect() {
          problems.push(...(await evaluate(() => (window.__problemsSeen ?? []).splice(0))));
        },
        async close() {
          drivers.splice(drivers.indexOf(driver), 1);
          await driver.quit();
        },
      };
    },
    async close() {
      for (const driver of drivers.splice(0)) await driver.quit().catch(() => {});
      server.kill();
      x.stop();
    },
  };
}

// Presses keys together: held in order, released in reverse.
export async function press(page, ...keys) {
  for (const key of keys) await page.keyDown(key);
  for (const key of [...keys].reverse()) await page.keyUp(key);
}
