// Every package the web tests install from npm must take Debian 12's own
// Node.js, 18.20.4, the oldest the tests run on: so say the `engines` of each
// in the lock file, as the registry states them. Checked on any Node.js, so
// that a newer driver pinned on a newer one is caught where it is pinned.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const oldestNode = "18.20.4";
const semver = createRequire(import.meta.url)("semver");  // npm's own range rules, from web/node_modules
const lock = JSON.parse(readFileSync(new URL("../package-lock.json", import.meta.url), "utf8"));

test(`every package in the lock file takes Node.js ${oldestNode}`, () => {
  const refusing = Object.entries(lock.packages)
    .filter(([, found]) => found.engines?.node && !semver.satisfies(oldestNode, found.engines.node))
    .map(([path, found]) => `${path.replace(/^node_modules\//, "")} ${found.version} wants node ${found.engines.node}`);
  assert.deepEqual(refusing, []);
});
