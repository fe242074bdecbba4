#!/usr/bin/env python3
"""CONVTABLE and SQLITE2DBF run as whole processes (lxrun) beside the outside
tools doing the same work, in paired runs (ours, then theirs, again and
again): wall time and peak memory (/usr/bin/time) with min/median/max.

  convtable   CONVTABLE "GB" of GB text made marked-up by CCREAD (10 and 40 MB)
              beside iconv -c -f GB2312 -t BIG5 of the GB text
  sqlite2dbf  SQLITE2DBF of a table of 100,000 / 1,000,000 / 4,000,000 rows
              beside ogr2ogr SQLite to DBF (when installed)

Usage: bench/whole_process_imports.py [--lxrun build/lxrun] [--runs 5]
                                      [--only convtable|sqlite2dbf]
                                      [--sizes 10,40] [--rows 100000,1000000]
                                      [--peer-runs N]
Every file made lives in a private folder removed at the end.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile


def timed(argv, stdout=subprocess.DEVNULL):
    """Runs a program under /usr/bin/time: (seconds, peak MiB, status)."""
    fd, report = tempfile.mkstemp()
    os.close(fd)
    try:
        status = subprocess.call(["/usr/bin/time", "-o", report, "-f", "%e %M"] + argv,
                                 stdout=stdout, stderr=subprocess.DEVNULL)
        with open(report) as f:
            last = f.read().strip().splitlines()[-1].split()
        return float(last[0]), int(last[1]) / 1024.0, status
    finally:
        os.remove(report)


def spread(values):
    return "min %.2f  median %.2f  max %.2f" % (min(values), statistics.median(values), max(values))


def paired(title, ours, theirs, runs, peer_runs, before_each=None):
    """Runs both commands, alternately (the peer in the first peer_runs rounds
    only); prints times, peaks and the ratios of the paired rounds."""
    t_ours, t_theirs, m_ours, m_theirs, ratios = [], [], [], [], []
    for i in range(runs):
        if before_each:
            before_each()
        a, ma, sa = timed(ours)
        if sa != 0:
            print("  ours failed (status %d): %s" % (sa, " ".join(ours)))
        t_ours.append(a)
        m_ours.append(ma)
        if i >= peer_runs:
            continue
        if before_each:
            before_each()
        b, mb, _ = timed(theirs)
        t_theirs.append(b)
        m_theirs.append(mb)
        ratios.append(a / b if b > 0 else float("inf"))
    print(title)
    print("  ours   s:   " + spread(t_ours) + "   peak MiB: " + spread(m_ours))
    if ratios:
        print("  theirs s:   " + spread(t_theirs) + "   peak MiB: " + spread(m_theirs))
        print("  ours / theirs: " + spread(ratios))
    sys.stdout.flush()


def write_gb(path, megabytes):
    """GB2312 hanzi in lines of 40 characters, as bench_import writes them."""
    limit = megabytes << 20
    out = bytearray()
    n = 0
    while len(out) < limit:
        out += bytes([0xB0 + (n * 7) % 0x27, 0xA1 + (n * 13) % 0x5E])
        if n % 40 == 39:
            out += b"\r\n"
        n += 1
    with open(path, "wb") as f:
        f.write(out)


def xb_text(path):
    return "'" + path.replace("'", "' + \"'\" + '") + "'"


def convtable(lxrun, folder, sizes, runs, peer_runs):
    for mb in sizes:
        gb = os.path.join(folder, "gb%d.txt" % mb)
        lxm = os.path.join(folder, "gb%d.lxm" % mb)
        write_gb(gb, mb)
        subprocess.check_call([lxrun, "-e", "CCREAD(%s, %s, 'GB')" % (xb_text(gb), xb_text(lxm))],
                              stdout=subprocess.DEVNULL)
        big5 = os.path.join(folder, "big5.lxm")
        ours = [lxrun, "-e", "CONVTABLE(%s, %s, '', 'GB')" % (xb_text(lxm), xb_text(big5))]
        theirs = ["sh", "-c", "iconv -c -f GB2312 -t BIG5 '%s' > '%s/big5.txt'; true" % (gb, folder)]
        # CONVTABLE says .F. (with status 0) when it cannot convert, for
        # example without the convert folder beside lxrun: a run is checked
        # before any is timed.
        said = subprocess.run(ours, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
        if said.strip() != ".T.":
            sys.exit("CONVTABLE failed: " + said.strip())
        paired("CONVTABLE GB of %d MB / iconv" % mb, ours, theirs, runs, peer_runs)


def sqlite2dbf(lxrun, folder, row_counts, runs, peer_runs):
    have_ogr = shutil.which("ogr2ogr") is not None
    for rows in row_counts:
        db = os.path.join(folder, "rows%d.db" % rows)
        script = ("CREATE TABLE words (word TEXT, gloss TEXT, num NUMERIC(10,2), cnt INTEGER);\n"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d)\n"
                  "INSERT INTO words SELECT printf('w%%07d', i), printf('gloss of word %%d, %%s', i,"
                  " substr('abcdefghijklmnopqrstuvwxyz', 1 + i %% 26)), (i %% 100000) / 100.0, i FROM n;\n" % rows)
        subprocess.run(["sqlite3", db], input=script.encode(), check=True)
        target = os.path.join(folder, "words%d" % rows)
        ours = [lxrun, "-e", "SQLITE2DBF(%s, 'words', %s)" % (xb_text(db), xb_text(target))]
        ogr_dir = os.path.join(folder, "ogr")

        def clean():
            shutil.rmtree(ogr_dir, ignore_errors=True)
            for ext in (".dbf", ".var", ".dbt", ".vdx"):
                if os.path.exists(target + ext):
                    os.remove(target + ext)

        if have_ogr:
            theirs = ["ogr2ogr", "-f", "ESRI Shapefile", ogr_dir, db, "words"]
        else:
            theirs = ["true"]
        paired("SQLITE2DBF of %d rows / %s" % (rows, "ogr2ogr" if have_ogr else "nothing (no ogr2ogr)"),
               ours, theirs, runs, peer_runs, clean)
        os.remove(db)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--lxrun", default=os.path.join(os.path.dirname(__file__), "..", "build", "lxrun"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", choices=["convtable", "sqlite2dbf"])
    parser.add_argument("--sizes", default="10,40", help="megabytes of GB text")
    parser.add_argument("--rows", default="100000,1000000,4000000")
    parser.add_argument("--peer-runs", type=int, help="rounds that run the peer too (all by default)")
    args = parser.parse_args()
    lxrun = os.path.abspath(args.lxrun)
    peer_runs = args.runs if args.peer_runs is None else args.peer_runs
    folder = tempfile.mkdtemp(prefix="lexmere-whole-process-")
    try:
        if args.only in (None, "convtable"):
            convtable(lxrun, folder, [int(s) for s in args.sizes.split(",")], args.runs, peer_runs)
        if args.only in (None, "sqlite2dbf"):
            sqlite2dbf(lxrun, folder, [int(s) for s in args.rows.split(",")], args.runs, peer_runs)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
