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
    function answer(path) {
      if (answered) return;
      answered = true;
      input.remove();
      if (path) popitPage.call(_popit_web_chosen, path);
      else _popit_web_chosen(0);
    }
    input.addEventListener('change', function() {
      var f = input.files && input.files[0];
      if (!f) return answer(null);
      f.arrayBuffer().then(function(buffer) {
        try { FS.mkdir('/picked'); } catch (e) {}
        var path = '/picked/' + Date.now() + '-' + f.name.replace(/[^A-Za-z0-9._-]/g, '_');
        FS.writeFile(path, new Uint8Array(buffer));
        answer(path);
      }, function() { answer(null); });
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
    if (Module.popitSyncing) {
      Module.popitSyncAgain = true;
      return;
    }
    Module.popitSyncing = true;
    FS.syncfs(false, function(err) {
      Module.popitSyncing = false;
      Module.popitSyncs = (Module.popitSyncs || 0) + 1;
      if (err) popitPage.call(_popit_web_storage_failed, String(err && (err.message || err.name || err.errno) || err));
      if (Module.popitSyncAgain) {
        Module.popitSyncAgain = false;
        _popit_page_sync();
      }
    });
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

  popit_page_software_gl: function() {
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
