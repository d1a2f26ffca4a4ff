"use strict";
// The browser page of Tovril: it shows what the server pushes over the
// WebSocket after each pass of the program's main loop, and sends the
// operator's requests, which the program runs in turn with its other
// clients'. The page keeps no state of the radio of its own.
(function () {
  const $ = (id) => document.getElementById(id);
  const token = new URLSearchParams(location.search).get("token");
  const HEARTBEAT_MS = 500;       // while PTT is held; the program drops PTT after 2 s without one
  const RECONNECT_MS = 2000;
  const SETTLE_MS = 1000;         // a change is said once it has held this long
  let socket = null;
  let state = null;
  let chosenPlace = 2;            // the digit the arrows tune: 100 Hz
  let heartbeat = null;
  let lastWheel = 0;

  function send(message) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(message));
  }

  // ---- what is said: each change once, when it has settled, as the
  // program's plain lines say it.
  const said = {};
  const pending = {};
  let sayTimer = null;
  function say(key, text) {
    if (said[key] === text) {
      delete pending[key];
      return;
    }
    pending[key] = text;
    clearTimeout(sayTimer);
    sayTimer = setTimeout(flushSaying, SETTLE_MS);
  }
  function flushSaying() {
    const parts = [];
    for (const key of Object.keys(pending)) {
      if (said[key] !== pending[key] && pending[key] !== "") parts.push(pending[key]);
      said[key] = pending[key];
      delete pending[key];
    }
    if (parts.length > 0) $("announcer").textContent = parts.join(". ");
  }

  // ---- the frequency: its digits, each with its place (1: 10 Hz).
  function drawFrequency(text, hz) {
    const shown = $("frequency");
    shown.dataset.hz = String(hz);
    shown.replaceChildren();
    let place = 0;
    for (const c of text) if (c >= "0" && c <= "9") place++;
    for (const c of text) {
      const span = document.createElement("span");
      span.textContent = c;
      if (c >= "0" && c <= "9") {
        span.className = "digit" + (place === chosenPlace ? " chosen" : "");
        span.dataset.place = String(place);
        place--;
      }
      shown.appendChild(span);
    }
    shown.setAttribute("aria-valuetext", text === "" ? "none" : text + " MHz");
  }

  function step(place, by) {
    send({ type: "step", place: place, by: by });
  }

  function show(s) {
    const before = state;
    state = s;
    drawFrequency(s.frequency, s.hz);
    // Until the poll reads the radio after a VFO or channel chosen, the
    // frequency shown is the one before.
    $("frequency").classList.toggle("stale", !s.fresh);
    $("frequency").setAttribute("aria-busy", String(!s.fresh));
    $("mode").textContent = s.mode;
    $("channel").textContent = s.channel;
    $("model").textContent = s.model;
    document.title = (s.frequency ? s.frequency + " " + s.mode + " — " : "") + "Tovril";
    $("scan-state").hidden = !s.scanning;
    $("scan").setAttribute("aria-pressed", String(s.scanning));
    $("transmit").hidden = !s.transmitting;
    $("notice").hidden = s.notice === "";
    $("notice").textContent = s.notice;
    $("clock").textContent = s.clock;
    $("zone").textContent = s.zone;
    $("identification").textContent = s.identification < 0 ? "off"
      : "in " + Math.floor(s.identification / 60) + ":" + String(s.identification % 60).padStart(2, "0");
    $("clients").textContent = String(s.clients);
    for (const b of $("mode-choice").querySelectorAll("button"))
      b.setAttribute("aria-pressed", String(s.mode.startsWith(b.dataset.mode)));
    for (const b of $("vfo-choice").querySelectorAll("button"))
      b.setAttribute("aria-pressed", String(s.channel === "VFO-" + b.dataset.vfo));
    $("ptt-group").hidden = !s.ptt;
    say("frequency", s.frequency === "" ? "" : s.frequency + " MHz");
    say("mode", s.mode);
    say("channel", s.channel);
    say("scan", before === null && !s.scanning ? "" : s.scanning ? "Scanning" : "Scan stopped");
    say("notice", s.notice);
    say("transmit", before === null && !s.transmitting ? "" : s.transmitting ? "Transmitting" : "Receiving");
  }

  function showMacros(names) {
    const list = $("macro-list");
    const was = list.value;
    list.replaceChildren();
    for (const name of names) {
      const o = document.createElement("option");
      o.value = name;
      o.textContent = name;
      list.appendChild(o);
    }
    if (names.includes(was)) list.value = was;
    $("macro-run").disabled = names.length === 0;
    if (names.length === 0) {
      const o = document.createElement("option");
      o.textContent = "No macro files";
      list.appendChild(o);
    }
  }

  function showAnswer(control, error) {
    const place = $(control + "-error");
    if (place) place.textContent = error;
    if (error !== "") $("announcer").textContent = error;
  }

  // ---- the connection, made again when it drops.
  function connect() {
    const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/ws" +
      (token ? "?token=" + encodeURIComponent(token) : "");
    socket = new WebSocket(url);
    socket.onopen = () => { $("connection").textContent = "Connected"; };
    socket.onmessage = (event) => {
      let m;
      try { m = JSON.parse(event.data); } catch (e) { return; }
      if (m.type === "state") show(m);
      else if (m.type === "macros") showMacros(m.names);
      else if (m.type === "answer") showAnswer(m.control, m.error);
    };
    socket.onclose = () => {
      releasePtt();
      $("connection").textContent = "Connection lost; trying again";
      setTimeout(connect, RECONNECT_MS);
    };
  }

  // ---- the controls
  $("entry-form").addEventListener("submit", (e) => {
    e.preventDefault();
    $("frequency-entry-error").textContent = "";
    send({ type: "frequency", text: $("frequency-entry").value });
  });
  $("memory-choice").addEventListener("submit", (e) => {
    e.preventDefault();
    $("memory-choice-error").textContent = "";
    const n = Number($("memory-channel").value);
    if (!Number.isInteger(n) || n < 0 || $("memory-channel").value === "") {
      $("memory-choice-error").textContent = "Invalid memory channel";
      return;
    }
    send({ type: "memory", channel: n });
  });
  $("macro-choice").addEventListener("submit", (e) => {
    e.preventDefault();
    $("macro-choice-error").textContent = "";
    if ($("macro-list").value) send({ type: "macro", name: $("macro-list").value });
  });
  $("macro-list").addEventListener("focus", () => send({ type: "macros" }));
  for (const b of $("mode-choice").querySelectorAll("button"))
    b.addEventListener("click", () => send({ type: "mode", mode: b.dataset.mode }));
  for (const b of $("vfo-choice").querySelectorAll("button"))
    b.addEventListener("click", () => send({ type: "vfo", vfo: b.dataset.vfo }));
  $("scan").addEventListener("click", () => send({ type: "scan", on: !(state && state.scanning) }));
  $("step-size").addEventListener("change", () => {
    chosenPlace = Number($("step-size").value);
    if (state) drawFrequency(state.frequency, state.hz);
  });
  $("step-up").addEventListener("click", () => step(chosenPlace, 1));
  $("step-down").addEventListener("click", () => step(chosenPlace, -1));

  const frequency = $("frequency");
  frequency.addEventListener("wheel", (e) => {
    e.preventDefault();
    const now = Date.now();
    if (now - lastWheel < 60) return;
    lastWheel = now;
    const digit = e.target.closest ? e.target.closest(".digit") : null;
    const place = digit ? Number(digit.dataset.place) : chosenPlace;
    step(place, e.deltaY < 0 ? 1 : -1);
  }, { passive: false });
  frequency.addEventListener("click", (e) => {
    const digit = e.target.closest ? e.target.closest(".digit") : null;
    if (digit) choosePlace(Number(digit.dataset.place));
  });
  function choosePlace(place) {
    chosenPlace = Math.min(7, Math.max(1, place));
    $("step-size").value = String(chosenPlace);
    if (state) drawFrequency(state.frequency, state.hz);
  }
  frequency.addEventListener("keydown", (e) => {
    const keys = {
      ArrowUp: () => step(chosenPlace, 1),
      ArrowDown: () => step(chosenPlace, -1),
      ArrowLeft: () => choosePlace(chosenPlace + 1),
      ArrowRight: () => choosePlace(chosenPlace - 1),
    };
    if (keys[e.key]) {
      e.preventDefault();
      keys[e.key]();
    }
  });

  // PTT: held while pressed, with a heartbeat; let go, or the page hidden or
  // its connection lost, and it drops.
  const ptt = $("ptt");
  let held = false;
  function pressPtt() {
    if (held) return;
    held = true;
    ptt.setAttribute("aria-pressed", "true");
    $("ptt-error").textContent = "";
    send({ type: "ptt", on: true });
    heartbeat = setInterval(() => send({ type: "heartbeat" }), HEARTBEAT_MS);
  }
  function releasePtt() {
    if (!held) return;
    held = false;
    ptt.setAttribute("aria-pressed", "false");
    clearInterval(heartbeat);
    send({ type: "ptt", on: false });
  }
  ptt.addEventListener("pointerdown", (e) => { e.preventDefault(); ptt.setPointerCapture(e.pointerId); pressPtt(); });
  for (const ev of ["pointerup", "pointercancel", "lostpointercapture", "blur"]) ptt.addEventListener(ev, releasePtt);
  ptt.addEventListener("keydown", (e) => {
    if (e.key === " " || e.key === "Enter") {
      e.preventDefault();
      if (!e.repeat) pressPtt();
    }
  });
  ptt.addEventListener("keyup", (e) => { if (e.key === " " || e.key === "Enter") releasePtt(); });
  ptt.addEventListener("contextmenu", (e) => e.preventDefault());
  document.addEventListener("visibilitychange", () => { if (document.hidden) releasePtt(); });
  window.addEventListener("pagehide", releasePtt);

  connect();
})();
