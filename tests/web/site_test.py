#!/usr/bin/python3
"""The catalogue site in a real browser (Debian's chromium, headless, over the DevTools protocol).

A copy of the sample catalogue gets planted entries (markup in the texts, Greek, a composer with
more entries than a page of matches holds), melodrion-tool exports it as a site, and the tests
look at the pages as they show: what a search lists, how the folding meets accents and Greek,
where an entry's address scrolls, that markup stays text, that no request leaves the site's
folder, what axe-core finds, and the print style. Screenshots go to --shots."""

import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

ARGS = None
SCRIPT = "<script>window.pwned=1</script>"
IMAGE = "<img src=x onerror=window.pwned=2>"
HAYDN = 120  # more than two pages of fifty

PLANTED = (
    [["CD 9001", "Μπετόβεν, Λούντβιχ βαν", "Συμφωνία αρ. 9 «Χορωδιακή»", "Φιλαρμονική Ορχήστρα Αθηνών", "", "planted greek"],
     ["CD 9002", "Dvořák, Antonín", "Symphony No. 9 " + SCRIPT, "Czech Philharmonic", "", "planted dvorak"],
     ["CD 9003 </script>", IMAGE + " & Co", "</script><b>bold</b>", "\" onmouseover=\"window.pwned=3", "", "planted markup"]]
    + [["CD 9003 </script>", IMAGE + " & Co", "Work %d" % i, "", "", "planted markup"] for i in range(2, 6)]
    + [["CD 9004 XL", "Cover, Large", "A large cover", "", "", "planted cover"],
       ["CD 9005 XX", "Cover, Damaged", "A damaged cover", "", "", "planted damage"]]
    + [["LP 77%02d" % (i // 4), "Haydn, Joseph", "Symphony No. %d" % (i % 7 + 1), "Orchestra of the Age", "", "haydn"]
       for i in range(HAYDN)]
)


def tool(*args, cwd=None):
    r = subprocess.run([ARGS.tool] + list(args), cwd=cwd, capture_output=True, text=True)
    if r.returncode != 0:
        raise AssertionError("melodrion-tool %s failed: %s" % (" ".join(args), r.stderr))
    return r.stdout


def exported_count(composer, catalogue):
    rows = list(csv.reader(io.StringIO(tool("export", "--composer", composer, catalogue), newline="")))
    return len(rows) - 1


class SiteInBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="melodrion-site-test.")
        cls.browser = Browser()
        cls.page = cls.browser.page()
        # The sample covers, a large cover with its back (painted by the browser itself, as JPEG)
        # and a damaged one.
        cls.covers = os.path.join(cls.work, "Covers")
        shutil.copytree(ARGS.covers, cls.covers)
        jpeg = cls.page.evaluate("""(() => { const c = document.createElement('canvas');
            c.width = 1200; c.height = 900; const g = c.getContext('2d');
            g.fillStyle = '#2a6'; g.fillRect(0, 0, 1200, 900); g.fillStyle = '#fff'; g.fillRect(100, 100, 400, 300);
            return c.toDataURL('image/jpeg', 0.9).split(',')[1]; })()""")
        import base64
        for name in ("CD 9004.jpg", "CD 9004B.jpg"):
            with open(os.path.join(cls.covers, name), "wb") as f:
                f.write(base64.b64decode(jpeg))
        with open(os.path.join(cls.covers, "CD 9005.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 not a picture at all")
        cls.catalogue = os.path.join(cls.work, "Melodrion.dat")
        shutil.copy(ARGS.sample, cls.catalogue)
        for icon in os.listdir(ARGS.icons):
            if icon.endswith(".jpg"):
                shutil.copy(os.path.join(ARGS.icons, icon), cls.work)
        planted = os.path.join(cls.work, "planted.csv")
        with open(planted, "w", newline="", encoding="utf-8") as f:
            w = csv.writer(f)
            w.writerow(["identity", "composer", "title", "orchestra", "soloists", "cover"])
            w.writerows(PLANTED)
        tool("import", planted, cls.catalogue)
        cls.site = os.path.join(cls.work, "site")
        tool("export", "--format", "html", "-o", cls.site, "--covers", cls.covers, cls.catalogue)
        cls.base = "file://" + urllib.parse.quote(cls.site)
        os.makedirs(ARGS.shots, exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    # --- helpers ---------------------------------------------------------------------------------

    def open(self, address, ready):
        self.page.goto(self.base + "/" + address)
        self.page.wait_for(ready)

    def search(self, words, page=""):
        self.open("index.html?q=" + urllib.parse.quote(words) + page,
                  "/match|No entry/.test(document.getElementById('results-status').textContent)")
        return self.page.evaluate("""({
            status: document.getElementById('results-status').textContent,
            opus: [...document.querySelectorAll('#results-list [data-opus]')].map(e => +e.dataset.opus)})""")

    def total_of(self, status):
        return 0 if status.startswith("No entry") else int(status.split()[0])

    def opus_of(self, cover_note):
        for row in csv.reader(io.StringIO(tool("export", "--cover", cover_note, self.catalogue), newline="")):
            if row[0] != "opus":
                return int(row[0])
        raise AssertionError("no entry with " + cover_note)

    # --- tests -----------------------------------------------------------------------------------

    def test_a_search_for_a_composer_lists_what_the_export_gives(self):
        for composer, words in (("Haydn", "haydn"), ("Beethoven", "Beethoven"), ("Bach", "bach")):
            expected = exported_count(composer, self.catalogue)
            self.assertGreater(expected, 0, composer)
            found = self.search(words)
            self.assertEqual(self.total_of(found["status"]), expected, (composer, found["status"]))
            self.assertEqual(len(found["opus"]), min(expected, 50), composer)
        # The pages of fifty, the second and the last given in the address, hold the rest.
        seen = set(self.search("haydn")["opus"])
        for p in ("&p=2", "&p=3"):
            seen |= set(self.search("haydn", p)["opus"])
        self.assertEqual(len(seen), exported_count("Haydn", self.catalogue))
        self.assertGreaterEqual(len(seen), HAYDN)

    def test_a_search_folds_case_accents_and_greek(self):
        greek = self.opus_of("planted greek")
        dvorak = self.opus_of("planted dvorak")
        for words, opus in (("μπετοβεν", greek), ("ΜΠΕΤΌΒΕΝ", greek), ("Μπετόβεν λουντ", greek),
                            ("συμφωνια χορωδ", greek), ("ΑΘΗΝΩΝ", greek), ("dvorak", dvorak),
                            ("Dvořák", dvorak), ("DVOŘÁK antonin", dvorak), ("dvo", dvorak)):
            found = self.search(words)
            self.assertIn(opus, found["opus"], words)
        self.assertEqual(self.search("μπετοβεν dvorak")["opus"], [], "all words must match")
        # The page folds as the export does (the same words for the same text).
        self.assertEqual(self.page.evaluate("MELODRION.wordsOf('Μπετόβεν, Λούντβιχ-ΒΑΝ ς Σ')"),
                         ["μπετοβεν", "λουντβιχ", "βαν", "σ", "σ"])

    def test_an_entry_address_scrolls_to_its_entry(self):
        last = max(self.search("haydn", "&p=3")["opus"])
        self.open("composer.html?n=" + urllib.parse.quote("Haydn, Joseph") + "#opus-%d" % last,
                  "document.getElementById('opus-%d') !== null && window.scrollY > 0" % last)
        where = self.page.evaluate("""(() => { const e = document.getElementById('opus-%d');
            return {top: e.getBoundingClientRect().top, focused: document.activeElement === e,
                    scrolled: window.scrollY}; })()""" % last)
        self.assertLess(abs(where["top"]), 5, where)
        self.assertTrue(where["focused"], where)
        self.assertGreater(where["scrolled"], 1000, where)
        # On the start page the address shows that entry alone.
        self.open("index.html#opus-%d" % last, "document.querySelector('#results-list [data-opus]') !== null")
        self.assertEqual(self.page.evaluate("[...document.querySelectorAll('[data-opus]')].map(e => +e.dataset.opus)"),
                         [last])

    def test_planted_markup_stays_text(self):
        markup = self.opus_of("planted markup")
        pages = [("index.html?q=pwned", "#results-list [data-opus]", SCRIPT),
                 ("index.html?q=bold", "#results-list [data-opus]", IMAGE),
                 ("index.html#opus-%d" % markup, "#results-list [data-opus]", "</script><b>bold</b>"),
                 ("index.html", "#start", IMAGE),
                 ("composers.html?l=I", "#content li", IMAGE),
                 ("composer.html?n=" + urllib.parse.quote(IMAGE + " & Co"), "#content [data-opus]", IMAGE)]
        for address, ready, shown in pages:
            self.open(address, "document.querySelector(%s) !== null" % json.dumps(ready))
            state = self.page.evaluate("""({pwned: window.pwned === undefined ? null : window.pwned,
                images: [...document.querySelectorAll('main img')].filter(i => !/\\/(covers|icons)\\//.test(i.src)).length,
                bold: document.querySelectorAll('main b').length,
                scripts: document.querySelectorAll('body script').length,
                text: document.querySelector('main').textContent})""")
            self.assertIsNone(state["pwned"], address)
            self.assertEqual(state["images"], 0, address)
            self.assertEqual(state["bold"], 0, address)
            self.assertEqual(state["scripts"], 0, address)
            self.assertIn(shown, state["text"], address)
        self.open("index.html#opus-%d" % markup, "document.querySelector('#results-list [data-opus]') !== null")
        self.assertIn("</script><b>bold</b>", self.page.evaluate("document.querySelector('#results-list h3').textContent"))

    def test_no_request_leaves_the_folder(self):
        self.page = self.browser.page()  # a page of its own: only its own requests are looked at
        for address, ready in (("index.html", "#start"), ("index.html?q=haydn", "#results-list [data-opus]"),
                               ("composers.html", "#content li"), ("composer.html?c=0", "#content [data-opus]"),
                               ("media.html", "#content li a"), ("media.html?k=0", "#content [data-opus]"),
                               ("media.html?k=1", "#content section h2")):
            self.open(address, "document.querySelector(%s) !== null" % json.dumps(ready))
        self.search("beethoven")
        urls = [e["request"]["url"] for e in self.page.my_events("Network.requestWillBeSent")]
        self.assertGreater(len(urls), 10)
        outside = [u for u in urls if not u.startswith(self.base + "/")]
        self.assertEqual(outside, [])
        refused = [e["entry"]["text"] for e in self.page.my_events("Log.entryAdded")
                   if "Content Security Policy" in e["entry"].get("text", "") or e["entry"].get("level") == "error"]
        self.assertEqual(refused, [])
        SiteInBrowser.page = self.page
        with open(os.path.join(self.site, "index.html"), encoding="utf-8") as f:
            head = f.read(2000)
        self.assertIn('http-equiv="Content-Security-Policy"', head)
        self.assertIn("default-src 'none'", head)

    def test_axe_core_finds_no_violation(self):
        if not os.path.isfile(ARGS.axe):
            self.skipTest("axe-core is not installed (the npm registry was out of reach): " + ARGS.axe)
        with open(ARGS.axe, encoding="utf-8") as f:
            axe = f.read()
        results = {}
        for name, address, ready in (
                ("start page", "index.html", "#start"),
                ("composer page", "composer.html?n=" + urllib.parse.quote("Haydn, Joseph"), "#content [data-opus]"),
                ("search", "index.html?q=beethoven", "#results-list [data-opus]")):
            self.open(address, "document.querySelector(%s) !== null" % json.dumps(ready))
            self.page.evaluate(axe)
            violations = self.page.evaluate("""axe.run(document).then(r => r.violations.map(v =>
                ({id: v.id, impact: v.impact, nodes: v.nodes.slice(0, 3).map(n => n.target.join(' '))})))""", True)
            results[name] = violations
        with open(os.path.join(ARGS.shots, "axe.json"), "w") as f:
            json.dump(results, f, indent=2)
        self.assertEqual(results, {"start page": [], "composer page": [], "search": []})

    def test_keyboard_reaches_the_search_and_results(self):
        self.open("index.html", "#start".join(["document.querySelector('", "') !== null"]))
        self.page.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9})
        self.page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "Tab", "code": "Tab", "windowsVirtualKeyCode": 9})
        self.assertEqual(self.page.evaluate("document.activeElement.className"), "skip")
        self.page.evaluate("document.getElementById('q').focus()")
        self.page.send("Input.insertText", {"text": "dvor"})
        self.page.wait_for("/match/.test(document.getElementById('results-status').textContent)")
        self.assertIn("q=dvor", self.page.evaluate("location.search"))

    def test_covers_are_thumbnails_linking_to_the_pictures(self):
        self.open("index.html?q=" + urllib.parse.quote("large cover"), "document.querySelector('#results-list figure img') !== null")
        self.page.wait_for("document.querySelector('#results-list figure img').complete")
        cover = self.page.evaluate("""(() => { const f = document.querySelector('#results-list figure');
            const i = f.querySelector('img');
            return {width: i.naturalWidth, height: i.naturalHeight, alt: i.alt,
                    links: [...f.querySelectorAll('a')].map(a => a.getAttribute('href'))}; })()""")
        self.assertEqual((cover["width"], cover["height"]), (300, 225), cover)
        self.assertIn("CD 9004 XL", cover["alt"])
        self.assertEqual(len(cover["links"]), 2, cover)
        self.assertTrue(cover["links"][1].endswith("B.jpg"), cover)
        self.open(cover["links"][0], "document.images.length === 1 && document.images[0].complete")
        self.assertEqual(self.page.evaluate("document.images[0].naturalWidth"), 1200)
        # A damaged picture is left out, as the desktop shows none; the entry is there.
        self.open("index.html?q=" + urllib.parse.quote("damaged cover"), "document.querySelector('#results-list [data-opus]') !== null")
        self.assertEqual(self.page.evaluate("document.querySelectorAll('#results-list figure').length"), 0)

    def test_a_composer_page_prints_as_a_plain_list(self):
        self.open("composer.html?n=" + urllib.parse.quote("Haydn, Joseph"), "document.querySelector('#content [data-opus]') !== null")
        self.page.send("Emulation.setEmulatedMedia", {"media": "print"})
        try:
            hidden = self.page.evaluate("""['header.top', '.entry figure', '.more', 'footer.bottom']
                .map(s => document.querySelector(s)).filter(e => e && getComputedStyle(e).display !== 'none').length""")
            self.assertEqual(hidden, 0)
            self.assertEqual(self.page.evaluate("getComputedStyle(document.querySelector('.entry')).display"), "block")
            import base64
            pdf = self.page.send("Page.printToPDF", {"printBackground": False})["data"]
            with open(os.path.join(ARGS.shots, "composer-print.pdf"), "wb") as f:
                f.write(base64.b64decode(pdf))
        finally:
            self.page.send("Emulation.setEmulatedMedia", {"media": ""})

    def test_z_screenshots_at_a_phone_and_a_desktop(self):
        for size, (w, h, mobile) in (("phone", (390, 844, True)), ("desktop", (1366, 768, False))):
            self.page.resize(w, h, mobile)
            for name, address, ready in (
                    ("start", "index.html", "#start"),
                    ("composer", "composer.html?n=" + urllib.parse.quote("Beethoven, Ludwig van"), "#content [data-opus]"),
                    ("search", "index.html?q=symphony", "#results-list [data-opus]")):
                self.open(address, "document.querySelector(%s) !== null" % json.dumps(ready))
                self.page.wait_for("[...document.images].every(i => i.complete)")
                self.page.screenshot(os.path.join(ARGS.shots, "%s-%s.png" % (name, size)))
        self.page.resize(1366, 768)


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--tool", required=True)
    p.add_argument("--sample", required=True)
    p.add_argument("--covers", required=True)
    p.add_argument("--icons", required=True)
    p.add_argument("--axe", required=True)
    p.add_argument("--shots", required=True)
    ARGS, rest = p.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
