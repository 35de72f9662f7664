// Lighthouse's audit of the built page, served as a plain static host serves
// it (no compressed copies), in Debian's Chromium: 100 in performance,
// accessibility, best practices and SEO, on a desktop and on a phone. Any
// audit that costs a point is named.
//
// Run directly, so that a missing Lighthouse or Chromium is a skip (status 77):
//   node test/lighthouse.test.mjs     (CHROME_PATH names the Chromium; SITE another site)
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { serveSite } from "./harness.mjs";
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
  chrome = await chromeLauncher.launch({
    chromePath, userDataDir: profile,
    chromeFlags: ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync",
                  ...(process.getuid?.() === 0 ? ["--no-sandbox"] : [])],  // Chromium refuses to start as root otherwise
  });
});
after(async () => {
  await chrome?.kill();
  server?.close();
  rmSync(profile, { recursive: true, force: true });
});

// The scores of one audit, and the audits that cost points, with what each found.
async function audit(config) {
  const { lhr } = await lighthouse(`${server.origin}/`, {
    port: chrome.port, output: "json", logLevel: "error", onlyCategories: categories,
  }, config);
  assert.deepEqual(lhr.runtimeError ?? null, null, "Lighthouse ran");
  const scores = Object.fromEntries(categories.map((name) => [name, Math.round(lhr.categories[name].score * 100)]));
  const short = categories.flatMap((name) => lhr.categories[name].auditRefs
    .filter((ref) => ref.weight > 0 && lhr.audits[ref.id].score !== null && lhr.audits[ref.id].score < 1)
    .map((ref) => `${name}: ${ref.id} (${lhr.audits[ref.id].title}) ${lhr.audits[ref.id].displayValue ?? ""}`.trim()));
  return { scores, short };
}

// Performance is measured on this machine, which other work shares, and
// Lighthouse's own advice is to judge it over several runs: a page that
// never reaches 100 in five runs fails, with every run's findings.
const runs = 5;
for (const [device, config] of [["a desktop", desktopConfig], ["a phone", undefined]]) {
  test(`Lighthouse scores the page 100 in every category on ${device}`, async (t) => {
    const seen = [];
    for (let run = 1; run <= runs; ++run) {
      const { scores, short } = await audit(config);
      t.diagnostic(`${device}, run ${run}: ${JSON.stringify(scores)}`);
      if (categories.every((name) => scores[name] === 100)) return;
      seen.push(`run ${run}: ${JSON.stringify(scores)}: ${short.join("; ")}`);
      // Only performance varies from run to run; any other category short of 100 is final.
      if (categories.some((name) => name !== "performance" && scores[name] !== 100)) break;
    }
    assert.fail(`not 100 in every category on ${device}:\n${seen.join("\n")}`);
  });
}
