# What a real HTML parser reads in a page the program wrote, one line each:
# the charset its META names (the page is decoded with it), the text it
# shows (white space collapsed, "^" before a superscript, "|" for a rule;
# a style sheet is no text) and the addresses of its links.
import html.parser
import re
import sys

raw = open(sys.argv[1], 'rb').read()
named = re.search(rb'charset=([-\w]+)', raw)
charset = named.group(1).decode() if named else 'utf-8'


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.text = ''
        self.links = []

    def handle_starttag(self, tag, attrs):
        if tag == 'a':
            self.links.append(dict(attrs).get('href', ''))
        if tag == 'sup':
            self.text += '^'
        if tag == 'hr':
            self.text += '|'

    def handle_data(self, data):
        if self.lasttag != 'style':
            self.text += data


page = Page()
page.feed(raw.decode(charset))
print(charset)
print(' '.join(page.text.split()))
print(' '.join(page.links))
