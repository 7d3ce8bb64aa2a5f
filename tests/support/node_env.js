// The suites under node see the font folders the test runner names for them
// (a program's environment under node is its own otherwise).
Module['preRun'] = (Module['preRun'] || []).concat([() => {
  if (process.env.POPIT_FONT_DIR !== undefined) ENV.POPIT_FONT_DIR = process.env.POPIT_FONT_DIR;
}]);
