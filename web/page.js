// The page around the game's module: what a phone's browser needs of it (full screen, sound
// after the first touch, a pause when hidden) and the hooks the browser test reads.
"use strict";

var Module = {
  canvas: document.getElementById("canvas"),
  // Every log line, for the browser test to read; the console gets them too.
  logLines: [],
  print: function (text) {
    Module.logLines.push(text);
    console.log(text);
  },
  printErr: function (text) {
    Module.logLines.push(text);
    console.warn(text);
  },
  setStatus: function (text) {
    var status = document.getElementById("status");
    if (!Module.firstFrameAt) {
      status.textContent = text || "Loading…";
    }
  },
  // Milliseconds from the start of the page's navigation to the first frame shown.
  firstFrameAt: 0,
  onFirstFrame: function () {
    Module.firstFrameAt = performance.now();
    document.getElementById("status").classList.add("hidden");
  },
  // Set when a run ends: {status: 0 passed, 1 scenario failed, 2 could not start; failure}.
  gameResult: null,
  onGameEnded: function (status, failure) {
    Module.gameResult = { status: status, failure: failure };
    var shown = document.getElementById("status");
    var scripted = new URLSearchParams(location.search).has("script");
    shown.textContent =
      status !== 0 ? failure || "The game stopped (" + status + ")"
      : scripted ? "Scenario passed"
      : "The game has ended. Reload the page to play again.";
    shown.classList.remove("hidden");
    shown.classList.add("ended");
  },
};

(function () {
  var canvas = Module.canvas;
  // The canvas takes every touch: no scrolling, no pinch zoom, no long-press menu.
  canvas.addEventListener("contextmenu", function (e) { e.preventDefault(); });
  document.addEventListener("touchmove", function (e) { e.preventDefault(); }, { passive: false });

  // Browsers start Web Audio suspended until the player touches the page; the first tap,
  // click or key resumes it.
  function resumeAudio() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") {
      context.resume();
    }
  }
  ["touchend", "pointerup", "mousedown", "keydown"].forEach(function (type) {
    document.addEventListener(type, resumeAudio, true);
  });

  // Hidden (another tab, the home screen): pause and keep progress, as on focus loss.
  document.addEventListener("visibilitychange", function () {
    if (Module._checkpoint_page_visible) {
      Module._checkpoint_page_visible(document.hidden ? 0 : 1);
    }
  });

  // Full screen, held in landscape where the browser allows it.
  var button = document.getElementById("fullscreen");
  var root = document.documentElement;
  var request = root.requestFullscreen || root.webkitRequestFullscreen;
  if (!request) {
    button.classList.add("hidden");
  }
  button.addEventListener("click", function () {
    resumeAudio();
    var asked = request.call(root, { navigationUI: "hide" });
    if (asked && asked.then) {
      asked.then(function () {
        if (screen.orientation && screen.orientation.lock) {
          screen.orientation.lock("landscape").catch(function () {});
        }
      }).catch(function () {});
    }
    canvas.focus();
  });
  document.addEventListener("fullscreenchange", function () {
    button.classList.toggle("hidden", !!document.fullscreenElement);
  });
})();
