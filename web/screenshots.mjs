// Takes the README's pictures of the page: a game under way in a laptop's
// window, and the title screen on a phone, with its line about the keyboard.
//   node web/screenshots.mjs     (after web/build.sh; writes docs/web-*.png)
import { resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { rmSync } from "node:fs";
import { scratch, serveSite, launchChromium, waitForCanvas, at, startGame } from "./test/harness.mjs";

const docs = resolve(dirname(fileURLToPath(import.meta.url)), "../docs");
const server = await serveSite();
const browser = await launchChromium();
try {
  const laptop = await browser.newPage({ viewport: { width: 1366, height: 600 } });
  await laptop.goto(`${server.origin}/`);
  await startGame(laptop);
  // A few digits waiting in the row.
  await waitForCanvas(laptop, [[0, 280, 20]], ([row]) => /[0-9].*[0-9].*[0-9]/.test(row), "three digits in the row");
  await laptop.screenshot({ path: `${docs}/web-1366x600.png` });

  const phone = await browser.newPage({ viewport: { width: 375, height: 667 }, isMobile: true, hasTouch: true });
  await phone.goto(`${server.origin}/`);
  await waitForCanvas(phone, [at.title, at.rate], ([title]) => title === "Plumvelderquisbanoth", "the title screen");
  await phone.screenshot({ path: `${docs}/web-375x667.png` });
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
