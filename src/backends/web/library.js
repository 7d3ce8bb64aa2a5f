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
    // A file of the page's folder that came, handed to the service worker to keep.
    keepOffline: function(name) {
      if (!navigator.serviceWorker) return;
      navigator.serviceWorker.ready.then(function(reg) {
        if (reg.active) reg.active.postMessage({keep: [new URL(name, location.href).href]});
      }).catch(function() {});
    },
  },

  // A font pack's file that came (backends/web/WebFonts.cpp).
  popit_page_keep_offline__deps: ['$popitPage'],
  popit_page_keep_offline: function(name) { popitPage.keepOffline(UTF8ToString(name)); },

  // A sound file decoded by the browser (backends/web/BrowserAudioFiles.h),
  // at 48 kHz, handed back interleaved; or why it could not be.
  popit_page_decode_audio__deps: ['$popitPage', 'malloc', 'free'],
  popit_page_decode_audio: function(id, ptr, len) {
    var done = false;
    var failed = function(e) {
      if (done) return;
      done = true;
      popitPage.call(function(p) { _popit_web_audio_failed(id, p); }, String((e && e.message) || e || 'no decoder'));
    };
    var Offline = self.OfflineAudioContext || self.webkitOfflineAudioContext;
    if (!Offline) return failed('this browser has no audio decoder');
    var bytes = HEAPU8.slice(ptr, ptr + len);
    var ok = function(buffer) {
      if (done) return;
      done = true;
      var channels = buffer.numberOfChannels, frames = buffer.length;
      var out = frames > 0 && channels > 0 ? _malloc(frames * channels * 4) : 0;
      if (!out) {
        done = false;
        return failed(frames > 0 ? 'not enough memory for the sound' : 'no sound in it');
      }
      var heap = HEAPF32, base = out >> 2;  // after the malloc, which may grow the memory
      for (var c = 0; c < channels; ++c) {
        var data = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) heap[base + i * channels + c] = data[i];
      }
      _popit_web_audio_decoded(id, out, frames, channels, buffer.sampleRate);
      _free(out);
    };
    try {
      // The callback form: older Safari has no promise from decodeAudioData.
      var promise = new Offline(1, 1, 48000).decodeAudioData(bytes.buffer, ok, failed);
      if (promise && promise.catch) promise.catch(failed);
    } catch (e) {
      failed(e);
    }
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
      // Out of the way: left over the field it was typed in, the invisible
      // input would take the touches meant for what the next screen shows there.
      input.style.left = '-100px';
      input.style.top = '0px';
      input.style.width = '1px';
      input.style.height = '1px';
    }
  },

  popit_page_open: function(url) {
    // Without 'noopener', so that a blocked window can be told (null); the
    // new page is cut off from this one by hand instead.
    var w = null;
    try { w = window.open(UTF8ToString(url), '_blank'); } catch (e) {}
    if (!w) return 0;
    try { w.opener = null; } catch (e) {}
    return 1;
  },

  popit_page_can_vibrate: function() {
    // A motor to drive: the browser's vibration on a touch screen (a desktop
    // browser may have the call with nothing behind it).
    return typeof navigator.vibrate === 'function' && window.matchMedia &&
        matchMedia('(pointer: coarse)').matches ? 1 : 0;
  },

  popit_page_vibrate: function(ms) {
    try { navigator.vibrate(ms); } catch (e) {}
  },

  popit_page_keep_screen_on: function(on) {
    var w = Module.popitWake || (Module.popitWake = {want: false, lock: null});
    w.want = !!on;
    function take() {
      if (!w.want || w.lock || !navigator.wakeLock || document.visibilityState !== 'visible') return;
      w.lock = 'asking';
      navigator.wakeLock.request('screen').then(function(lock) {
        w.lock = lock;
        lock.addEventListener('release', function() { if (w.lock === lock) w.lock = null; });
        if (!w.want) lock.release();
      }, function() { w.lock = null; });
    }
    if (!w.listening) {
      w.listening = true;
      // The browser lets the lock go while the page is hidden: taken again on its return.
      document.addEventListener('visibilitychange', take);
    }
    if (on) take();
    else if (w.lock && w.lock !== 'asking') { var l = w.lock; w.lock = null; l.release(); }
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
  popit_page_share: function(title, text, url) {
    var t = UTF8ToString(title), x = UTF8ToString(text), u = UTF8ToString(url);
    function done(how) { popitPage.call(_popit_web_shared, how); }
    function copy() {
      var all = [t, u, x].filter(function(line) { return line; }).join('\n');
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(all).then(function() { done('copied'); }, function() { done('refused'); });
      else
        done('refused');
    }
    if (navigator.share) {
      var what = {};
      if (t) what.title = t;
      if (x) what.text = x;
      if (u) what.url = u;
      navigator.share(what).then(function() { done('shared'); }, function(e) {
        if (e && e.name === 'AbortError') done('cancelled');
        else copy();
      });
    } else {
      copy();
    }
  },

  popit_page_mirror__deps: ['$popitPage', 'malloc', 'free'],
  popit_page_mirror: function(lines) {
    // The screen reader's copy: elements kept by the control's path, so that
    // the one with the keyboard's focus stays where it is while the rest
    // change around it.
    var root = document.getElementById('mirror');
    if (!root) return;
    var kept = Module.popitMirror || (Module.popitMirror = {});
    var seen = {};
    var order = [];
    UTF8ToString(lines).split('\n').forEach(function(line) {
      if (!line) return;
      var f = line.split('\t'), kind = f[0], path = f[1], text = f[2] || '';
      var key = kind + ':' + path;
      var el = kept[key];
      if (!el) {
        if (kind === 'b') {
          el = document.createElement('button');
          el.type = 'button';
          el.addEventListener('click', function() { popitPage.call(_popit_web_mirror_press, path); });
        } else if (kind === 'f') {
          el = document.createElement('input');
          el.type = 'text';
          el.addEventListener('input', function() {
            var n = lengthBytesUTF8(el.value) + 1, p = _malloc(n);
            stringToUTF8(el.value, p, n);
            var q = _malloc(lengthBytesUTF8(path) + 1);
            stringToUTF8(path, q, lengthBytesUTF8(path) + 1);
            _popit_web_mirror_text(q, p);
            _free(p);
            _free(q);
          });
        } else {
          el = document.createElement(kind === 'l' ? 'div' : 'p');
          if (kind === 'l') el.setAttribute('aria-live', 'polite');
        }
        el.dataset.path = path;
        kept[key] = el;
      }
      if (kind === 'f') {
        el.setAttribute('aria-label', text);
        if (document.activeElement !== el && el.value !== (f[3] || '')) el.value = f[3] || '';
      } else if (el.textContent !== text) {
        el.textContent = text;
      }
      seen[key] = true;
      order.push(el);
    });
    for (var k in kept)
      if (!seen[k]) { kept[k].remove(); delete kept[k]; }
    // In the screen's order; an element already in place is not moved (a move would drop its focus).
    var at = root.firstChild;
    order.forEach(function(el) {
      if (el === at) { at = at.nextSibling; return; }
      root.insertBefore(el, at);
    });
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

  popit_page_frame: function(ms, drawn) {
    // The last few hundred frames' CPU times, the longest since the start,
    // and how many frames were drawn (the others changed nothing on the canvas).
    var f = Module.popitFrames || (Module.popitFrames = {times: [], longest: 0, count: 0, drawn: 0});
    f.times.push(ms);
    if (f.times.length > 600) f.times.shift();
    f.longest = Math.max(f.longest, ms);
    f.count++;
    if (drawn) f.drawn++;
  },

  popit_page_resting: function(on) {
    // Whether the game's frames rest (no animation frames asked for), and how often they have.
    var f = Module.popitFrames || (Module.popitFrames = {times: [], longest: 0, count: 0, drawn: 0});
    f.resting = !!on;
    if (on) f.rests = (f.rests || 0) + 1;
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

  // A language's file from beside the page (backends/web/WebServices.cpp):
  // the one the page asked for before the program ran, else fetched now;
  // answered with its bytes, or none. One that came is handed to the service
  // worker too, to be kept for offline play (the first visit's fetches do not
  // pass through it).
  popit_page_fetch_language_file__deps: ['$popitPage', 'malloc', 'free'],
  popit_page_fetch_language_file: function(id, url) {
    var name = UTF8ToString(url);
    var early = Module.popitEarlyFiles && Module.popitEarlyFiles[name];
    if (early) delete Module.popitEarlyFiles[name];
    var bytes = early || fetch(name).then(function(r) {
      if (!r.ok) throw new Error('HTTP ' + r.status);
      return r.arrayBuffer();
    });
    bytes.then(function(b) {
      var data = new Uint8Array(b);
      var p = data.length ? _malloc(data.length) : 0;
      if (p) HEAPU8.set(data, p);
      _popit_web_language_file(id, p, p ? data.length : 0);
      if (p) _free(p);
      if (data.length) popitPage.keepOffline(name);
    }, function() {
      _popit_web_language_file(id, 0, 0);  // the game says so, in one line
    });
  },

  // The languages the browser asks for, most wanted first, one a line.
  popit_page_languages__deps: ['malloc'],
  popit_page_languages: function() {
    var list = (navigator.languages && navigator.languages.length) ? navigator.languages
                                                                   : [navigator.language || ''];
    var e = Array.prototype.join.call(list, '\n');
    var n = lengthBytesUTF8(e) + 1;
    var p = _malloc(n);
    stringToUTF8(e, p, n);
    return p;
  },
});
