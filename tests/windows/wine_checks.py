#!/usr/bin/env python3
"""The Windows programs under Wine against the Linux demo portal.

Run by scripts/windows/wine-tests.sh, which passes the folders in the
environment:
  PH_WIN_DIST     the gathered Windows programs (build/windows/dist/plan-harvester)
  PH_LINUX_BUILD  a Linux build holding demo-portal and plan-harvester-cli
  PH_WIN_BUILD    the Windows build folder (the installer lies there)
  WINE            Wine's 64-bit loader; WINEPREFIX a fresh prefix
  PH_SCREENSHOT   where the window's picture goes (optional)

Each check prints "ok" or "FAIL" with its reason; the exit status is the
number of failures (0: all passed).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

WINE = os.environ.get("WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("WINESERVER", str(Path(WINE).parent / "wineserver"))
DIST = Path(os.environ["PH_WIN_DIST"]).resolve()
LINUX = Path(os.environ["PH_LINUX_BUILD"]).resolve()
WIN_BUILD = Path(os.environ.get("PH_WIN_BUILD", DIST.parent.parent)).resolve()
SCREENSHOT = os.environ.get("PH_SCREENSHOT", "")
KEY = "7530000048"
failures = []


def check(name, ok, detail=""):
    print(("ok    " if ok else "FAIL  ") + name + ("" if ok else ": " + detail), flush=True)
    if not ok:
        failures.append(name)


class Portal:
    """The Linux demo portal on loopback, in a folder of its own."""

    def __init__(self):
        self.dir = Path(tempfile.mkdtemp(prefix="ph-wine-portal."))
        self.proc = subprocess.Popen([str(LINUX / "demo-portal/demo-portal"), "--port", "0", "--dir", str(self.dir)],
                                     stdout=open(self.dir / "portal.out", "w"),
                                     stderr=open(self.dir / "portal.err", "w"))
        for _ in range(400):
            text = (self.dir / "portal.out").read_text()
            base = re.search(r"^base (\S+)", text, re.M)
            phrase = re.search(r"^passphrase (\S+)", text, re.M)
            if base and phrase:
                self.env = {"PLAN_HARVESTER_PORTAL": base.group(1),
                            "PLAN_HARVESTER_CA_FILE": str(self.dir / "ca.pem"),
                            "PLAN_HARVESTER_KEY_PASSPHRASE": phrase.group(1)}
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        raise SystemExit("the demo portal did not start: " + (self.dir / "portal.err").read_text())

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def environment(portal, lang="C.UTF-8"):
    env = dict(os.environ)
    env.update(portal.env)
    env["LANG"] = lang
    env["LC_ALL"] = lang
    env["WINEDEBUG"] = "-all"
    return env


def linux_cli(portal, args, cwd):
    return subprocess.run([str(LINUX / "cli/plan-harvester-cli")] + args, cwd=portal.dir,
                          env=environment(portal), capture_output=True, timeout=600)


def wine_cli(portal, args, exe=None, lang="C.UTF-8", **popen):
    command = [WINE, str(exe or DIST / "plan-harvester-cli.exe")] + args
    return subprocess.Popen(command, cwd=portal.dir, env=environment(portal, lang),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, **popen)


def wait_for_first_plan(folder, timeout=300):
    """Waits until the run in folder has journaled its first finished plan."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        journal = only(folder, "data*.journal")
        if journal is not None and b'"r":"plan"' in journal.read_bytes():
            return True
        time.sleep(0.05)
    return False


def wine_processes():
    """The executables Wine's own process list holds (winedbg's "info proc")."""
    listing = subprocess.run([WINE, "winedbg", "--command", "info proc"], capture_output=True, timeout=120,
                             env=dict(os.environ, WINEDEBUG="-all"))
    return re.findall(r"'([^']+)'", listing.stdout.decode(errors="replace"))


def window_ended(proc, folder, picture, timeout=600, grace=60):
    """Waits for the window to harvest, save its picture, close and end.

    Returns whether the window finished its work and closed itself (its log
    saved, its key lists written back at closing), and a note when its program
    was still there `grace` seconds later: under Xvfb, Wine at times keeps a
    program that drew with Mesa waiting inside its exit after its window has
    closed (its main thread in NtWaitForMultipleObjects, Mesa's threads
    idle). Such a program is stopped, with Wine's server, and the note says so.
    """
    deadline = time.monotonic() + timeout
    closed_at = None
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            return proc.returncode == 0, f"status {proc.returncode}", ""
        closed = picture.is_file() and only(folder, "log-*.txt") is not None and \
            (folder / "keys.txt").is_file()
        if closed and closed_at is None:
            closed_at = time.monotonic()
        if closed_at is not None and ("plan-harvester.exe" not in wine_processes()
                                      or time.monotonic() - closed_at > grace):
            break
        time.sleep(1)
    note = ""
    if proc.poll() is None and closed_at is not None and "plan-harvester.exe" in wine_processes():
        note = f"the window's program was still waiting inside its exit {grace} s after its window closed; stopped"
    subprocess.run(["pkill", "-f", "plan-harvester.exe"])
    subprocess.run([WINESERVER, "-k"])
    try:
        proc.wait(timeout=60)
    except subprocess.TimeoutExpired:
        proc.kill()
    if closed_at is None:
        return False, f"not closed after {timeout} s; picture {picture.is_file()}", note
    return True, "", note


def finished(proc, timeout=600):
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out, err


def only(folder, pattern):
    found = sorted(Path(folder).glob(pattern))
    return found[-1] if found else None


def log_lines(path, encoding):
    """The log's lines without their timestamps and file names with ticks."""
    lines = []
    for line in path.read_bytes().decode(encoding).splitlines():
        # The timestamp in the locale's short date (Linux "18 Dec 2026 3:15:06",
        # a Russian Windows "18.12.2026 3:15:06").
        line = re.sub(r"^(\d{1,2}\.\d{2}\.\d{4}|\d{1,2} \S+ \d{4}) \d{1,2}:\d{2}:\d{2}(\.\d+)?:?\s*", "", line)
        line = re.sub(r"(?:[A-Za-z]:)?[\\/][^\s\"]*", "<path>", line)
        line = re.sub(r"\d{4,}", "<n>", line)
        lines.append(line)
    return lines


def whole_lines(table):
    """Whether every line of a table has its 24 fields and ends with CR LF."""
    data = table.read_bytes()
    return data.endswith(b"\r\n") and all(len(l.split(b";")) >= 24 for l in data.split(b"\r\n")[:-1])


def workbook_cells(path):
    import openpyxl
    sheet = openpyxl.load_workbook(path).worksheets[0]
    return [[(c.value, type(c.value).__name__) for c in row] for row in sheet.iter_rows()]


def main():
    portal = Portal()
    work = Path(tempfile.mkdtemp(prefix="ph-wine-checks."))
    try:
        # The demo harvest, on Linux and on Windows.
        linux_out, win_out = work / "linux", work / "windows"
        done = linux_cli(portal, ["--dir", str(linux_out), "--no-open", KEY], work)
        check("Linux CLI harvest (reference)", done.returncode == 0, done.stderr.decode(errors="replace")[-500:])
        status, out, err = finished(wine_cli(portal, ["--dir", str(win_out), "--no-open", KEY], lang="ru_RU.UTF-8"))
        check("Windows CLI harvest exits 0", status == 0, f"status {status}: {err.decode(errors='replace')[-800:]}")
        lt, wt = only(linux_out, "data*.csv"), only(win_out, "data*.csv")
        check("Windows table is byte for byte the Linux table",
              lt is not None and wt is not None and lt.read_bytes() == wt.read_bytes(), f"{lt} {wt}")
        ll, wl = only(linux_out, "log-*.txt"), only(win_out, "log-*.txt")
        if ll and wl:
            a, b = log_lines(ll, "utf-8"), log_lines(wl, "cp1251")
            check("Windows log holds the Linux log's lines", a == b,
                  "\n".join(f"{x!r} | {y!r}" for x, y in zip(a, b) if x != y)[:1500])
        else:
            check("both runs wrote a log", False, f"{ll} {wl}")
        check("standard output is UTF-8 Cyrillic", "Начинаем работу".encode() in out, out[:300].decode(errors="replace"))
        lw, ww = only(linux_out, "data*.xlsx"), only(win_out, "data*.xlsx")
        if lw and ww:
            a, b = workbook_cells(lw), workbook_cells(ww)
            check("Windows workbook equals the Linux workbook in values and types", a == b)
            prices = [row[8] for row in b[1:]] + [row[10] for row in b[1:]]
            check("prices are numbers in the Windows workbook",
                  prices and all(t in ("int", "float") for v, t in prices if v is not None), str(prices[:4]))
        else:
            check("both runs wrote a workbook", False, f"{lw} {ww}")

        # Ctrl+C under Wine arrives as the console's Ctrl+C: the run stops, the table stays whole.
        stop_out = work / "stop"
        proc = wine_cli(portal, ["--dir", str(stop_out), "--no-open", "--interval", "1", KEY])
        check("the run to stop reached its plan walk", wait_for_first_plan(stop_out))
        proc.send_signal(signal.SIGINT)
        status, out, err = finished(proc, 120)
        table = only(stop_out, "data*.csv")
        check("Ctrl+C ends with status 130", status == 130, f"status {status}: {err.decode(errors='replace')[-400:]}")
        check("the stopped run's table is whole", table is not None and whole_lines(table), str(table))

        # A killed run continues with --resume and then holds the whole table.
        kill_out = work / "killed"
        proc = wine_cli(portal, ["--dir", str(kill_out), "--no-open", "--interval", "1", KEY])
        check("the run to kill reached its plan walk", wait_for_first_plan(kill_out))
        subprocess.run(["pkill", "-9", "-f", "plan-harvester-cli.exe"])
        proc.wait()
        table = only(kill_out, "data*.csv")
        if table is not None:
            status, out, err = finished(wine_cli(portal, ["--resume", str(table), "--no-open"]))
            check("--resume of a killed run exits 0", status == 0, f"status {status}: {err.decode(errors='replace')[-400:]}")
            check("the resumed table is the whole table", lt is not None and table.read_bytes() == lt.read_bytes())
        else:
            check("the killed run left a table", False)

        # A key list without a byte-order mark is read in the ANSI code page (1251 under ru_RU).
        keys = work / "keys.txt"
        keys.write_bytes("Школа\r\n".encode("cp1251"))
        cyr_out = work / "cyrillic dir Папка"
        status, out, err = finished(wine_cli(portal, ["--keys", str(keys), "--dir", str(cyr_out), "--no-open"],
                                             lang="ru_RU.UTF-8"))
        report = only(cyr_out, "report-*.json")
        check("a 1251 key list is read as 1251", status in (0, 4) and report is not None
              and "Школа" in report.read_text(encoding="utf-8"), f"status {status} {report}")
        check("a folder with Cyrillic letters and a space holds the table and the workbook",
              only(cyr_out, "data*.csv") is not None and only(cyr_out, "data*.xlsx") is not None,
              err.decode(errors="replace")[-400:])

        # The installer, silently, and the installed command line.
        setup = only(WIN_BUILD, "plan-harvester-*-setup.exe")
        if setup is not None:
            done = subprocess.run([WINE, str(setup), "/S", "/D=C:\\plan-harvester-test"],
                                  env=environment(portal), capture_output=True, timeout=600)
            drive_c = Path(os.environ["WINEPREFIX"]) / "drive_c/plan-harvester-test"
            check("the installer installs silently", done.returncode == 0 and (drive_c / "plan-harvester-cli.exe").is_file(),
                  f"status {done.returncode}")
            inst_out = work / "installed"
            status, out, err = finished(wine_cli(portal, ["--dir", str(inst_out), "--no-open", KEY],
                                                 exe=drive_c / "plan-harvester-cli.exe"))
            table = only(inst_out, "data*.csv")
            check("the installed CLI harvests the same table", status == 0 and table is not None and lt is not None
                  and table.read_bytes() == lt.read_bytes(), f"status {status}")
        else:
            check("an installer was built", False)
        # The window: Start against the demo portal, its table and workbook, its picture.
        if SCREENSHOT and shutil.which("xvfb-run"):
            window_dir = work / "window"
            shutil.copytree(DIST, window_dir)
            # Under the Russian locale, as its users' Windows runs and as the
            # checks before it left Wine's prefix: a window started under
            # another locale after that is left waiting by Wine when it ends.
            env = environment(portal, "ru_RU.UTF-8")
            env["PLAN_HARVESTER_SCREENSHOT"] = str(Path(SCREENSHOT).resolve())
            picture = Path(SCREENSHOT)
            picture.unlink(missing_ok=True)
            # The window starts Wine's desktop on the Xvfb display: a server of
            # its own, started afresh, so that none of the console programs'
            # state is left to wait on.
            subprocess.run([WINESERVER, "-k"])
            subprocess.run([WINESERVER, "-w"])
            # Its output goes to a file: Wine's server outlives the window and
            # would hold a pipe open.
            with open(work / "window.err", "wb") as err_file:
                proc = subprocess.Popen(["xvfb-run", "-a", "-s", "-screen 0 1280x800x24", WINE,
                                         str(window_dir / "plan-harvester.exe")], cwd=portal.dir, env=env,
                                        stdout=subprocess.DEVNULL, stderr=err_file)
                closed, why, note = window_ended(proc, window_dir, picture)
            check("the window harvested into its folder", only(window_dir, "data*.csv") is not None
                  and only(window_dir, "data*.xlsx") is not None,
                  (work / "window.err").read_bytes().decode(errors="replace")[-500:])
            check("the window's picture was saved", picture.is_file())
            check("the window closed itself (its log saved, its key lists written back)", closed, why)
            if note:
                print("note  " + note, flush=True)

    finally:
        portal.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all Wine checks passed")
    return len(failures)


if __name__ == "__main__":
    sys.exit(main())
