// What a frame of the page costs the browser's main thread, beside a trivial
// page that puts a 640x480 image on a canvas every frame, in the same run,
// the same headless Chromium and the same stretches of time. The cost is
// Chromium's own count of the main thread's busy time (Performance.getMetrics,
// TaskDuration) over a stretch, divided by the frames the page's
// requestAnimationFrame saw in it. The game is measured on three screens: the
// title, a game under way (its first 12 s or so, the row filling), and the
// game over over a full row. SITE names another built site, to measure it.
//   node bench/web_frame.mjs      (after web/build.sh)
import { mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serveSite, launchChromium, waitForCanvas, at, startGame } from "../web/test/harness.mjs";

const stretchMs = 1000;  // about 60 frames
const rounds = 9;

// The trivial page: one 640x480 image, changed and put on the canvas each frame.
const trivialPage = `<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="canvas" width="640" height="480"></canvas><script>
const context = document.getElementById("canvas").getContext("2d");
const image = context.createImageData(640, 480);
const pixels = new Uint32Array(image.data.buffer);
let frame = 0;
function draw() {
  pixels.fill(0xff000000);
  pixels[frame++ % pixels.length] = 0xffffffff;
  context.putImageData(image, 0, 0);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>`;

// Counts the page's frames, in the page, from before its own scripts run.
const countFrames = () => {
  window.framesSeen = 0;
  const count = () => { window.framesSeen++; requestAnimationFrame(count); };
  requestAnimationFrame(count);
};

// The main thread's busy time per frame of each page over one stretch, the
// same for both, so that whatever else the machine does weighs on both alike; in ms.
async function costPerFrame(pages) {
  const sample = (page, cdp) => Promise.all([
    cdp.send("Performance.getMetrics").then(({ metrics }) => metrics.find((m) => m.name === "TaskDuration").value),
    page.evaluate(() => window.framesSeen),
  ]);
  const before = await Promise.all(pages.map(({ page, cdp }) => sample(page, cdp)));
  await new Promise((done) => setTimeout(done, stretchMs));
  const after = await Promise.all(pages.map(({ page, cdp }) => sample(page, cdp)));
  return pages.map((_, i) => ((after[i][0] - before[i][0]) * 1000) / (after[i][1] - before[i][1]));
}

async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1366, height: 657 } });
  await page.addInitScript(countFrames);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await page.goto(url);
  return { page, cdp };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const scratch = mkdtempSync(join(tmpdir(), "plum-bench-"));
writeFileSync(join(scratch, "index.html"), trivialPage);
const site = await serveSite();
const plain = await serveSite();
plain.folder = scratch;
const browser = await launchChromium();
try {
  const trivial = await openPage(browser, `${plain.origin}/`);
  const game = await openPage(browser, `${site.origin}/`);
  const screens = {
    title: async () => waitForCanvas(game.page, [at.title], ([t]) => t === "Plumvelderquisbanoth", "the title"),
    playing: async () => startGame(game.page),
    "game over": async () => waitForCanvas(game.page, [at.gameOver], ([t]) => t === "Game over.", "the game over"),
  };
  for (const [screen, reach] of Object.entries(screens)) {
    await reach();
    const ratios = [], trivialMs = [], gameMs = [];
    // Playing lasts 16 s untouched: twelve stretches in it.
    for (let round = 0; round < (screen === "playing" ? 12 : rounds); ++round) {
      // Both pages draw and are measured side by side, each in its own renderer.
      const [t, g] = await costPerFrame([trivial, game]);
      trivialMs.push(t);
      gameMs.push(g);
      ratios.push(g / t);
    }
    console.log(`${screen.padEnd(10)} game ${median(gameMs).toFixed(2)} ms/frame, trivial page ${median(trivialMs).toFixed(2)} ms/frame,`
                + ` ratio ${median(ratios).toFixed(2)} (rounds: ${ratios.map((r) => r.toFixed(2)).join(" ")})`);
  }
} finally {
  await browser.close();
  site.close();
  plain.close();
  rmSync(scratch, { recursive: true, force: true });
}
