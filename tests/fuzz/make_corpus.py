#!/usr/bin/env python3
"""Writes the generated seeds of tests/fuzz/corpus/: small tables made by
lxrun (valid, then damaged at the offsets the readers trust), packed as the
targets' length-prefixed file sets. Hand-made seeds beside them stay.

usage: tests/fuzz/make_corpus.py build/lxrun
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def join(*members):
    return b"".join(struct.pack("<I", len(m)) + m for m in members)


def put(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def patch(data, offset, raw):
    return data[:offset] + raw + data[offset + len(raw):]


def tables(lxrun, tmp):
    t = lambda n: os.path.join(tmp, n)
    script = [
        f"DBCREATE('{t('a')}', {{{{'NAME','C',10,0}},{{'AGE','N',5,1}},{{'BORN','D',8,0}},"
        f"{{'OK','L',1,0}},{{'NOTE','M',10,0}}}}, 'DBFNTX', .T., 'A')",
        "DBAPPEND()", "FIELD->NAME := 'Ann'", "FIELD->AGE := 12.5", "FIELD->BORN := STOD('20030201')",
        "FIELD->OK := .T.", "FIELD->NOTE := 'first note'",
        "DBAPPEND()", "FIELD->NAME := 'Bob'", "FIELD->AGE := -3", "FIELD->NOTE := REPLICATE('x',600)",
        "DBAPPEND()", "FIELD->NAME := 'Cy'", "DBDELETE()",
        f"ORDCREATE('{t('a')}',,'NAME')", "DBCLOSEALL()",
        f"DBCREATE('{t('f')}', {{{{'NAME','C',10,0}},{{'NOTE','M',10,0}}}}, 'DBFFPT', .T., 'F')",
        "DBAPPEND()", "FIELD->NAME := 'Dee'", "FIELD->NOTE := 'fpt note'", "DBCLOSEALL()",
        f"LXDBCREATE('{t('v.dbf')}', 'NAME,C,10:TEXT,V,6:')",
        f"DBUSEAREA(.T., 'LXMRDD', '{t('v.dbf')}', 'V')",
        "DBAPPEND()", "FIELD->NAME := 'Eve'", "FIELD->TEXT := 'a heap value'",
        "DBAPPEND()", "FIELD->NAME := 'Fay'", "FIELD->TEXT := REPLICATE('y', 300)",
        f"ORDCREATE('{t('v')}',,'NAME')", "DBCLOSEALL()",
        # A table with a heap and a memo for its notes file.
        f"LXDBCREATE('{t('n.dbf')}', 'NAME,C,5:GLOSS,V,6:MEMO,M,10:')",
        f"DBUSEAREA(.T., 'LXMRDD', '{t('n.dbf')}', 'N')",
        "DBAPPEND()", "FIELD->NAME := 'a'", "FIELD->GLOSS := 'gloss one'", "FIELD->MEMO := 'memo one'",
        "DBAPPEND()", "FIELD->NAME := 'b'", "FIELD->GLOSS := 'gloss two'", "DBDELETE()",
        "DBAPPEND()", "FIELD->NAME := 'c'", "FIELD->MEMO := REPLICATE('m', 700)", "DBCLOSEALL()",
        # A conversion table of a user, values in "chr(" form among them.
        f"DBCREATE('{t('c')}', {{{{'FROM','C',20,0}},{{'TO','C',24,0}}}}, 'DBFNTX', .T., 'C')",
    ]
    for source, target in [("a", "chr(13)+chr(10)"), ("b", '"x"+chr(9)'), ("c", 'chr(65)+FERASE("x")'),
                           ("chr(66)", "B"), ("\\B", "<b>")]:
        script += ["DBAPPEND()", f"FIELD->FROM := '{source}'", f"FIELD->TO := '{target}'"]
    script.append("DBCLOSEALL()")
    # A keyboard layout file: 94 records, one layout of four states.
    script.append(f"DBCREATE('{t('k.str')}', {{{{'LS','C',4,0}},{{'RS','C',4,0}},{{'AL','C',4,0}},{{'CT','C',4,0}}}}, "
                  "'DBFNTX', .T., 'K')")
    for k in range(94):
        c = chr(32 + k).replace("'", "'+\"'\"+'")
        script += ["DBAPPEND()", f"FIELD->LS := '{c}'", f"FIELD->RS := UPPER('{c}')"]
        if k % 7 == 0:
            script.append("FIELD->AL := '\\X'")
    script.append("DBCLOSEALL()")
    args = [lxrun]
    for e in script:
        args += ["-e", e]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    read = lambda n: open(t(n), "rb").read()
    a, dbt, ntx = read("a.dbf"), read("a.dbt"), read("a.ntx")
    f, fpt = read("f.dbf"), read("f.fpt")
    v, vntx, var = read("v.dbf"), read("v.ntx"), read("v.var")
    text = b'"Gil",7,20200101,T,"a"\r\n"Hal",,,F\r\nIvy 1.5\r\n\x1a'
    put("table", "dbfntx", join(a, dbt, ntx))
    put("table", "dbffpt", join(f, fpt))
    put("table", "lxmrdd", join(v, b"", vntx, var))
    put("table", "append_text", join(a, dbt, b"", b"", text))
    # Damage where the readers take sizes and offsets from the file.
    put("table", "record_count_huge", join(patch(a, 4, struct.pack("<I", 0x7FFFFFFF)), dbt, ntx))
    put("table", "header_length_short", join(patch(a, 8, struct.pack("<H", 40)), dbt))
    put("table", "record_length_zero", join(patch(a, 10, struct.pack("<H", 0)), dbt))
    put("table", "dbf_truncated", join(a[: len(a) - 7], dbt, ntx))
    put("table", "memo_next_free_past_end", join(a, patch(dbt, 0, b"\xff\xff\xff\xff"), ntx))
    put("table", "fpt_block_size_zero", join(f, patch(fpt, 6, b"\x00\x00")))
    put("table", "ntx_root_past_end", join(a, dbt, patch(ntx, 4, struct.pack("<I", 0x10000000))))
    put("table", "heap_truncated", join(v, b"", vntx, var[: len(var) // 2]))
    # The files alone, for the readers of each part.
    packed = b"\x00\x05\x00\x03\x01\x02\x0a\x0d"
    put("parts", "whole", join(ntx, dbt, fpt, var, v, packed))
    put("parts", "ntx_key_size_huge", join(patch(ntx, 12, struct.pack("<H", 0xFFFF)), b"", b"", b"", b"", b""))
    put("parts", "dbt_next_free_zero", join(b"", patch(dbt, 0, b"\x00\x00\x00\x00"), b"", b"", b"", b""))
    put("parts", "fpt_length_huge", join(b"", b"", patch(fpt, 512 + 4, b"\x7f\xff\xff\xff"), b"", b"", b""))
    put("parts", "heap_header_only", join(b"", b"", b"", var[:8], v, b"\x0a\x0d"))
    procedures(read)


def procedures(read):
    n, ndbt, nvar = read("n.dbf"), read("n.dbt"), read("n.var")
    notes = (b"RECORD    1\r\nfirst\r\nline\r\nRECORD   x\r\nbroken\r\nRECORD    3\r\n" + b"n" * 300 +
             b"\r\nRECORD    9\r\nnone\r\n")
    put("notes", "notes", join(notes, n, ndbt, nvar))
    put("notes", "headers_only", join(b"RECORD    2\r\nRECORD 0\r\nRECORD99999999999\r\nRECORD", n, ndbt, nvar))
    put("notes", "heap_truncated", join(b"RECORD 1\r\nx", n, ndbt, nvar[: len(nvar) // 2]))
    v, var = read("v.dbf"), read("v.var")
    put("recovery", "with_table", join(var, v))
    put("recovery", "heap_alone", join(nvar))
    put("recovery", "record_count_zero", join(nvar, patch(n, 4, struct.pack("<I", 0))))
    put("recovery", "heap_truncated", join(var[: len(var) - 5], v))
    put("keyboard", "layout", read("k.str"))
    k = read("k.str")
    put("keyboard", "record_length_huge", patch(k, 10, struct.pack("<H", 0xFFFF)))
    c = read("c.dbf")
    cc = b"\xb0\xa1\xb0\xa2 abc \xa3\xc1\xa7\xa1\xa7\xd7\xa7\xc7\x8d\x0a\xa4\xa4x\xa4" + b"   "
    lexicon = b"plain\r\n\xff1bold\xff0 \xff2x\xff3y\xff_u\xff.z\xffq\xff\r\ntail  "
    put("legacy_text", "every_reader", join(cc, lexicon, c, b"abc chr(66) \\B\r\n"))
    # Found by the fuzzer: trailing blanks were looked for byte by byte, each
    # read refilling a buffer of a megabyte.
    put("legacy_text", "trailing_blanks", join(b"", b"x" + b" " * 16000))
    put("legacy_text", "lead_byte_at_end", join(b"\xb0", b"\xff", patch(c, 4, struct.pack("<I", 0x7FFFFFFF)),
                                                 b"chr(65)+chr(999)+\"x"))


def texts():
    put("rtf", "plain", b"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A Cyr;}}\\f0 \\'c0\\u1046?\\par}")
    put("rtf", "notes_table",
        b"{\\rtf1{\\colortbl ;\\red0\\green255\\blue0;}{\\upr{x}{\\*\\ud{\\u1047?}}}"
        b"{\\super\\chftn{\\footnote\\pard \\'e9 n}}\\trowd\\cellx900\\intbl a\\cell\\row}")
    put("rtf", "field_eq", b"{\\field{\\*\\fldinst EQ \\\\o\\\\ac(a;{\\field{\\*\\fldinst eq \\\\o(b,c)}})}}"
        b"{\\*\\bkmkstart BooM_1}\\bin3abc}")
    put("rtf", "utf8_flavour", b"{\\urtf1 \xd0\x96 **NOTES**\\cf0\\protect0\\par super\\protect **}")
    put("rtf", "html", b"<html><div><span style=\"font-size: 8pt; font-family: 'X'\">a&amp;b<br></span></div>")
    # Found by the fuzzer: a NUL in a font name came out in the text that
    # names an unmapped font.
    put("rtf", "font_table_nul", b"\\fonttbl\\f0\x00}\xbd")
    put("codec", "markup",
        b"\\Bb\\b \\X1Smith\\x w\x1e" b"12\x1f \x01\x80\x81 \x02\x90A \x14" b"a  \x14" b"b\nx\n\n\\Cc\\c")
    put("codec", "unicode", b"{U+0416}{U+D83D}{U+\x7f \\\\ \t\xef\xbb\xbf\xb0\xa1\x12\x13\x15\\-")
    put("import", "names_quoted", join(b"\x02\x00\x01", b'NAME,AGE,NOTE\r\n"Ann","12","a, b"\r\n"Bob",,x\r\n'))
    put("import", "bom_tab", join(b"\x02\x02\x00", b"\xef\xbb\xbfA\tB\r\nx\ty\r\n\xd0\x96\t\r\n"))
    put("import", "bad_header", join(b"\x02\x00\x00", b"2x,x2,a b,,NAME,name\nv\n"))
    put("import", "one_field", join(b"\x00\x03\x00", b"line one\rline two\n\x1a"))
    put("settings", "inf",
        join(b"AliasSet = 2\r\nIndex = name\r\nFilter = AGE > 3\r\nAlias1[1] = Name\r\nAlias1[x] = y\r\n"
             b"DBINFO START 2\r\nfree text\r\nDBINFO END\r\nDBINFO START 1\r\n",
             b"[Fonts]\nFONT = legacy.lst, Lexmere Legacy\nDICTIONARY = /nowhere\nAUTOSAVE = 30\n",
             b"/tmp/gone.dbf\ntyped text\nRECT = 1,2,3,4\nCONFIG = a.str\n\n"))
    put("settings", "unterminated", join(b"Index", b"FONT =", b"\xff" * 40))
    put("code", "condition", join(b"AGE > 3 .AND. 'a' $ NAME", b"", b""))
    put("code", "key_mode", join(b"UPPER(NAME) + STR(AGE, 5)", b"LXM\x00\x01", b"\x78\x9c\x03\x00\x00\x00\x00\x01"))
    put("code", "nested", join(b"IIF(.T., {|x| x + 1}, NIL)" + b"(" * 40 + b")" * 40, b"", b""))


def lookups():
    put("codes", "font_table",
        join(b"* a small font\n\x80 = U+0410\n\x81 = U+0416\nt~ = U+0167\n\x11' = U+02C8\n\x82 =\nsh = U+0448 U+0448\n",
             b"", b"\x80\x81 t~ k'a \x82 sh \\u1046? \x01\x12x", b"[0400-04FF|0100-017F"))
    put("codes", "bad_lines", join(b"= U+0041\n\x80 = 192\n\x80\n" + b"x" * 70 + b" = U+0041\n", b"\x00" * 64,
                                   b"\xff\xfe\x80", b"[zz-"))
    header = b"ABA ABC AD\r\nBA BE\r\n\r\nVA\r\n"
    block = (b"\r\nABA \x04one translation\r\nABC +text #remark\r\nABC homonym\r\nAD 1 2 3\r\n"
             b"BA gram\x04tr\r\nBE")
    put("dictionary", "entries", join(header, block, b"ABA\nABC\nBE\nZZ\n"))
    put("dictionary", "no_breaks", join(b"A" * 300, b"\r\nA" * 50, b"A\n\n"))
    tree = open(os.path.join(HERE, "..", "fixtures", "compar", "germanic.tree"), "rb").read()
    put("tree", "germanic", join(tree, b"((A:1,B:1.5):2,C:3);"))
    put("tree", "unbalanced", join(tree[: len(tree) // 2], b"(" * 64 + b"A:1"))
    # Found by the fuzzer: a value of 1e95 centuries overflowed and asked for
    # that many lines of drawing.
    put("tree", "huge_value", join(b" 1.E95 ENG DEU  # West\n 1.95 ENG  # English\n 1.95 DEU  # German\n", b""))


def main():
    lxrun = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="lexmere-corpus-") as tmp:
        tables(lxrun, tmp)
    texts()
    lookups()


if __name__ == "__main__":
    main()
