// A stall in the middle of a game, as when the player looks at another tab for
// a while: the page gets no frames for 20 s, then catches up in one frame. The
// untouched game must end where it was lost, at 16.1 s and cps:1.600, however
// long the stall ran on after that, and the next game start from that speed.
//
// Headless Chromium never hides a page (a second tab in front, a minimised
// window and the frozen lifecycle state all leave requestAnimationFrame
// running), so the stall is made by pausing the page's script in the
// debugger, which stops its frames as hiding would; the page's own record of
// its frames shows that the stall happened.
import { test } from "node:test";
import assert from "node:assert/strict";
import { siteAndBrowser, watchPage, waitForCanvas, waitForPlay, within, at, startGame } from "./harness.mjs";

const stallMs = 20000;
const shared = siteAndBrowser();

test("a game lost during a 20 s stall ends at cps:1.600, and the next starts at cps:0.911", async () => {
  const context = await shared.browser.newContext();
  const page = await context.newPage();
  const problems = watchPage(page, shared.server.origin);
  // The longest time between two frames, as the page saw it. (Measured when
  // each frame's callback runs: a frame that waited out the pause still bears
  // the time stamp it was given before.)
  await page.addInitScript(() => {
    window.longestFrameGapMs = 0;
    let last = performance.now();
    const frame = () => {
      const now = performance.now();
      window.longestFrameGapMs = Math.max(window.longestFrameGapMs, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await page.goto(`${shared.server.origin}/`);
  await startGame(page);

  const debug = await context.newCDPSession(page);
  await debug.send("Debugger.enable");
  const paused = new Promise((done) => debug.once("Debugger.paused", done));
  await debug.send("Debugger.pause");
  await within(paused, "the page's script paused in the debugger");  // at its next script, its next frame at the latest
  await new Promise((done) => setTimeout(done, stallMs));  // the stall itself, not a wait for anything
  await debug.send("Debugger.resume");
  await debug.send("Debugger.disable");

  await waitForCanvas(page, [at.gameOver], ([text]) => text === "Game over.", "the game over after the stall");
  const gap = await page.evaluate(() => window.longestFrameGapMs);
  assert.ok(gap >= stallMs, `no frame during the stall: the longest gap was ${gap} ms`);
  const [rate] = await waitForCanvas(page, [at.rate], () => true, "the rate");
  assert.equal(rate, "cps:1.600", "the rate at which the untouched game was lost, 16.1 s in");
  const restartedMs = Date.now();
  await page.keyboard.press("Space");
  await waitForPlay(page, 91, restartedMs, "the next game at the lost game's speed divided by 1.75 (91)");
  assert.deepEqual(problems, [], "the page stayed quiet");
  await context.close();
});
