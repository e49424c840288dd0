#!/usr/bin/env python3
"""Reads a published HTML page with a standard HTML parser and prints, one a line, the
movie each of its branches names: the script's 'src' and 'movie' values and the noscript
part's param movie and embed src, each percent-decoded, then the page's declared charset
and its title. Exits 1 when the page is not UTF-8 or does not parse."""
import json
import re
import sys
import urllib.parse
from html.parser import HTMLParser


class PageReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.found = []
        self.charset = ""
        self.title = ""
        self.in_title = False
        self.script = ""
        self.in_script = False

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == "meta" and values.get("http-equiv", "").lower() == "content-type":
            self.charset = values.get("content", "").split("charset=")[-1]
        elif tag == "param" and values.get("name") == "movie":
            self.found.append(("param movie", values.get("value")))
        elif tag == "embed":
            self.found.append(("embed src", values.get("src")))
        elif tag == "title":
            self.in_title = True
        elif tag == "script":
            self.in_script = True

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        elif tag == "script":
            self.in_script = False

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if self.in_script:
            self.script += data


def main():
    raw = open(sys.argv[1], "rb").read()
    text = raw.decode("utf-8")
    reader = PageReader()
    reader.feed(text)
    reader.close()
    for name in ("src", "movie"):
        match = re.search(r"^\s*'" + name + r"', '((?:[^'\\]|\\.)*)'", reader.script, re.M)
        value = json.loads('"' + match.group(1) + '"') if match else None
        reader.found.insert(0 if name == "src" else 1, ("script " + name, value))
    for what, value in reader.found:
        print(what + "\t" + urllib.parse.unquote(value or ""))
    print("charset\t" + reader.charset)
    print("title\t" + reader.title)


if __name__ == "__main__":
    main()
