#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Packs the Windows program into the zip a player unzips and starts, and into the
setup that installs it (with --setup, made by Debian's makensis).

   windows_package.py --build BUILD --deps PREFIX --out ZIP [--setup SETUP.exe]
                      [--sign-cert CERT --sign-key KEY [--sign-timestamp URL]]
   windows_package.py --sign-file FILE.exe --sign-cert CERT --sign-key KEY ...

With a certificate (PEM certificate and key, or one PKCS#12 file .pfx/.p12 given as
both; its password, if any, in the environment variable BORAMSOL_SIGN_PASSWORD) the
two programs, the setup and the uninstaller inside it are signed with Debian's
osslsigncode (SHA-256, timestamped when a timestamp server is given); without one
they are not signed. --sign-file signs one file in place (makensis calls it so).

The zip holds one folder, boramsol/, with the two programs, assets/, the research
document, the licences of everything shipped (the libraries' from PREFIX/licenses,
the fonts' from assets/fonts) and the Korean read-me. Text files meant for Notepad
get CR LF line ends and a UTF-8 byte-order mark; names in Hangul are stored as
UTF-8 (with the zip flag that says so).

The setup (packaging/windows/boramsol-setup.nsi) installs the same files except the
zip's read-me, plus boramsol-installed, the file that tells the game it was installed
(its practice log then goes to %APPDATA%). Its version and publisher are the build's
(BUILD/boramsol-version.txt, BUILD/boramsol-publisher.txt)."""

import argparse
import os
import tempfile
import pathlib
import shutil
import subprocess
import sys
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
TOP = "boramsol"
README = "읽어 주세요.txt"
FONT_SUFFIXES = {".ttf", ".otf", ".ttc", ".otc", ".woff", ".woff2"}


def notepad_text(path: pathlib.Path) -> bytes:
    text = path.read_text(encoding="utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
    return b"\xef\xbb\xbf" + text.encode("utf-8")


class Signer:
    """Signs Windows programs in place with osslsigncode."""

    def __init__(self, cert: pathlib.Path, key: pathlib.Path, timestamp: str | None):
        self.cert, self.key, self.timestamp = cert.resolve(), key.resolve(), timestamp

    def arguments(self) -> list[str]:
        """The options that make another run of this script sign the same way."""
        out = ["--sign-cert", str(self.cert), "--sign-key", str(self.key)]
        return out + (["--sign-timestamp", self.timestamp] if self.timestamp else [])

    def sign(self, path: pathlib.Path) -> None:
        if self.cert.suffix.lower() in (".pfx", ".p12"):
            credentials = ["-pkcs12", str(self.cert)]
        else:
            credentials = ["-certs", str(self.cert), "-key", str(self.key)]
        signed = path.with_name(path.name + ".signed")
        signed.unlink(missing_ok=True)
        with tempfile.TemporaryDirectory() as scratch:
            password = os.environ.get("BORAMSOL_SIGN_PASSWORD")
            if password is not None:
                secret = pathlib.Path(scratch) / "password"
                secret.write_text(password, encoding="utf-8")
                credentials += ["-readpass", str(secret)]
            command = ["osslsigncode", "sign", *credentials, "-h", "sha256",
                       "-n", "보람솔", "-in", str(path), "-out", str(signed)]
            if self.timestamp:
                command += ["-ts", self.timestamp]
            result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0 or not signed.is_file():
            signed.unlink(missing_ok=True)
            raise SystemExit(f"windows: could not sign {path.name}: "
                             f"{(result.stderr or result.stdout).strip()}")
        os.replace(signed, path)


def program_bytes(path: pathlib.Path, signer: Signer | None) -> bytes:
    if signer is None:
        return path.read_bytes()
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch) / path.name
        shutil.copyfile(path, copy)
        signer.sign(copy)
        return copy.read_bytes()


def collect(build: pathlib.Path, deps: pathlib.Path, signer: Signer | None) -> list[tuple[str, bytes]]:
    entries = []  # (name in the folder, bytes)
    for program in ("boramsol.exe", "boramsol-report.exe"):
        entries.append((program, program_bytes(build / program, signer)))
    assets = ROOT / "assets"
    for path in sorted(assets.rglob("*")):
        if path.is_file() and path.name != ".gitkeep":
            entries.append((path.relative_to(ROOT).as_posix(), path.read_bytes()))
    entries.append(("RESEARCH_BASIS.md", (ROOT / "RESEARCH_BASIS.md").read_bytes()))
    for path in sorted((deps / "licenses").glob("*.txt"), key=lambda p: p.name):
        entries.append((f"licenses/{path.name}", notepad_text(path)))
    # Every file beside the fonts that is no font is a licence or a note that goes with them.
    for path in sorted((assets / "fonts").iterdir()):
        if path.is_file() and path.suffix.lower() not in FONT_SUFFIXES and path.name != ".gitkeep":
            entries.append((f"licenses/fonts/{path.name}", notepad_text(path)))
    readme = ROOT / "packaging" / "windows" / README
    entries.append((readme.name, notepad_text(readme)))
    return entries


def write_zip(entries: list[tuple[str, bytes]], out: pathlib.Path) -> None:
    stamp = time.localtime()[:6]
    out.parent.mkdir(parents=True, exist_ok=True)
    partial = out.with_name(out.name + ".part")
    with zipfile.ZipFile(partial, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(f"{TOP}/{name}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: Windows reads the attributes as its own
            z.writestr(info, data)
    os.replace(partial, out)
    print(f"windows: {out} ({out.stat().st_size // 1024} KiB, {len(entries)} files)")


def nsis_path(name: str) -> str:
    return name.replace("/", "\\")


def write_setup(entries: list[tuple[str, bytes]], build: pathlib.Path, out: pathlib.Path,
                signer: Signer | None) -> None:
    version = (build / "boramsol-version.txt").read_text(encoding="utf-8").strip()
    publisher = (build / "boramsol-publisher.txt").read_text(encoding="utf-8").strip()
    # The staged files beside the setup (BUILD/setup/ for BUILD's own setup).
    stage = out.resolve().parent / "setup"
    shutil.rmtree(stage, ignore_errors=True)
    files = stage / "files"
    installed = [(name, data) for name, data in entries if name != README]
    installed.append(("boramsol-installed",
                      notepad_text(ROOT / "packaging" / "boramsol-installed")))
    for name, data in installed:
        path = files / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    # The icon the build made (scripts/windows_icon.py), the programs' own.
    shutil.copyfile(build / "generated" / "boramsol.ico", files / "boramsol.ico")

    # File lines grouped by folder (SetOutPath before each folder's files).
    install_lines, folders = [], set()
    current = None
    for name, _ in installed:
        folder = name.rpartition("/")[0]
        if folder != current:
            install_lines.append(f'SetOutPath "$INSTDIR{chr(92) + nsis_path(folder) if folder else ""}"')
            current = folder
        install_lines.append(f'File "{files / name}"'.replace("/", "\\"))
        while folder:
            folders.add(folder)
            folder = folder.rpartition("/")[0]
    install_lines.append('SetOutPath "$INSTDIR"')
    uninstall_lines = [f'Delete "$INSTDIR\\{nsis_path(name)}"' for name, _ in installed]
    # Folders deepest first; each goes only when it is empty.
    for folder in sorted(folders, key=lambda f: -f.count("/")):
        uninstall_lines.append(f'RMDir "$INSTDIR\\{nsis_path(folder)}"')
    (stage / "files.nsh").write_text("\n".join(install_lines) + "\n", encoding="utf-8")
    (stage / "unfiles.nsh").write_text("\n".join(uninstall_lines) + "\n", encoding="utf-8")
    size_kb = sum((len(data) + 1023) // 1024 for _, data in installed) + 100  # + the uninstaller

    out.parent.mkdir(parents=True, exist_ok=True)
    partial = out.with_name(out.name + ".part")
    command = ["makensis", "-V2", "-INPUTCHARSET", "UTF8",
               f"-DVERSION={version}", f"-DPUBLISHER={publisher}",
               f"-DFILES={files}", f"-DFILE_LIST={stage / 'files.nsh'}",
               f"-DUNINSTALL_LIST={stage / 'unfiles.nsh'}", f"-DSIZE_KB={size_kb}",
               f"-DOUTFILE={partial.resolve()}",
               str(ROOT / "packaging" / "windows" / "boramsol-setup.nsi")]
    if signer:
        # makensis runs it on the uninstaller before packing it and on the setup once
        # made (%1: the file); the password stays in the environment.
        sign = " ".join(f'"{part}"' for part in
                        [sys.executable, str(pathlib.Path(__file__).resolve()), *signer.arguments()])
        command.insert(-1, f'-DSIGN_COMMAND={sign} --sign-file "%1"')
    subprocess.run(command, check=True)
    os.replace(partial, out)
    print(f"windows: {out} ({out.stat().st_size // 1024} KiB, version {version}, "
          f"{'signed' if signer else 'not signed'})")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path)
    parser.add_argument("--deps", type=pathlib.Path)
    parser.add_argument("--out", type=pathlib.Path)
    parser.add_argument("--setup", type=pathlib.Path)
    parser.add_argument("--sign-cert", type=pathlib.Path)
    parser.add_argument("--sign-key", type=pathlib.Path)
    parser.add_argument("--sign-timestamp")
    parser.add_argument("--sign-file", type=pathlib.Path)
    args = parser.parse_args()

    if bool(args.sign_cert) != bool(args.sign_key):
        parser.error("--sign-cert and --sign-key go together")
    signer = Signer(args.sign_cert, args.sign_key, args.sign_timestamp) if args.sign_cert else None
    if args.sign_file:
        if signer is None:
            parser.error("--sign-file needs --sign-cert and --sign-key")
        signer.sign(args.sign_file)
        return 0
    if not (args.build and args.deps and args.out):
        parser.error("--build, --deps and --out are needed")
    entries = collect(args.build, args.deps, signer)
    write_zip(entries, args.out)
    if args.setup:
        write_setup(entries, args.build.resolve(), args.setup, signer)
    return 0


if __name__ == "__main__":
    sys.exit(main())
