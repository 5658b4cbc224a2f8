// The catalogue site's pages: they load the data pieces as scripts (so the site works from the
// disk as well as from a web host) and build every element with text nodes, never with markup
// from the data, so that no text of an entry can become an element.
"use strict";

(function () {
  const SITE = window.MELODRION_SITE;
  const PAGE_SIZE = 50;
  const COMPOSER_STEP = 200;
  const waiting = new Map();
  const loaded = new Map();

  window.MELODRION = {
    put(name, data) {
      const w = waiting.get(name);
      if (w) {
        waiting.delete(name);
        w.resolve(data);
      }
    },
  };

  // One piece of data ("e/12", "w/3", "c/40" ...), loaded once.
  function load(name) {
    if (loaded.has(name)) return loaded.get(name);
    const promise = new Promise((resolve, reject) => {
      waiting.set(name, { resolve, reject });
      const s = document.createElement("script");
      s.src = "data/" + name + ".js";
      s.onload = () => {
        s.remove();
        if (waiting.has(name)) {
          waiting.delete(name);
          reject(new Error("The piece " + name + " holds nothing."));
        }
      };
      s.onerror = () => {
        s.remove();
        waiting.delete(name);
        reject(new Error("The piece " + name + " is missing."));
      };
      document.head.appendChild(s);
    });
    loaded.set(name, promise);
    return promise;
  }

  // The same folding as the export's: decomposed, marks left out, lower case, final sigma as sigma.
  function fold(text) {
    return text.normalize("NFD").replace(/\p{M}/gu, "").toLowerCase().replace(/ς/g, "σ");
  }
  function wordsOf(text) {
    return fold(text).split(/[^\p{L}\p{N}]+/u).filter((w) => w.length > 0);
  }
  function initialOf(name) {
    const w = wordsOf(name)[0];
    if (!w) return "#";
    const c = Array.from(w)[0];
    return /\p{L}/u.test(c) ? c.toUpperCase() : "#";
  }
  const GREEK = /[\u0370-\u03ff]/;

  function el(tag, attrs, ...children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attrs || {})) {
      if (v !== undefined && v !== null && v !== false) e.setAttribute(k, v === true ? "" : String(v));
    }
    for (const c of children) {
      if (c === null || c === undefined) continue;
      e.append(typeof c === "string" || typeof c === "number" ? document.createTextNode(String(c)) : c);
    }
    return e;
  }
  // A text of the catalogue, marked as Greek when it holds Greek letters.
  function text(tag, value, attrs) {
    const a = Object.assign({}, attrs || {});
    if (GREEK.test(value)) a.lang = "el";
    return el(tag, a, value);
  }
  function params() {
    return new URLSearchParams(window.location.search);
  }
  function pageUrl(page, key, value) {
    return page + "?" + new URLSearchParams([[key, String(value)]]).toString();
  }

  // --- entries ---------------------------------------------------------------------------------

  async function entries(numbers) {
    const pieces = [...new Set(numbers.map((n) => Math.floor((n - 1) / SITE.chunk)))];
    const rows = await Promise.all(pieces.map((p) => load("e/" + p)));
    const byNumber = new Map();
    for (const piece of rows) for (const row of piece) byNumber.set(row[0], row);
    return numbers.map((n) => byNumber.get(n)).filter((r) => r !== undefined);
  }

  function composerLink(name) {
    if (!name) return "(no composer)";
    const a = el("a", { href: pageUrl("composer.html", "n", name) });
    a.append(text("span", name));
    return a;
  }

  // One entry: [opus, identity, composer, title, orchestra, soloists, cover, icon, front, back].
  function entryElement(row, headingLevel) {
    const [opus, identity, composer, title, orchestra, soloists, cover, icon, front, back] = row;
    const id = "opus-" + opus;
    const article = el("article", { class: "entry", id: id, "data-opus": opus, "aria-labelledby": id + "-h", tabindex: "-1" });
    const heading = el("h" + headingLevel, { id: id + "-h" });
    heading.append(text("span", title || "(no title)"), " \u2014 ", text("span", composer || "(no composer)"));
    article.append(heading);
    const dl = el("dl");
    const add = (label, value, always, repeated) => {
      if (value === "" && !always) return; // an empty field says nothing
      // The composer and the title are in the heading too; a printed list leaves them out here.
      dl.append(el("dt", { class: repeated ? "repeated" : null }, label));
      const dd = el("dd", { class: repeated ? "repeated" : null });
      if (typeof value === "string") {
        if (GREEK.test(value)) dd.lang = "el";
        dd.append(value);
      } else dd.append(value);
      dl.append(dd);
    };
    add("Opus Number", el("a", { href: "index.html#" + id }, String(opus)));
    const idBox = document.createDocumentFragment();
    idBox.append(text("span", identity));
    if (icon >= 0 && SITE.icons[icon]) {
      idBox.append(el("img", { class: "icon", src: "icons/" + SITE.icons[icon][0], alt: SITE.icons[icon][1], width: 28, height: 28 }));
    }
    add("Identity", idBox);
    add("Composer", composerLink(composer), true, true);
    add("Title", title, true, true);
    add("Orchestra and conductor", orchestra);
    add("Soloists", soloists);
    add("Cover notes", cover);
    article.append(dl);
    if (front) {
      const fig = el("figure");
      const full = el("a", { href: "covers/" + front + ".jpg" });
      full.append(el("img", { src: "covers/t/" + front + ".jpg", alt: "Front cover of " + identity + " (opens the full picture)", loading: "lazy" }));
      fig.append(full);
      if (back) fig.append(el("figcaption", {}, el("a", { href: "covers/" + front + "B.jpg" }, "Back cover")));
      article.append(fig);
    }
    return article;
  }

  function showTarget() {
    const hash = decodeURIComponent(window.location.hash.slice(1));
    if (!hash) return;
    const t = document.getElementById(hash);
    if (!t) return;
    document.querySelectorAll(".entry.target").forEach((e) => e.classList.remove("target"));
    t.classList.add("target");
    t.scrollIntoView({ block: "start" });
    t.focus({ preventScroll: true });
  }

  function failed(where, error) {
    where.replaceChildren(el("p", { class: "note", role: "alert" }, "This part of the site could not be read: " + error.message));
  }

  // --- search ----------------------------------------------------------------------------------

  function decodePostings(s) {
    const out = [];
    let n = 0;
    for (const d of s.split(",")) {
      n += parseInt(d, 36);
      out.push(n);
    }
    return out;
  }

  // The names of the index's pieces in word order: each range of first letters ("shard") has its
  // pieces SHARD-0, SHARD-1 ...
  let pieceNames = null;
  function wordPieces() {
    if (pieceNames === null) {
      pieceNames = [];
      SITE.wordShards.forEach((count, shard) => {
        for (let n = 0; n < count; n++) pieceNames.push(shard + "-" + n);
      });
    }
    return pieceNames;
  }

  // The Opus Numbers of the entries holding a word that begins with `prefix`, in order.
  async function matchesOf(prefix) {
    const firsts = SITE.words;
    const end = prefix + "\uffff";
    let lo = 0;
    let hi = firsts.length - 1;
    let start = 0;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (firsts[mid] <= prefix) {
        start = mid;
        lo = mid + 1;
      } else hi = mid - 1;
    }
    const wanted = [];
    for (let i = start; i < firsts.length && firsts[i] <= end; i++) wanted.push(i);
    const pieces = await Promise.all(wanted.map((i) => load("w/" + wordPieces()[i])));
    const lists = [];
    for (const piece of pieces) for (const [word, postings] of piece) if (word.startsWith(prefix)) lists.push(decodePostings(postings));
    if (lists.length === 1) return lists[0];
    const all = new Int32Array(lists.reduce((a, l) => a + l.length, 0));
    let k = 0;
    for (const l of lists) for (const n of l) all[k++] = n;
    all.sort();
    const out = [];
    for (let i = 0; i < all.length; i++) if (i === 0 || all[i] !== all[i - 1]) out.push(all[i]);
    return out;
  }

  function intersect(a, b) {
    const out = [];
    let i = 0;
    let j = 0;
    while (i < a.length && j < b.length) {
      if (a[i] === b[j]) {
        out.push(a[i]);
        i++;
        j++;
      } else if (a[i] < b[j]) i++;
      else j++;
    }
    return out;
  }

  let searchRun = 0;
  async function search(query, page) {
    const run = ++searchRun;
    const results = document.getElementById("results");
    const start = document.getElementById("start");
    const status = document.getElementById("results-status");
    const list = document.getElementById("results-list");
    const pages = document.getElementById("results-pages");
    const words = [...new Set(wordsOf(query))];
    if (words.length === 0) {
      results.hidden = true;
      if (start) start.hidden = false;
      return;
    }
    if (start) start.hidden = true;
    results.hidden = false;
    document.getElementById("results-heading").textContent = "Matches for \u201c" + query.trim() + "\u201d";
    status.textContent = "Searching\u2026";
    try {
      let found = null;
      for (const w of words.sort((a, b) => b.length - a.length)) {
        const m = await matchesOf(w);
        found = found === null ? m : intersect(found, m);
        if (found.length === 0) break;
      }
      if (run !== searchRun) return;
      const total = found.length;
      const last = Math.max(0, Math.ceil(total / PAGE_SIZE) - 1);
      page = Math.min(Math.max(0, page), last);
      const shown = found.slice(page * PAGE_SIZE, page * PAGE_SIZE + PAGE_SIZE);
      const rows = await entries(shown);
      if (run !== searchRun) return;
      status.textContent =
        total === 0 ? "No entry matches." :
        total + (total === 1 ? " entry matches" : " entries match") +
        (total > PAGE_SIZE ? "; " + (page * PAGE_SIZE + 1) + " to " + (page * PAGE_SIZE + shown.length) + " shown." : ".");
      list.replaceChildren(...rows.map((r) => entryElement(r, 3)));
      pages.replaceChildren();
      if (total > PAGE_SIZE) {
        const pager = el("div", { class: "pager" });
        const go = (p) => () => {
          setQuery(query, p);
          search(query, p).then(() => document.getElementById("results-heading").focus());
        };
        if (page > 0) pager.append(el("button", { type: "button" }, "Previous " + PAGE_SIZE));
        pager.append(el("span", {}, "Page " + (page + 1) + " of " + (last + 1)));
        if (page < last) pager.append(el("button", { type: "button" }, "Next " + PAGE_SIZE));
        const buttons = pager.querySelectorAll("button");
        let b = 0;
        if (page > 0) buttons[b++].addEventListener("click", go(page - 1));
        if (page < last) buttons[b].addEventListener("click", go(page + 1));
        pages.append(pager);
      }
    } catch (e) {
      if (run === searchRun) failed(list, e);
      status.textContent = "";
    }
  }

  function setQuery(query, page) {
    const p = new URLSearchParams();
    if (query.trim()) p.set("q", query);
    if (page > 0) p.set("p", String(page + 1));
    const s = p.toString();
    history.replaceState(null, "", "index.html" + (s ? "?" + s : ""));
  }

  function wireSearch() {
    const box = document.getElementById("q");
    const form = box.form;
    const onStart = document.body.dataset.page === "start";
    const q = params().get("q") || "";
    box.value = q;
    if (!onStart) return; // elsewhere the form goes to the start page, which searches
    let timer = 0;
    box.addEventListener("input", () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        setQuery(box.value, 0);
        search(box.value, 0);
      }, 150);
    });
    form.addEventListener("submit", (ev) => {
      ev.preventDefault();
      clearTimeout(timer);
      setQuery(box.value, 0);
      search(box.value, 0).then(() => document.getElementById("results-heading").focus());
    });
    const page = Math.max(0, (parseInt(params().get("p") || "1", 10) || 1) - 1);
    if (q) search(q, page);
  }

  // An entry's own address: index.html#opus-N shows that entry.
  async function showAddressedEntry() {
    const m = /^#opus-(\d+)$/.exec(window.location.hash);
    if (!m || document.body.dataset.page !== "start" || params().get("q")) return;
    const n = parseInt(m[1], 10);
    const start = document.getElementById("start");
    const results = document.getElementById("results");
    const list = document.getElementById("results-list");
    if (start) start.hidden = true;
    results.hidden = false;
    document.getElementById("results-heading").textContent = "Opus Number " + n;
    document.getElementById("results-status").textContent = "";
    try {
      const rows = await entries([n]);
      list.replaceChildren(...(rows.length ? rows.map((r) => entryElement(r, 3)) : [el("p", { class: "note" }, "The catalogue has no entry " + n + ".")]));
      showTarget();
    } catch (e) {
      failed(list, e);
    }
  }

  // --- composers -------------------------------------------------------------------------------

  async function composersOfLetter(letter) {
    const l = SITE.letters.find((x) => x[0] === letter);
    if (!l) return [];
    const pieces = await Promise.all(l[1].map((p) => load("a/" + p)));
    return pieces.flat();
  }

  async function composersPage() {
    const content = document.getElementById("content");
    const letters = SITE.letters.map((l) => l[0]);
    const chosen = params().get("l") || letters[0];
    document.querySelectorAll(".letters a").forEach((a) => {
      if (a.dataset.letter === chosen) a.setAttribute("aria-current", "true");
    });
    if (!chosen) return;
    try {
      const list = await composersOfLetter(chosen);
      const ul = el("ul", { class: "columns" });
      for (const [name, id, count] of list) {
        const li = el("li");
        const a = el("a", { href: pageUrl("composer.html", "c", id) });
        a.append(text("span", name || "(no composer)"));
        li.append(a, " (" + count + ")");
        ul.append(li);
      }
      content.replaceChildren(el("h2", {}, chosen), ul);
    } catch (e) {
      failed(content, e);
    }
  }

  async function composerPage() {
    const content = document.getElementById("content");
    const heading = document.getElementById("page-heading");
    const p = params();
    try {
      let id = p.get("c");
      if (id === null && p.get("n") !== null) {
        const name = p.get("n");
        const found = (await composersOfLetter(initialOf(name))).find((c) => c[0] === name);
        id = found ? String(found[1]) : null;
      }
      if (id === null || !/^\d+$/.test(id)) {
        heading.textContent = "Composer not found";
        content.replaceChildren(el("p", {}, "The catalogue has no such composer. ", el("a", { href: "composers.html" }, "All composers")));
        return;
      }
      const c = await load("c/" + id);
      heading.replaceChildren(text("span", c.name || "(no composer)"));
      document.title = (c.name || "(no composer)") + " \u2014 " + SITE.title;
      const total = c.works.reduce((a, w) => a + w[1].length, 0);
      const summary = el("p", { class: "facts" }, total + (total === 1 ? " entry, " : " entries, ") + c.works.length + (c.works.length === 1 ? " work" : " works"));
      const list = el("div");
      content.replaceChildren(summary, list);
      // The works in order, the entries added a few hundred at a time; an addressed entry further
      // down is reached by adding until it is there.
      const flat = [];
      c.works.forEach((w, i) => w[1].forEach((n) => flat.push([i, n])));
      let shown = 0;
      let section = null;
      let lastWork = -1;
      const more = el("button", { type: "button", class: "more" }, "Show more entries");
      const addMore = async (upTo) => {
        const end = Math.max(upTo || 0, shown + COMPOSER_STEP);
        const slice = flat.slice(shown, end);
        const rows = await entries(slice.map((x) => x[1]));
        const byNumber = new Map(rows.map((r) => [r[0], r]));
        for (const [w, n] of slice) {
          if (w !== lastWork) {
            lastWork = w;
            const title = c.works[w][0] || "(no title)";
            const count = c.works[w][1].length;
            section = el("section", { "aria-label": title });
            const h = text("h2", title);
            h.append(el("span", { class: "status" }, " (" + count + ")"));
            section.append(h);
            list.append(section);
          }
          const r = byNumber.get(n);
          if (r) section.append(entryElement(r, 3));
        }
        shown = Math.min(end, flat.length);
        if (shown < flat.length) list.after(more);
        else more.remove();
      };
      more.addEventListener("click", () => addMore());
      const m = /^#opus-(\d+)$/.exec(window.location.hash);
      const at = m ? flat.findIndex((x) => x[1] === parseInt(m[1], 10)) : -1;
      await addMore(at >= 0 ? at + 1 : 0);
      showTarget();
    } catch (e) {
      failed(content, e);
    }
  }

  // --- media -----------------------------------------------------------------------------------

  async function mediaPage() {
    const p = params();
    const id = p.get("k");
    if (id === null || !/^\d+$/.test(id)) return;
    const content = document.getElementById("content");
    const heading = document.getElementById("page-heading");
    try {
      const kind = await load("m/" + id);
      heading.replaceChildren(text("span", kind.name || "(no identity)"));
      document.title = (kind.name || "(no identity)") + " \u2014 " + SITE.title;
      const last = Math.max(0, Math.ceil(kind.media / PAGE_SIZE) - 1);
      const page = Math.min(last, Math.max(0, (parseInt(p.get("p") || "1", 10) || 1) - 1));
      const from = page * PAGE_SIZE;
      const to = Math.min(kind.media, from + PAGE_SIZE);
      const pieces = [];
      for (let i = Math.floor(from / kind.perPiece); i <= Math.floor((to - 1) / kind.perPiece); i++) pieces.push(i);
      const lists = await Promise.all(pieces.map((i) => load("m/" + id + "-" + i)));
      const media = lists.flat().slice(from - pieces[0] * kind.perPiece, to - pieces[0] * kind.perPiece);
      const numbers = [];
      for (const [, first, lastOpus] of media) for (let n = first; n <= lastOpus; n++) numbers.push(n);
      const rows = await entries(numbers);
      const byNumber = new Map(rows.map((r) => [r[0], r]));
      const parts = [el("p", { class: "facts" }, kind.media + (kind.media === 1 ? " medium" : " media") +
        (kind.media > PAGE_SIZE ? "; " + (from + 1) + " to " + to + " shown." : "."))];
      for (const [identity, first, lastOpus] of media) {
        const s = el("section", { "aria-label": identity });
        s.append(text("h2", identity));
        for (let n = first; n <= lastOpus; n++) if (byNumber.has(n)) s.append(entryElement(byNumber.get(n), 3));
        parts.push(s);
      }
      if (last > 0) {
        const pager = el("nav", { class: "pager", "aria-label": "Pages of media" });
        if (page > 0) pager.append(el("a", { href: "media.html?k=" + id + "&p=" + page }, "Previous " + PAGE_SIZE));
        pager.append(el("span", {}, "Page " + (page + 1) + " of " + (last + 1)));
        if (page < last) pager.append(el("a", { href: "media.html?k=" + id + "&p=" + (page + 2) }, "Next " + PAGE_SIZE));
        parts.push(pager);
      }
      content.replaceChildren(...parts);
      showTarget();
    } catch (e) {
      failed(content, e);
    }
  }

  function start() {
    if (!SITE) return;
    wireSearch();
    const page = document.body.dataset.page;
    if (page === "start") {
      showAddressedEntry();
      window.addEventListener("hashchange", showAddressedEntry);
    } else if (page === "composers") composersPage();
    else if (page === "composer") composerPage();
    else if (page === "media") mediaPage();
  }

  // Exposed for the tests of the site, which compare the page's folding with the export's.
  window.MELODRION.fold = fold;
  window.MELODRION.wordsOf = wordsOf;
  start();
})();
