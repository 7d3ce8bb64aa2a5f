// The page's side of the browser back end (backends/web/Page.h): audio
// unlocking, the soft keyboard, new tabs, the file chooser, sharing, the
// stored files' write-through, timeline marks and the loading screen.
mergeInto(LibraryManager.library, {
  $popitPage: {
    // A text handed to the program for one call.
    call: function(fn, text) {
      var n = lengthBytesUTF8(text) + 1;
      var p = _malloc(n);
      stringToUTF8(text, p, n);
      fn(p);
      _free(p);
    },
  },

  popit_page_touched__deps: ['$AL'],
  popit_page_touched: function() {
    // Browsers start audio suspended until a touch; each touch retries until it runs.
    if (!AL || !AL.contexts) return;
    for (var id in AL.contexts) {
      var c = AL.contexts[id];
      if (c && c.audioCtx && c.audioCtx.state !== 'running') c.audioCtx.resume();
    }
  },

  popit_page_keyboard__deps: ['$popitPage', 'malloc', 'free'],
  popit_page_keyboard: function(show, x, y, w, h) {
    var input = Module.popitInput;
    if (!input) {
      input = document.createElement('input');
      input.type = 'text';
      input.autocomplete = 'off';
      input.setAttribute('autocapitalize', 'off');
      input.setAttribute('aria-label', 'name');
      // Over the field, invisible: the phone scrolls it above its keyboard.
      input.style.cssText = 'position:fixed;opacity:0;border:0;padding:0;margin:0;font-size:16px;background:transparent;color:transparent;';
      // One space stays in the input, so that a backspace has something to delete.
      input.addEventListener('input', function() {
        var v = input.value;
        if (v.length < 1) popitPage.call(_popit_web_typed, '\b');
        else if (v.length > 1) popitPage.call(_popit_web_typed, v.slice(1));
        input.value = ' ';
      });
      input.addEventListener('keydown', function(e) {
        if (e.key === 'Enter') input.blur();
        e.stopPropagation();
      });
      document.body.appendChild(input);
      Module.popitInput = input;
    }
    if (show) {
      input.style.left = x + 'px';
      input.style.top = y + 'px';
      input.style.width = Math.max(1, w) + 'px';
      input.style.height = Math.max(1, h) + 'px';
      input.value = ' ';
      input.focus({preventScroll: true});
    } else {
      input.blur();
    }
  },

  popit_page_open: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  popit_page_choose__deps: ['$FS', '$popitPage', 'malloc', 'free'],
  popit_page_choose: function(accept) {
    var input = document.createElement('input');
    input.type = 'file';
    input.accept = UTF8ToString(accept);
    input.style.display = 'none';
    var answered = false;
    function answer(path, why) {
      if (answered) return;
      answered = true;
      input.remove();
      if (path) popitPage.call(_popit_web_chosen, path);
      else if (why) popitPage.call(_popit_web_pick_failed, String(why.message || why));
      else _popit_web_chosen(0);
    }
    input.addEventListener('change', function() {
      var f = input.files && input.files[0];
      if (!f) return answer(null);
      f.arrayBuffer().then(function(buffer) {
        // Kept with the game's stored files: a saved toy names its picture
        // or sound by this path, as on a phone by the gallery's, and finds
        // it after the page is closed. A folder of its own keeps the
        // player's name for the file (the game shows it).
        var folder = '/data/picked/' + Date.now().toString(36) + Math.floor(Math.random() * 1e6).toString(36);
        var name = f.name.replace(/[\/\\\u0000-\u001f\u007f]/g, '_').replace(/^\.+/, '_') || 'file';
        try {
          try { FS.mkdir('/data/picked'); } catch (e) {}
          FS.mkdir(folder);
          FS.writeFile(folder + '/' + name, new Uint8Array(buffer));
        } catch (e) {
          return answer(null, 'no room for ' + f.name);
        }
        answer(folder + '/' + name);
      }, function(e) { answer(null, e); });
    });
    input.addEventListener('cancel', function() { answer(null); });
    document.body.appendChild(input);
    input.click();
  },

  popit_page_share__deps: ['$popitPage', 'malloc', 'free'],
  popit_page_share: function(title, text) {
    var t = UTF8ToString(title), x = UTF8ToString(text);
    function done(how) { popitPage.call(_popit_web_shared, how); }
    function copy() {
      var all = t ? t + '\n' + x : x;
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(all).then(function() { done('copied'); }, function() { done('refused'); });
      else
        done('refused');
    }
    if (navigator.share) {
      navigator.share({title: t, text: x}).then(function() { done('shared'); }, function(e) {
        if (e && e.name === 'AbortError') done('cancelled');
        else copy();
      });
    } else {
      copy();
    }
  },

  popit_page_sync__deps: ['$FS', '$popitPage', 'malloc', 'free'],
  popit_page_sync: function() {
    // Storage refused at the start: the player was told, and there is nowhere to write.
    if (Module.popitStorageError) return;
    if (Module.popitSyncing) {
      Module.popitSyncAgain = true;
      return;
    }
    Module.popitSyncing = true;
    var finished = false;
    function finish(err) {
      if (finished) return;
      finished = true;
      clearTimeout(watchdog);
      Module.popitSyncAborted = null;
      Module.popitSyncing = false;
      Module.popitSyncs = (Module.popitSyncs || 0) + 1;
      if (err) {
        Module.popitSyncFailures = (Module.popitSyncFailures || 0) + 1;
        // Said once until a write goes through again, not at every store.
        if (!Module.popitStoreFailing) {
          Module.popitStoreFailing = true;
          var why = err && err.name === 'QuotaExceededError' ? 'its storage for this page is full'
              : err && err.message ? (err.name && err.name !== 'Error' && err.name !== err.message ? err.name + ': ' : '') + err.message
              : String(err && (err.name || err.errno) || err);
          popitPage.call(_popit_web_storage_failed, why);
        }
      } else if (Module.popitStoreFailing) {
        Module.popitStoreFailing = false;
        _popit_web_storage_back();
      }
      if (Module.popitSyncAgain) {
        Module.popitSyncAgain = false;
        _popit_page_sync();
      }
    }
    // A write the browser aborts (storage full) is never answered by the
    // file system: the transaction's abort answers it (pre.js), and a write
    // that hangs is given up after a while.
    var watchdog = setTimeout(function() { finish(new Error('the browser did not answer')); }, 15000);
    Module.popitSyncAborted = finish;
    try {
      FS.syncfs(false, finish);
    } catch (e) {
      finish(e);
    }
  },

  popit_page_mark: function(name) {
    if (window.performance && performance.mark) performance.mark('popit-' + UTF8ToString(name));
  },

  popit_page_frame: function(ms) {
    // The last few hundred frames' CPU times, and the longest since the start.
    var f = Module.popitFrames || (Module.popitFrames = {times: [], longest: 0, count: 0});
    f.times.push(ms);
    if (f.times.length > 600) f.times.shift();
    f.longest = Math.max(f.longest, ms);
    f.count++;
  },

  popit_page_reduced_motion: function() {
    return (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
  },

  popit_page_software_gl: function() {
    // The page made the context and knows; a page of another making is asked here.
    if (Module.popitSoftwareGl !== undefined) return Module.popitSoftwareGl ? 1 : 0;
    try {
      var gl = document.createElement('canvas').getContext('webgl2');
      var info = gl && gl.getExtension('WEBGL_debug_renderer_info');
      var name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
      return /SwiftShader|llvmpipe|softpipe|Software/i.test(name) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  popit_page_status: function(text, progress) {
    if (Module.popitStatus) Module.popitStatus(UTF8ToString(text), progress);
  },

  popit_page_storage_error__deps: ['malloc'],
  popit_page_storage_error: function() {
    var e = Module.popitStorageError || '';
    var n = lengthBytesUTF8(e) + 1;
    var p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
  },
});
