#!/usr/bin/env bash
# Seed corpora of the fuzz targets: our own archives of every method and cipher (made with sorvel-cli),
# ZIP archives of zip (stored, deflated, encrypted, split), and inputs cut to each target's format.
# Usage: fuzz/make_seeds.sh OUTDIR SORVEL_CLI
set -euo pipefail
out=$1
cli=$2
password=fuzz-password
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"/{fuzz_foreign_archive,fuzz_archive_open,fuzz_zip_reader,fuzz_block_codecs,fuzz_masks,fuzz_ppm_decoder,fuzz_ppm_roundtrip,fuzz_settings,fuzz_templates}

# A small tree: text, incompressible bytes, an empty file and a subdirectory.
src=$work/src
mkdir -p "$src/sub"
for i in $(seq 1 40); do echo "line $i of a small text that compresses well"; done > "$src/text.txt"
head -c 700 /dev/urandom > "$src/noise.bin"
: > "$src/empty.txt"
printf 'nested file\n' > "$src/sub/nested.txt"

n=0
for method in zip bzip ppm; do
  for cipher in none rijndael-128 rijndael-256 des 3des blowfish twofish-128 twofish-256 square; do
    n=$((n + 1))
    level=$(( (n % 4) * 3 ))  # 0 (stored), 3, 6, 9 in turn
    [ "$cipher" = none ] && level=6
    pass=(-p "$password")
    [ "$cipher" = none ] && pass=(--no-password)  # items not encrypted
    "$cli" create "$work/a$n.kvx" "${pass[@]}" -m "$method" -e "${cipher/none/rijndael-128}" -l "$level" -C "$src" '*.*' \
      > /dev/null 2>&1 || { echo "make_seeds.sh: sorvel-cli create failed ($method, $cipher)" >&2; exit 1; }
    cp "$work/a$n.kvx" "$out/fuzz_archive_open/native-$method-$cipher-l$level.kvx"
  done
done
# One changed by adding and deleting (a directory written by the commit).
cp "$work/a1.kvx" "$work/edited.kvx"
"$cli" add "$work/edited.kvx" -p "$password" -C "$src/sub" nested.txt > /dev/null 2>&1 || true
"$cli" delete "$work/edited.kvx" -p "$password" 'noise.bin' > /dev/null 2>&1 || true
cp "$work/edited.kvx" "$out/fuzz_archive_open/native-edited.kvx"

if command -v zip > /dev/null; then
  (cd "$src" && zip -q -0 "$work/stored.zip" text.txt noise.bin empty.txt sub/nested.txt)
  (cd "$src" && zip -q -9 "$work/deflated.zip" text.txt noise.bin sub/nested.txt)
  (cd "$src" && zip -q -P "$password" "$work/encrypted.zip" text.txt noise.bin)
  (cd "$src" && head -c 200000 /dev/urandom > "$work/big.bin" && zip -q -s 64k "$work/split.zip" text.txt "$work/big.bin")
  cp "$work"/stored.zip "$work"/deflated.zip "$work"/encrypted.zip "$out/fuzz_archive_open/"
  cp "$work/split.zip" "$out/fuzz_archive_open/split-last.zip"
  [ -f "$work/split.z01" ] && cp "$work/split.z01" "$out/fuzz_archive_open/split-first.z01"
fi

# Archives of other kinds, small, made by their own tools where they are installed.
foreign=$out/fuzz_foreign_archive
tar -C "$src" -cf "$foreign/plain.tar" . 2> /dev/null || true
tar -C "$src" --format=pax -czf "$foreign/pax.tar.gz" . 2> /dev/null || true
command -v xz > /dev/null && xz -c "$src/text.txt" > "$foreign/text.xz"
command -v zstd > /dev/null && zstd -q -c "$src/text.txt" > "$foreign/text.zst"
command -v cpio > /dev/null && (cd "$src" && find . | cpio -o -H newc --quiet > "$foreign/tree.cpio")
command -v 7zz > /dev/null && (cd "$src" && 7zz a -bd "$foreign/tree.7z" . > /dev/null)
(cd "$src" && ar rc "$foreign/tree.ar" text.txt empty.txt 2> /dev/null) || true

# The inputs of the block, ZIP-item and PPM targets are cut from those archives.
python3 - "$out" "$work" "$src" <<'PY'
import bz2, glob, os, struct, sys, zlib
out, work, src = sys.argv[1:4]

def write(target, name, data):
    with open(os.path.join(out, target, name), "wb") as f:
        f.write(data)

texts = [open(os.path.join(src, n), "rb").read() for n in ("text.txt", "noise.bin", "sub/nested.txt")]
for i, t in enumerate(texts):
    # fuzz_block_codecs: control, expected size (LE32), the stored block
    write("fuzz_block_codecs", f"zlib-{i}", bytes([0x40]) + struct.pack("<I", len(t)) + zlib.compress(t, 6))
    write("fuzz_block_codecs", f"bzip-{i}", bytes([0x41]) + struct.pack("<I", len(t)) + bz2.compress(t, 9))
    # fuzz_zip_reader: control (bit 2 deflated), crc, size, the stored bytes
    crc = zlib.crc32(t) & 0xFFFFFFFF
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    write("fuzz_zip_reader", f"stored-{i}", bytes([0]) + struct.pack("<II", crc, len(t)) + t)
    write("fuzz_zip_reader", f"deflated-{i}", bytes([4]) + struct.pack("<II", crc, len(t)) + raw.compress(t) + raw.flush())
    write("fuzz_ppm_roundtrip", f"text-{i}", t)

# PPM streams: the first block frame of every method-252 item of the unencrypted PPM archive.
def items(data):
    end = data.rfind(b"\x41\x41\x05\x06")
    if end < 0:
        return
    count, size, offset = struct.unpack_from("<HII", data, end + 10)
    pos = end - size
    for _ in range(count):
        if pos + 46 > len(data):
            return
        method, = struct.unpack_from("<H", data, pos + 10)
        csize, = struct.unpack_from("<I", data, pos + 20)
        nlen, xlen, clen = struct.unpack_from("<HHH", data, pos + 28)
        local, = struct.unpack_from("<I", data, pos + 42)
        pos += 46 + nlen + xlen + clen
        if local + 30 > len(data):
            continue
        lnlen, lxlen = struct.unpack_from("<HH", data, local + 26)
        start = local + 30 + lnlen + lxlen
        yield method, data[start:start + csize]

for path in glob.glob(os.path.join(out, "fuzz_archive_open", "native-ppm-none-*")):
    data = open(path, "rb").read()
    for k, (method, item) in enumerate(items(data)):
        if method == 252 and len(item) > 58:
            length, = struct.unpack_from("<I", item, 50)
            write("fuzz_ppm_decoder", os.path.basename(path) + f"-{k}", item[54:54 + length])

masks = [("*.*", "dir/file.txt"), ("*.txt", "a.TXT"), ("a?c", "abc"), ("**", "x"), ("*a*b*c*", "aXbYc"),
         ("dir\\*.txt|*.bin", "dir/x.txt"), ("\\sub\\*", "sub/n"), ("../x/*", "x/y"), ("*\u00e9*", "caf\u00e9")]
for i, (m, n) in enumerate(masks):
    write("fuzz_masks", f"mask-{i}", (m + "\n" + n).encode())
PY
# Settings and template files as the program writes them, and with the usual damage of hand editing.
printf '[Options]\r\nLanguage=1\r\nDoubleClickBehaviour=2\r\nTemplateDir=/home/u/tpl/\r\nTempDir=\r\n' \
  > "$out/fuzz_settings/windows-lines.ini"
printf '; comment\n[options]\n Language = 0 \nDoubleClickBehaviour=x\n[Other]\nKey=value\n[Options]\nTempDir=/t\n' \
  > "$out/fuzz_settings/edited.ini"
printf '[Halvana Archive Template]\nArchivFile=/home/u/a.kvx\nBaseDir=/home/u\nSearchMasks=*.txt|docs\\*.*\n' \
  > "$out/fuzz_templates/plain.tpl"
printf 'IncludeSubDirs=1\nCompressionAlgorithm=BZIP\nCompressionLevel=Maximum\nEncryptionAlgorithm=Twofish 256\n' \
  >> "$out/fuzz_templates/plain.tpl"
printf 'Password=secret\nStorePath=Relative\n' >> "$out/fuzz_templates/plain.tpl"
printf '[Halvana Archive Template]\r\nSearchMasks=||a||\r\nIncludeSubDirs=-7\r\n[Halvana Archive Template]\r\nPassword=x\r\n' \
  > "$out/fuzz_templates/odd.tpl"
echo "make_seeds.sh: seeds in $out"
