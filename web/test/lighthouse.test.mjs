// Lighthouse's audit of the built page, served as a plain static host serves
// it (no compressed copies), in Debian's Chromium: 100 in accessibility, best
// practices and SEO, on a desktop and on a phone, and no layout shift; the
// performance score and its timings are printed. Any audit that costs a
// point is named.
//
// Run directly, so that a missing Lighthouse or Chromium is a skip (status 77):
//   node test/lighthouse.test.mjs     (CHROME_PATH names the Chromium; SITE another site)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serveSite, scratch } from "./harness.mjs";
import { skip } from "./skip.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const chromePath = process.env.CHROME_PATH ?? process.env.CHROMIUM ?? "/usr/bin/chromium";
const missing = [];
if (!existsSync(resolve(here, "../node_modules/lighthouse"))) missing.push("web/node_modules/lighthouse (from npm: cd web && npm ci)");
if (!existsSync(chromePath)) missing.push(`${chromePath} (Debian: chromium)`);
if (missing.length > 0) skip(`the Lighthouse audit needs ${missing.join(", ")}`);
const { default: lighthouse } = await import("lighthouse");
const { default: desktopConfig } = await import("lighthouse/core/config/desktop-config.js");
const chromeLauncher = await import("chrome-launcher");

const categories = ["performance", "accessibility", "best-practices", "seo"];
let server, chrome, profile;
before(async () => {
  server = await serveSite({ precompressed: false });
  profile = mkdtempSync(join(tmpdir(), "plum-lighthouse-"));
  // Chromium without its sandbox, as Playwright starts it: the page is our own, and the
  // sandbox wants a user namespace, which a chroot does not give (and refuses root).
  chrome = await chromeLauncher.launch({
    chromePath, userDataDir: profile,
    chromeFlags: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--no-sandbox"],
  });
});
after(async () => {
  await chrome?.kill();
  server?.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
});

// The scores of one audit, the audits that cost points, with what each
// found, and the performance metrics as measured.
async function audit(config) {
  const { lhr } = await lighthouse(`${server.origin}/`, {
    port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories,
  }, config);
  assert.deepEqual(lhr.runtimeError ?? null, null, "Lighthouse ran");
  const scores = Object.fromEntries(categories.map((name) => [name, Math.round(lhr.categories[name].score * 100)]));
  const short = (name) => lhr.categories[name].auditRefs
    .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
    .map((ref) => `${name}: ${ref.id} (${lhr.audits[ref.id].title}) ${lhr.audits[ref.id].displayValue ?? ""}`.trim());
  const metrics = lhr.categories.performance.auditRefs.filter((ref) => ref.weight > 0)
    .map((ref) => `${ref.id} ${lhr.audits[ref.id].displayValue ?? lhr.audits[ref.id].score}`);
  return { scores, short, metrics, shift: lhr.audits["cumulative-layout-shift"] };
}

// Performance is measured on this machine, which other work shares: its
// timings (paints, blocking time) vary with that work, from 100 to 96 on a
// phone, and a test measures timings without asserting them. They are
// printed; the test holds the page to what does not vary: 100 in the other
// categories, and nothing on the page shifting as it loads.
for (const [device, config] of [["a desktop", desktopConfig], ["a phone", undefined]]) {
  test(`Lighthouse scores the page 100 in accessibility, best practices and SEO on ${device}, with no layout shift`, async (t) => {
    const { scores, short, metrics, shift } = await audit(config);
    t.diagnostic(`${device}: ${JSON.stringify(scores)}; ${metrics.join(", ")}`);
    for (const name of categories.filter((category) => category !== "performance")) {
      assert.equal(scores[name], 100, `${name} on ${device}: ${short(name).join("; ")}`);
    }
    assert.equal(shift.score, 1, `no layout shift on ${device}: ${shift.displayValue}`);
  });
}
