// The web build in Debian's Chromium, headless: the menu, Play pressed with an emulated touch,
// a Level3 verdict played by its scenario script inside the page, preferences kept across a
// reload (and a damaged store replaced), the page hidden mid-level, and the figures the build
// is judged by (module size, load to first frame, Level3's steady frame rate).
//
//   node tests/web/browser_test.js BUILD_WEB_DIR OUTPUT_DIR
//   (CHECKPOINT_WEB_ONLY=TEXT runs only the cases whose names contain TEXT)
//
// Exits 0 when every case passes, 1 when one fails. Where Chromium cannot start at all it says
// so on stderr in a line that begins "SKIPPED:" and exits 77.
"use strict";

const fs = require("fs");
const path = require("path");
const http = require("http");
const { spawn } = require("child_process");
const { chromium } = require("playwright-core");

const [buildDir, outputDir] = process.argv.slice(2);
if (!buildDir || !outputDir) {
  console.error("usage: browser_test.js BUILD_WEB_DIR OUTPUT_DIR");
  process.exit(2);
}
fs.mkdirSync(outputDir, { recursive: true });
const scenarioDirs = [path.join(__dirname, "..", "scenarios"), path.join(__dirname, "scenarios")];

// SwiftShader gives WebGL 2 without a GPU; containers often have a tiny /dev/shm.
const chromiumArgs = [
  "--no-sandbox",
  "--disable-dev-shm-usage",
  "--use-angle=swiftshader",
  "--enable-unsafe-swiftshader",
  "--ignore-gpu-blocklist",
];

function serve(dir) {
  // Python's http.server, as scripts/web.sh serves the page, on a free port.
  return new Promise((resolve, reject) => {
    const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                                     "--directory", dir], { stdio: ["ignore", "pipe", "pipe"] });
    let seen = "";
    const onData = (chunk) => {
      seen += chunk;
      const match = /port (\d+)/.exec(seen);
      if (match) {
        server.stdout.off("data", onData);
        resolve({ server, url: `http://127.0.0.1:${match[1]}/` });
      }
    };
    server.stdout.on("data", onData);
    server.on("exit", (code) => reject(new Error(`http.server exited (${code}): ${seen}`)));
    setTimeout(() => reject(new Error("http.server did not start")), 10000);
  });
}

// The options a script's "# run:" line gives, as the page's address takes them.
function scriptQuery(name) {
  const dir = scenarioDirs.find((d) => fs.existsSync(path.join(d, name)));
  if (!dir) {
    throw new Error(`no scenario ${name}`);
  }
  const text = fs.readFileSync(path.join(dir, name), "utf8");
  const run = /^# run:(.*)$/m.exec(text);
  const query = new URLSearchParams({ script: name });
  const words = run ? run[1].trim().split(/\s+/) : [];
  for (let i = 0; i + 1 < words.length; i += 2) {
    query.set(words[i].replace(/^--/, ""), words[i + 1]);
  }
  return query;
}

async function openPage(context, base, query) {
  const page = await context.newPage();
  page.consoleLines = [];
  page.on("console", (m) => page.consoleLines.push(m.text()));
  page.on("pageerror", (e) => page.consoleLines.push("pageerror: " + e.message));
  await page.goto(base + "index.html?" + query.toString());
  return page;
}

async function firstFrame(page, timeout = 60000) {
  await page.waitForFunction(() => window.Module && Module.firstFrameAt > 0, null, { timeout });
  return page.evaluate(() => Module.firstFrameAt);
}

async function gameResult(page, timeout = 240000) {
  await page.waitForFunction(() => window.Module && Module.gameResult, null, { timeout });
  return page.evaluate(() => Module.gameResult);
}

// One expectation of the script language, checked in the running game: "" when it holds.
function check(page, expectation) {
  return page.evaluate((e) => Module.ccall("checkpoint_check", "string", ["string"], [e]),
                       expectation);
}

async function waitForCheck(page, expectation, timeout) {
  const start = Date.now();
  let failure = "";
  while (Date.now() - start < timeout) {
    failure = await check(page, expectation);
    if (failure === "") {
      return;
    }
    await page.waitForTimeout(100);
  }
  throw new Error(`never held: ${expectation}: ${failure}`);
}

async function runScript(context, base, name, extra = {}) {
  const query = scriptQuery(name);
  for (const [key, value] of Object.entries(extra)) {
    query.set(key, value);
  }
  const page = await openPage(context, base, query);
  const result = await gameResult(page);
  if (result.status !== 0) {
    throw new Error(`${name}: status ${result.status}: ${result.failure}\n` +
                    page.consoleLines.slice(-15).join("\n"));
  }
  // A script's frames come in batches; the page still hears of the first one shown.
  if (!(await page.evaluate(() => Module.firstFrameAt > 0))) {
    throw new Error(`${name}: the page never heard of a first frame`);
  }
  return page;
}

const cases = [];
const figures = {};
// CHECKPOINT_WEB_ONLY=text runs only the cases whose names contain it.
const only = process.env.CHECKPOINT_WEB_ONLY;
function test(name, body) {
  if (!only || name.includes(only)) {
    cases.push({ name, body });
  }
}

test("the main menu draws", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(context, base, new URLSearchParams({ prefs: "memory" }));
  figures.firstFrameMs = await firstFrame(page);
  await waitForCheck(page, 'expect text Canvas/Main/Play/Label "PLAY"', 10000);
  await page.waitForTimeout(1000);
  await page.screenshot({ path: path.join(outputDir, "web_menu.png") });
  await context.close();
});

test("the full-screen button fills the screen and then steps aside", async ({ browser, base }) => {
  const context = await browser.newContext({
    viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true,
  });
  const page = await openPage(context, base, new URLSearchParams({ prefs: "memory" }));
  await firstFrame(page);
  await page.tap("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 5000 });
  await page.waitForFunction(() =>
    getComputedStyle(document.getElementById("fullscreen")).display === "none", null,
    { timeout: 2000 }).catch(() => {
    throw new Error("the button still shows in full screen");
  });
  await context.close();
});

test("the address cannot name other files or scenes", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 640, height: 360 } });
  const query = new URLSearchParams({ script: "../assets/scenes/Level1.json", scene: "x.json",
                                      prefs: "memory" });
  const page = await openPage(context, base, query);
  await firstFrame(page);
  await waitForCheck(page, "expect scene MainMenu", 5000);
  const ignored = page.consoleLines.filter((l) => l.startsWith("ignoring the page option"));
  if (ignored.length !== 2) {
    throw new Error(`expected both options ignored, saw: ${ignored.join("; ")}`);
  }
  await context.close();
});

test("the CONTROLS screen by touch: a tap opens it, a tap turns the look over", async ({
  browser, base,
}) => {
  const context = await browser.newContext({
    viewport: { width: 960, height: 540 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await openPage(context, base, new URLSearchParams({ prefs: "memory" }));
  await firstFrame(page);
  // The menu scales with a 16:9 screen, so the buttons keep their place as fractions of it:
  // CONTROLS at the head of the settings, beside TOUCH LAYOUT, then COMFORT, then INVERT LOOK
  // Y's switch.
  await page.touchscreen.tap(0.7 * 960, 0.333 * 540);
  await waitForCheck(page, "expect active Canvas/Controls true", 5000);
  await waitForCheck(page, 'expect text Canvas/Controls/Bindings/Fire/Key/Label "R Ctrl"', 5000);
  await page.screenshot({ path: path.join(outputDir, "web_menu_controls.png") });
  await page.touchscreen.tap(0.833 * 960, 0.0556 * 540);
  await waitForCheck(page, "expect active Canvas/Controls/Comfort true", 5000);
  await page.touchscreen.tap(0.656 * 960, 0.185 * 540);
  await waitForCheck(page, "expect pref InvertLookY 1", 5000);
  await waitForCheck(page, 'expect text Canvas/Controls/Comfort/InvertLookY/Value/Label "ON"',
                     5000);
  await page.screenshot({ path: path.join(outputDir, "web_menu_controls_comfort.png") });
  await context.close();
});

test("a tap on PLAY opens Level1, and the tap starts the sound", async ({ browser, base }) => {
  // A phone held sideways, touch only.
  const context = await browser.newContext({
    viewport: { width: 960, height: 540 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await openPage(context, base, new URLSearchParams({ prefs: "memory" }));
  await firstFrame(page);
  // A phone's browser holds Web Audio until the first touch; headless Chromium may not, so the
  // sound is held here as a phone would.
  const before = await page.evaluate(async () => {
    await Module.SDL2.audioContext.suspend();
    return Module.SDL2.audioContext.state;
  });
  // PLAY sits at the same place of a 16:9 screen whatever its size (the menu scales with it).
  await page.touchscreen.tap(0.203 * 960, 0.378 * 540);
  await waitForCheck(page, "expect scene Level1", 20000);
  const after = await page.evaluate(() => Module.SDL2.audioContext.state);
  if (before !== "suspended" || after !== "running") {
    throw new Error(`sound before the tap: ${before}, after: ${after}`);
  }
  await page.waitForTimeout(2500);
  await page.screenshot({ path: path.join(outputDir, "web_level1_touch.png") });
  await context.close();
});

test("two thumbs at once: the joystick walks while the pad turns", async ({ browser, base }) => {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 720 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await openPage(context, base, new URLSearchParams({ scene: "Level2",
                                                                    prefs: "memory" }));
  await firstFrame(page);
  // After the intro's flyover, once the guard and the HUD are there.
  await waitForCheck(page, "expect active @GameManager.Player true", 30000);
  await waitForCheck(page, "expect active LevelHud/Canvas/TouchControls true", 1000);
  await waitForCheck(page, "expect field PlayerRig Transform.localEulerAngles.y 0", 1000);
  await page.waitForTimeout(300);
  // Raw touch points through the DevTools protocol: both fingers in every event, as a phone
  // sends them. The left thumb on the joystick's knob, the right one on the track pad.
  const cdp = await context.newCDPSession(page);
  const fingers = (stick, pad) => [
    { x: 167 + stick, y: 567, id: 1 },
    { x: 900 + pad, y: 250, id: 2 },
  ];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(0, 0) });
  for (let step = 1; step <= 30; ++step) {
    await cdp.send("Input.dispatchTouchEvent", {
      type: "touchMove", touchPoints: fingers(Math.min(90, step * 15), step * 8),
    });
    await page.waitForTimeout(33);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await page.waitForTimeout(500);
  // Strafed right (x grew from 0) and turned right (yaw grew from 0), both from the same drags.
  const failures = [];
  for (const expectation of ["expect field PlayerRig Transform.position.x 5 ~4.9",
                             "expect field PlayerRig Transform.localEulerAngles.y 90 ~89"]) {
    const failure = await check(page, expectation);
    if (failure !== "") {
      failures.push(failure);
    }
  }
  if (failures.length > 0) {
    await page.screenshot({ path: path.join(outputDir, "web_level2_two_thumbs_failed.png") });
    throw new Error(failures.join("; "));
  }
  await page.screenshot({ path: path.join(outputDir, "web_level2_two_thumbs.png") });
  await context.close();
});

// The controls the HUD shows for the device: what the game says it plays with, whether the touch
// controls are drawn and whether the key letters are.
async function shownControls(page) {
  return {
    device: await page.evaluate(() => Module.ccall("checkpoint_input_device", "string", [], [])),
    touchControls: await check(page,
      "expect field LevelHud/Canvas/TouchControls DeviceVisibility.shown true") === "",
    keyHints: await check(page,
      "expect field LevelHud/Canvas/Checkpoint/NextEntry/Key Text.enabled true") === "",
  };
}

async function levelHudFor(context, base, picture) {
  const page = await openPage(context, base, new URLSearchParams({ scene: "Level3",
                                                                     prefs: "memory" }));
  await firstFrame(page);
  await waitForCheck(page, "expect active @GameManager.Player true", 30000);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outputDir, picture) });
  return page;
}

test("a phone shows the touch controls and no key letters", async ({ browser, base }) => {
  const context = await browser.newContext({
    viewport: { width: 915, height: 412 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await levelHudFor(context, base, "web_level3_phone_controls.png");
  const shown = await shownControls(page);
  if (shown.device !== "touch" || !shown.touchControls || shown.keyHints) {
    throw new Error(`on a phone: ${JSON.stringify(shown)}`);
  }
  await context.close();
});

test("a desktop shows key letters and no touch controls", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await levelHudFor(context, base, "web_level3_desktop_controls.png");
  const shown = await shownControls(page);
  if (shown.device !== "keyboard and mouse" || shown.touchControls || !shown.keyHints) {
    throw new Error(`on a desktop: ${JSON.stringify(shown)}`);
  }
  await context.close();
});

test("a laptop with a touch screen: a key hides the touch controls, a tap brings them back",
     async ({ browser, base }) => {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 720 }, hasTouch: true, deviceScaleFactor: 1,
  });
  const page = await levelHudFor(context, base, "web_level3_laptop_start.png");
  await page.click("#canvas", { position: { x: 640, y: 200 } });
  await page.keyboard.press("w");
  await page.waitForTimeout(300);
  const afterKey = await shownControls(page);
  // On the joystick's spot, hidden until this very tap.
  await page.touchscreen.tap(167, 567);
  await page.waitForTimeout(300);
  const afterTap = await shownControls(page);
  await page.screenshot({ path: path.join(outputDir, "web_level3_laptop_after_tap.png") });
  if (afterKey.device !== "keyboard and mouse" || afterKey.touchControls || !afterKey.keyHints ||
      afterTap.device !== "touch" || !afterTap.touchControls || afterTap.keyHints) {
    throw new Error(`after a key: ${JSON.stringify(afterKey)}; after a tap: ` +
                    JSON.stringify(afterTap));
  }
  await context.close();
});

// Where a point of the game's 1920 x 1080 reference canvas (from its bottom left) lands on a page
// of `width` x `height`: the canvas scales by the geometric mean of the two ratios.
function canvasToPage(width, height, x, y, fromRight = false) {
  const scale = Math.sqrt((width / 1920) * (height / 1080));
  const canvasWidth = width / scale;
  return { x: (fromRight ? canvasWidth - x : x) * scale, y: height - y * scale };
}

test("a phone arranges its touch layout with a finger and pinches a control larger",
     async ({ browser, base }) => {
  // A phone held sideways (2.22:1): the phone's own layout.
  const width = 915, height = 412;
  const context = await browser.newContext({
    viewport: { width, height }, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
  });
  const page = await openPage(context, base, new URLSearchParams({ prefs: "memory" }));
  await firstFrame(page);
  const scale = Math.sqrt((width / 1920) * (height / 1080));
  // TOUCH LAYOUT at the settings panel's top right: 290 units from the right edge, 179 above
  // the middle.
  const button = canvasToPage(width, height, 290, (height / scale) / 2 + 179, true);
  await page.touchscreen.tap(button.x, button.y);
  await waitForCheck(page, "expect active TouchLayoutEditor/Panel true", 5000);
  await waitForCheck(page,
    'expect text TouchLayoutEditor/Panel/Toolbar/Title "TOUCH LAYOUT · PHONE"', 1000);
  // A finger on FIRE (190 units from the right, 180 up) slides 40 units right and lifts (the
  // browser hands the game the touch in whole pixels, so it lands within a few units).
  const fire = canvasToPage(width, height, 190, 180, true);
  const cdp = await context.newCDPSession(page);
  const finger = (dx) => [{ x: fire.x + dx, y: fire.y, id: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: finger(0) });
  for (let step = 1; step <= 8; ++step) {
    await cdp.send("Input.dispatchTouchEvent",
                   { type: "touchMove", touchPoints: finger(step * 5 * scale) });
    await page.waitForTimeout(33);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitForCheck(page, "expect field " +
    "TouchLayoutEditor/Panel/Mock/Canvas/TouchControls/FireButton " +
    "RectTransform.anchoredPosition.x -150 ~5", 3000);
  await waitForCheck(page, 'expect text TouchLayoutEditor/Panel/Toolbar/Status "FIRE placed"', 1000);
  // Saved for the phone's shape, and for no other.
  const unsaved = await check(page, "expect nopref TouchLayout.phone.Fire.x");
  const otherShape = await check(page, "expect nopref TouchLayout.wide.Fire.x");
  // Two fingers on FIRE's new place, 30 pixels apart; the right one moves 12 pixels further
  // out: FIRE grows by 42 / 30.
  const placed = canvasToPage(width, height, 150, 180, true);
  const pinch = (spread) => [{ x: placed.x - 15, y: placed.y, id: 1 },
                             { x: placed.x + 15 + spread, y: placed.y, id: 2 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: pinch(0) });
  for (let step = 1; step <= 4; ++step) {
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: pinch(step * 3) });
    await page.waitForTimeout(33);
  }
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await waitForCheck(page, "expect field " +
    "TouchLayoutEditor/Panel/Mock/Canvas/TouchControls/FireButton Transform.localScale.x 1.4 ~0.1",
    3000);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outputDir, "web_touch_layout_editor_phone.png") });
  if (unsaved === "" || otherShape !== "") {
    throw new Error(`the phone's FIRE was not saved (${unsaved}) or the wide one was ` +
                    `(${otherShape})`);
  }
  await context.close();
});

test("Level3 played by its script in the page, every verdict right", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await runScript(context, base, "checkpoint_level3_all_correct.scn",
                               { prefs: "memory" });
  // The script's own pictures were taken inside the page: at the stop point, and the shift
  // report on the level-complete card.
  for (const [inPage, kept] of [["level3_at_the_stop_point.png", "web_level3_at_the_stop_point.png"],
                                ["level3_shift_report.png", "web_level3_complete.png"]]) {
    const picture = await page.evaluate((file) => {
      const bytes = FS.readFile(file);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }, inPage);
    fs.writeFileSync(path.join(outputDir, kept), Buffer.from(picture, "base64"));
  }
  await context.close();
});

test("preferences survive a reload; a damaged store starts fresh", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await runScript(context, base, "web_prefs_write.scn");
  await page.evaluate(() => Module.storageSettled());
  await page.close();
  const again = await runScript(context, base, "web_prefs_read.scn");
  // Garbage where the database was, as a crash mid-write or a bad disk could leave it.
  await again.evaluate(() => {
    FS.writeFile("/persistent/outbreak-checkpoint/prefs.sqlite", "this is not a database");
    return new Promise((resolve, reject) => FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
  });
  await again.close();
  const fresh = await runScript(context, base, "web_prefs_fresh.scn");
  const warnings = fresh.consoleLines.filter((l) => l.includes("is damaged"));
  if (warnings.length !== 1) {
    throw new Error(`expected one warning about the damaged store, saw:\n${warnings.join("\n")}`);
  }
  await context.close();
});

test("hiding the page pauses the level", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(context, base, new URLSearchParams({ scene: "Level3",
                                                                    prefs: "memory" }));
  await firstFrame(page);
  await page.waitForTimeout(1500);
  const running = await check(page, "expect timescale 1");
  // As the browser does when the player switches tabs or goes to the home screen.
  await page.evaluate(() => {
    Object.defineProperty(document, "hidden", { value: true, configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  });
  await page.waitForTimeout(300);
  const paused = await check(page, "expect timescale 0");
  if (running !== "" || paused !== "") {
    throw new Error(`before hiding: ${running || "running"}; after: ${paused}`);
  }
  await context.close();
});

test("Level3's steady frame rate", async ({ browser, base }) => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
  const page = await openPage(context, base, new URLSearchParams({ scene: "Level3",
                                                                    prefs: "memory" }));
  await firstFrame(page);
  await page.waitForTimeout(4000); // past the intro's first seconds and the shader warm-up
  figures.level3Fps = await page.evaluate(() => new Promise((resolve) => {
    let frames = 0;
    const start = performance.now();
    (function tick(now) {
      frames++;
      if (now - start < 5000) {
        requestAnimationFrame(tick);
      } else {
        resolve((frames - 1) / ((now - start) / 1000));
      }
    })(start);
  }));
  await page.screenshot({ path: path.join(outputDir, "web_level3.png") });
  await context.close();
});

async function main() {
  let browser;
  try {
    browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                      headless: true, args: chromiumArgs });
  } catch (e) {
    console.error(`SKIPPED: the browser test cannot start Chromium here: ${e.message.split("\n")[0]}`);
    process.exit(77);
  }
  const { server, url } = await serve(buildDir);
  let failed = 0;
  try {
    for (const c of cases) {
      const start = Date.now();
      try {
        await c.body({ browser, base: url });
        console.log(`PASS ${c.name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
      } catch (e) {
        failed++;
        console.log(`FAIL ${c.name}: ${e.message}`);
      }
    }
  } finally {
    await browser.close();
    server.kill();
  }
  const wasm = fs.statSync(path.join(buildDir, "checkpoint.wasm")).size;
  const data = fs.statSync(path.join(buildDir, "checkpoint.data")).size;
  const js = fs.statSync(path.join(buildDir, "checkpoint.js")).size;
  const mb = (n) => (n / 1048576).toFixed(2) + " MB";
  console.log(`web figures: module ${mb(wasm)} (+ ${mb(js)} script, ${mb(data)} assets); ` +
              `first frame ${figures.firstFrameMs ? figures.firstFrameMs.toFixed(0) : "?"} ms ` +
              `after load; Level3 ${figures.level3Fps
                ? figures.level3Fps.toFixed(1) : "?"} fps`);
  console.log(`${cases.length - failed} of ${cases.length} browser cases passed; ` +
              `pictures in ${outputDir}`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
