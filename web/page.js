// The page's side of the game, run before the program starts (emcc --pre-js). It
//   - gives the program its command line: the portrait window that fits the browser window, and
//     for tests the options the page's address names (below);
//   - keeps the saved game: the folder /data lives in the browser's IndexedDB. It is read back
//     before main() runs, and written back whenever the game commits (Module.vhPersist, called by
//     engine::platform::persistUserData), one write at a time;
//   - scales the canvas to fit the browser window, portrait at 9:16, letterboxed on a wide one;
//   - resumes the audio, which browsers start suspended, at the first tap, click or key. SDL's
//     own resume listens for touchstart, which is no user activation to a browser (a touch
//     activates at its end), so on a phone the sound would never start.
//
// The address may carry, for tests and tools: "seed=N" (--seed N), "autoplay=N" (--autoplay N, the
// bot plays N levels) and "script=NAME", a script of commands (README: Scripts and the bot)
// fetched from the page's own folder and run as --script. NAME must be a plain file name: nothing
// outside the page's folder is fetched. What they print goes to the browser console.

var Module = typeof Module !== 'undefined' ? Module : {};

(function () {
  var params = new URLSearchParams(window.location.search);
  var args = [];
  // Whole pixels at 9:16, as the desktop window's first size.
  var units = Math.max(1, Math.floor(Math.min(window.innerHeight / 16, window.innerWidth / 9)));
  args.push('--window', (units * 9) + 'x' + (units * 16));
  var seed = params.get('seed');
  if (seed !== null && /^[0-9]{1,10}$/.test(seed)) args.push('--seed', seed);
  var autoplay = params.get('autoplay');
  if (autoplay !== null && /^[1-9][0-9]{0,2}$/.test(autoplay)) args.push('--autoplay', autoplay);
  var script = params.get('script');
  var scriptFile = '/tmp/page.script';
  if (script !== null) {
    if (/^[A-Za-z0-9_.-]+$/.test(script) && script[0] !== '.') {
      args.push('--script', scriptFile);
    } else {
      console.error('voxel-hammer: script=' + script + ' is not a plain file name of the page folder; ignored');
      script = null;
    }
  }
  Module['arguments'] = args;

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir('/data');
    FS.mount(IDBFS, {}, '/data');
    addRunDependency('vh-save');
    FS.syncfs(true, function (err) {
      if (err) console.warn('voxel-hammer: the saved game could not be read from the browser storage: ' + err);
      removeRunDependency('vh-save');
    });
    if (script !== null) {
      addRunDependency('vh-script');
      fetch(script).then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.text();
      }).then(function (text) {
        FS.writeFile(scriptFile, text);
      }).catch(function (err) {
        console.error('voxel-hammer: cannot fetch the script ' + script + ': ' + err);
      }).finally(function () {
        removeRunDependency('vh-script');
      });
    }
  });

  var syncing = false, again = false;
  // Whether a write to IndexedDB is running or waiting (a test waits for it before a reload).
  Module['vhPersisting'] = function () {
    return syncing || again;
  };
  Module['vhPersist'] = function () {
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.warn('voxel-hammer: the saved game could not be written to the browser storage: ' + err);
      Module['vhPersisted'] = (Module['vhPersisted'] || 0) + 1;
      if (again) {
        again = false;
        Module['vhPersist']();
      }
    });
  };

  function fitCanvas() {
    var canvas = Module['canvas'];
    if (!canvas) return;
    var height = Math.min(window.innerHeight, window.innerWidth * 16 / 9);
    canvas.style.height = Math.floor(height) + 'px';
    canvas.style.width = Math.floor(height * 9 / 16) + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  Module['postRun'] = Module['postRun'] || [];
  Module['postRun'].push(fitCanvas);

  function resumeAudio() {
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resumeAudio, true);
  });
})();
