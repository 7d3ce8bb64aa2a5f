// Runs inside the program before it starts: the stored files from the
// browser's IndexedDB at /data, read before main, and the page's events that
// the game hears (hidden, back).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function() {
  FS.mkdir('/data');
  try {
    FS.mount(IDBFS, {}, '/data');
  } catch (e) {
    Module.popitStorageError = String(e);
    return;
  }
  // The browser's IndexedDB errors reach the file system's callbacks as
  // nothing at all: a database that will not open is told here, and a
  // write it aborts (storage full) answers the write waiting on it.
  var getDB = IDBFS.getDB;
  IDBFS.getDB = function(name, callback) {
    getDB(name, function(err, db) {
      if (!err && !db) err = new Error('the browser would not open its storage');
      if (db && !db.popitWatched) {
        db.popitWatched = true;
        var transaction = db.transaction;
        db.transaction = function() {
          var t = transaction.apply(db, arguments);
          t.addEventListener('abort', function() {
            if (Module.popitSyncAborted) Module.popitSyncAborted(t.error || new Error('the browser refused to store'));
          });
          return t;
        };
      }
      callback(err, db);
    });
  };
  addRunDependency('popit-data');
  FS.syncfs(true, function(err) {
    if (err) Module.popitStorageError = String(err && (err.message || err.name) || err);
    removeRunDependency('popit-data');
  });
});
Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function() {
  // Music and sounds stop while the page is out of sight (another tab, the
  // phone's home screen, the screen off) and go on when it is back: the
  // audio contexts that were running are suspended and resumed.
  var suspended = [];
  function audioContexts() {
    var out = [];
    if (typeof AL !== 'undefined' && AL.contexts)
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (c && c.audioCtx) out.push(c.audioCtx);
      }
    return out;
  }
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') {
      // A hidden page may be closed without another word: store now.
      Module['_popit_web_hidden']();
      suspended = audioContexts().filter(function(a) { return a.state === 'running'; });
      suspended.forEach(function(a) { a.suspend(); });
    } else {
      suspended.forEach(function(a) { a.resume(); });
      suspended = [];
    }
  });
  window.addEventListener('pagehide', function() { Module['_popit_web_hidden'](); });
  // The phone's back gesture goes back in the page's history: one entry of
  // our own turns it into the game's back key, put back each time the game
  // went somewhere. On the bare menu the game lets it go (after saying so
  // once), and the page leaves: back past our own entry too.
  history.pushState({popit: true}, '');
  window.addEventListener('popstate', function() {
    if (Module['_popit_web_back']()) history.pushState({popit: true}, '');
    else history.back();
  });
});
