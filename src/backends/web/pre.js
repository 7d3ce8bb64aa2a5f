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
  // A hidden page may be closed without another word: store now.
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') Module['_popit_web_hidden']();
  });
  window.addEventListener('pagehide', function() { Module['_popit_web_hidden'](); });
  // The phone's back gesture goes back in the page's history: one entry of
  // our own, put back each time, turns it into the game's back key.
  history.pushState({popit: true}, '');
  window.addEventListener('popstate', function() {
    Module['_popit_web_back']();
    history.pushState({popit: true}, '');
  });
});
