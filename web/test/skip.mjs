// Ends a test run as skipped, saying why: status 77, which CTest reports as a
// skip. Under CI=true, where everything the tests need is installed, a skip
// is a failure instead.
export function skip(reason) {
  console.log(`skipped: ${reason}`);
  if (process.env.CI === "true") {
    console.log("under CI=true a skip is a failure: everything the tests need is installed there");
    process.exit(1);
  }
  process.exit(77);
}
