// Runs inside the module before the game starts: the command line from the page's address,
// and the preferences folder mirrored into IndexedDB.
//
// The address takes a few options of the desktop command line, each checked to be what it
// claims, so a link cannot make the game open anything else:
//   ?scene=Level3        a build scene by name or index
//   ?script=NAME.scn     a scenario script packed with the page (tests/scenarios/)
//   ?seed=N  ?dt=S  ?frames=N
//   ?prefs=memory        preferences that are not kept
(function () {
  var query = new URLSearchParams(location.search);
  var args = [];
  var checks = {
    scene: /^[A-Za-z0-9_]{1,64}$/,
    script: /^[A-Za-z0-9_-]{1,96}\.scn$/,
    seed: /^[0-9]{1,10}$/,
    dt: /^[0-9]*\.?[0-9]+$/,
    frames: /^[0-9]{1,9}$/,
  };
  Object.keys(checks).forEach(function (key) {
    var value = query.get(key);
    if (value === null) {
      return;
    }
    if (!checks[key].test(value)) {
      console.warn("ignoring the page option " + key + "=" + value);
      return;
    }
    args.push("--" + key, key === "script" ? "/scenarios/" + value : value);
  });
  if (query.get("prefs") === "memory") {
    args.push("--prefs", ":memory:");
  }
  Module.arguments = args;

  var root = "/persistent";
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(root);
    FS.mount(IDBFS, {}, root);
    addRunDependency("persistent storage");
    FS.syncfs(true, function (error) {
      if (error) {
        // The game then starts with fresh preferences, as with a missing file.
        console.warn("saved preferences cannot be read from IndexedDB: " + error);
      }
      removeRunDependency("persistent storage");
    });
  });

  // One copy into IndexedDB at a time; writes during a copy ask for one more after it.
  var copying = false;
  var again = false;
  Module.persistStorage = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) {
        console.warn("preferences cannot be saved to IndexedDB: " + error);
      }
      if (again) {
        again = false;
        Module.persistStorage();
      }
    });
  };
  // For the browser test: resolves once every write so far is in IndexedDB.
  Module.storageSettled = function () {
    return new Promise(function (resolve) {
      (function wait() {
        if (!copying && !again) {
          resolve();
        } else {
          setTimeout(wait, 10);
        }
      })();
    });
  };
})();
