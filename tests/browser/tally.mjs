// The browser tests' report: one "ok" or "not ok" line a check, the page's
// last console lines when a step throws, and the summary at the end.
export function tally() {
  const t = {passed: 0, failed: 0};
  t.check = (ok, what) => {
    if (ok) { t.passed++; console.log(`ok - ${what}`); }
    else { t.failed++; console.log(`not ok - ${what}`); }
  };
  // Runs the steps of one browser session; the browser and the site close however they end.
  t.session = async (b, site, steps) => {
    try {
      await steps();
    } catch (e) {
      t.failed++;
      console.log(`not ok - ${e.message}`);
      console.log(b.console.slice(-15).join('\n'));
    } finally {
      await b.close();
      await site.close();
    }
  };
  t.end = () => {
    console.log(`${t.passed} passed, ${t.failed} failed`);
    process.exit(t.failed ? 1 : 0);
  };
  return t;
}
