// How a burst of keys reaches the page's canvas: bursts of 2, 3 and 5 digits
// struck inside one animation frame of headless Chromium (harness.mjs's
// burstInOneFrame), each timed to the frame the browser shows next, with the
// passes the game ran in that frame (the frames it presented on the canvas)
// and the main thread's time in the game's own frame callback, beside the
// frames before it, which ran one pass each. SITE names another built site.
//   node bench/web_burst.mjs      (after web/build.sh)
import { serveSite, launchChromium, startGame, readCanvas, burstInOneFrame, at } from "../web/test/harness.mjs";

const bursts = 20;  // of each size

// In the page, before its scripts: every frame callback timed, with the
// presents (puts of the picture) in it counted; the game's are those that present.
const instrument = () => {
  window.gameFrames = [];
  window.presents = 0;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    window.presents++;
    return put.apply(this, args);
  };
  const ask = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => ask((time) => {
    const startedMs = performance.now(), presentsBefore = window.presents;
    callback(time);
    window.gameFrames.push([performance.now() - startedMs, window.presents - presentsBefore]);
  });
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const typedAt = (count) => [(20 - count) * 16, 354, count];

const site = await serveSite();
const browser = await launchChromium();
try {
  const page = await browser.newPage({ viewport: { width: 1366, height: 657 } });
  await page.addInitScript(instrument);
  await page.goto(`${site.origin}/`);
  await startGame(page);
  for (const size of [2, 3, 5]) {
    const toFrameMs = [], passes = [], burstFrameMs = [], plainFrameMs = [];
    for (let k = 0; k < bursts; ++k) {
      // Wrong from its first digit on, so that all of it stays typed.
      const [next] = await readCanvas(page, [at.next]);
      let burst = "";
      while (burst.length < size) burst += String((Number(burst.at(-1) ?? next) + 1) % 10);
      // The game's frames before the burst: the one just shown is the burst's.
      await page.evaluate(() => { window.gameFrames = []; });
      toFrameMs.push(await burstInOneFrame(page, [...burst]));
      const frames = (await page.evaluate(() => window.gameFrames)).filter(([, presented]) => presented > 0);
      const [ms, presented] = frames[frames.length - 1];
      burstFrameMs.push(ms);
      passes.push(presented);
      plainFrameMs.push(...frames.slice(0, -1).map(([frameMs]) => frameMs));
      const [typed] = await readCanvas(page, [typedAt(size)], "frameAfterBurst");
      if (!typed.endsWith(burst)) throw new Error(`a burst of ${size} was not drawn whole by the next frame: "${typed}"`);
      await burstInOneFrame(page, Array(size).fill("Backspace"));
    }
    console.log(`burst of ${size}: shown ${median(toFrameMs).toFixed(1)} ms after it, in the next frame, after `
                + `${median(passes)} passes; that frame's game callback ${median(burstFrameMs).toFixed(2)} ms, `
                + `a frame of one pass ${median(plainFrameMs).toFixed(2)} ms`);
  }
} finally {
  await browser.close();
  site.close();
}
