#!/usr/bin/env python3
"""Reads a session recording (`Brindlemoor-<date>-<time>.replay`) on its own,
from the file's documented layout (docs/replay-format.md), without the
plug-in's code: a second reader that keeps that page true.

    read-replay.py FILE            a summary: the header, ticks, calls per
                                   tick, calls per native, the files read,
                                   the last whole chunk
    read-replay.py --calls FILE    and each call, `tick call# hash args -> answer`
    read-replay.py --events FILE   and every event, calls and the others
    read-replay.py --check FILE [--replay TOOL]
                                   exit 0 only when the file reads whole: every
                                   chunk whole with its checksum right, every
                                   record known, an End record last; with
                                   TOOL (brindlemoor_replay) also that the
                                   replay plays it identical over as many ticks
    read-replay.py --self-test     the reader's own cases

Exit status: 0 read (or checked), 1 a check failed, 2 not a recording.
A tick ends at each wait: tick 0 is everything before the first wait, so
the ticks counted are the waits.
"""
import os
import struct
import subprocess
import sys
import zlib

MAGIC = b"BMREPLAY"
MAX_PAYLOAD = 64 << 20
MASK64 = (1 << 64) - 1
MASK32 = (1 << 32) - 1

# Argument and result kinds.
ARG_INT, ARG_FLOAT, ARG_TEXT, ARG_MEMORY = 0, 1, 2, 3
ARG_NAMES = {ARG_INT: "Int", ARG_FLOAT: "Float", ARG_TEXT: "Text", ARG_MEMORY: "Memory"}
RES_NONE, RES_WORD32, RES_WORD64, RES_FLOAT, RES_VECTOR, RES_TEXT, RES_NULLTEXT = range(7)

# Record kinds.
K_CALL, K_HASH, K_WAIT, K_WAITZERO = 0x01, 0x02, 0x03, 0x04
K_CALENDAR, K_MONOTONIC, K_KEYBOARD, K_FILEREAD = 0x05, 0x06, 0x07, 0x08
K_FILEBYTES, K_FILEEXISTS, K_HOST, K_LISTFULL = 0x09, 0x0A, 0x0B, 0x0C
K_END, K_FILECHANGE, K_FOLDEREXISTS, K_REQUEST = 0x0D, 0x0E, 0x0F, 0x20
K_LIKE_FIRST, K_LIKE_LAST = 0x10, 0x1F
# Records that format 1 did not have.
FORMAT2_ONLY = {K_FILECHANGE, K_FOLDEREXISTS, K_REQUEST}

HOST_EVENTS = ["scriptRegister", "scriptUnregister", "keyboardHandlerRegister", "keyboardHandlerUnregister"]
END_REASONS = ["unloaded", "RecordKey", "size limit"]
FILE_CHANGES = ["NewFile", "FileIfAbsent", "Replace", "MoveAside", "OpenOrCreate"]
READ_OUTCOMES = ["read", "not opened", "failed part way"]
REQUEST_KINDS = ["follow", "stay", "call back", "track"]


def _crc_table(poly):
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (c >> 1) ^ poly if c & 1 else c >> 1
        table.append(c)
    return table


_CRC32C_TABLE = _crc_table(0x82F63B78)


def crc32c(data):
    crc = 0xFFFFFFFF
    table = _CRC32C_TABLE
    for b in data:
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8)
    return crc ^ 0xFFFFFFFF


def checksum(version, data):
    return crc32c(data) if version >= 2 else zlib.crc32(data) & MASK32


class Damaged(Exception):
    """A record that the layout does not allow: the file is damaged there."""


class Cursor:
    """Reads the encodings of a payload, raising Damaged past its end."""

    def __init__(self, data):
        self.data = data
        self.pos = 0

    def at_end(self):
        return self.pos >= len(self.data)

    def take(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise Damaged("a record runs past the end of its chunk")
        out = self.data[self.pos : self.pos + n]
        self.pos += n
        return out

    def u8(self):
        return self.take(1)[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def u64(self):
        return struct.unpack("<Q", self.take(8))[0]

    def varint(self):
        value = 0
        for i in range(10):
            b = self.u8()
            value |= (b & 0x7F) << (7 * i)
            if not b & 0x80:
                if value > MASK64:
                    raise Damaged("a varint over 64 bits")
                return value
        raise Damaged("a varint longer than 10 bytes")

    def zigzag(self):
        v = self.varint()
        return (v >> 1) ^ -(v & 1)

    def string(self):
        return bytes(self.take(self.varint()))


def signed32(v):
    v &= MASK32
    return v - (1 << 32) if v & 0x80000000 else v


def add32(old, delta):
    return (old + delta) & MASK32


def add64(old, delta):
    return (old + delta) & MASK64


class Memory:
    __slots__ = ("read", "slot_mask", "slot_texts", "written")

    def __init__(self, read, slot_mask, slot_texts, written):
        self.read, self.slot_mask, self.slot_texts, self.written = read, slot_mask, slot_texts, written

    def key(self):
        return (self.read, self.slot_mask, tuple(self.slot_texts), self.written)

    def __eq__(self, other):
        return isinstance(other, Memory) and self.key() == other.key()


class Call:
    """A native call: hash, [(kind, value)], (result kind, value)."""

    __slots__ = ("hash", "args", "result")

    def __init__(self, hash_, args, result):
        self.hash, self.args, self.result = hash_, args, result

    def __eq__(self, other):
        return self.hash == other.hash and self.args == other.args and self.result == other.result


def read_argument_value(cur, kind):
    if kind == ARG_INT:
        return cur.varint()
    if kind == ARG_FLOAT:
        return cur.u32()
    if kind == ARG_TEXT:
        return cur.string()
    if kind == ARG_MEMORY:
        read_length = cur.varint()
        mask = cur.varint()
        if mask > MASK32:
            raise Damaged("a text-slot mask over 32 bits")
        read = bytes(cur.take(read_length))
        texts = [cur.string() for i in range(32) if mask >> i & 1]
        written = cur.string()
        return Memory(read, mask, texts, written)
    raise Damaged("argument kind %d" % kind)


def read_result(cur):
    kind = cur.u8()
    if kind in (RES_NONE, RES_NULLTEXT):
        return (kind, None)
    if kind in (RES_WORD32, RES_WORD64):
        value = cur.varint()
        if kind == RES_WORD32 and value > MASK32:
            raise Damaged("a Word32 result over 32 bits")
        return (kind, value)
    if kind == RES_FLOAT:
        return (kind, cur.u32())
    if kind == RES_VECTOR:
        return (kind, (cur.u32(), cur.u32(), cur.u32()))
    if kind == RES_TEXT:
        return (kind, cur.string())
    raise Damaged("result kind %d" % kind)


def read_like(cur, old):
    """The call of a Like record: `old` changed as its mask says."""
    mask = cur.varint()
    count = len(old.args)
    if mask >> (count + 1):
        raise Damaged("a Like mask with a bit past the result")
    args = list(old.args)
    for i, (kind, value) in enumerate(old.args):
        if not mask >> i & 1:
            continue
        if kind == ARG_INT:
            args[i] = (kind, add64(value, cur.zigzag()))
        elif kind == ARG_FLOAT:
            args[i] = (kind, add32(value, cur.zigzag()))
        else:
            args[i] = (kind, read_argument_value(cur, kind))
    result = old.result
    if mask >> count & 1:
        kind, value = old.result
        if kind == RES_WORD64:
            result = (kind, add64(value, cur.zigzag()))
        elif kind in (RES_WORD32, RES_FLOAT):
            result = (kind, add32(value, cur.zigzag()))
        elif kind == RES_VECTOR:
            result = (kind, tuple(add32(v, cur.zigzag()) for v in value))
        elif kind == RES_TEXT:
            result = (kind, cur.string())
        else:
            raise Damaged("a Like record changes a result that has no value")
    return Call(old.hash, args, result)


class Recording:
    """What a reader takes from one file."""

    def __init__(self):
        self.format_version = 0
        self.header = {}
        self.chunks = 0  # whole chunks read
        self.last_chunk = None  # (offset, payload length) of the last whole one
        self.stop = None  # why the reading stopped before the file's end, if it did
        self.file_size = 0
        self.ticks = [[]]  # the calls of each tick; tick i ends at the (i+1)th wait
        self.waits = []
        self.events = []  # (tick, text) of every event but calls, with --events
        self.files = []  # [path, outcome, total, bytes]
        self.end = None  # (reason, next)
        self.counts = {}  # record name -> count
        self.list_full_ticks = 0

    @property
    def tick_count(self):
        return len(self.waits)


class Reader:
    def __init__(self, rec, keep_events):
        self.rec = rec
        self.keep_events = keep_events
        self.hashes = []
        self.previous = []
        self.current = []
        self.cursor = 0
        self.kept = True
        self.clocks = {K_CALENDAR: 0, K_MONOTONIC: 0}
        self.pending_file = None  # the file read whose bytes go on in FileBytes

    def event(self, text):
        if self.keep_events:
            self.rec.events.append((len(self.rec.waits), "-", text))

    def count(self, name):
        self.rec.counts[name] = self.rec.counts.get(name, 0) + 1

    def add_call(self, call):
        tick = self.rec.ticks[-1]
        tick.append(call)
        if self.keep_events:
            self.rec.events.append((len(self.rec.waits), None, call_line(len(self.rec.waits), len(tick) - 1, call)))
        if self.kept:
            self.current.append(call)

    def end_tick(self, ms):
        self.rec.waits.append(ms)
        self.rec.ticks.append([])
        self.previous = self.current
        self.current = []
        self.cursor = 0
        self.kept = True

    def previous_call(self, p):
        if p >= len(self.previous):
            raise Damaged("a record names call %d of a previous tick of %d calls" % (p, len(self.previous)))
        return self.previous[p]

    def chunk(self, payload):
        cur = Cursor(payload)
        while not cur.at_end():
            self.record(cur)

    def record(self, cur):
        kind = cur.u8()
        if self.pending_file is not None and kind != K_FILEBYTES:
            raise Damaged("a record before the rest of the bytes of %r" % self.pending_file[0])
        if self.rec.end is not None:
            raise Damaged("a record after End")
        if self.rec.format_version < 2 and kind in FORMAT2_ONLY:
            raise Damaged("record 0x%02X in a format 1 file" % kind)
        if kind == K_CALL:
            self.count("Call")
            index = cur.varint()
            if index >= len(self.hashes):
                raise Damaged("hash index %d of %d" % (index, len(self.hashes)))
            args = []
            for _ in range(cur.u8()):
                arg_kind = cur.u8()
                args.append((arg_kind, read_argument_value(cur, arg_kind)))
            self.add_call(Call(self.hashes[index], args, read_result(cur)))
        elif kind == K_HASH:
            self.count("Hash")
            self.hashes.append(cur.u64())
        elif kind == K_WAIT:
            self.count("Wait")
            ms = cur.varint()
            if ms == 0:
                raise Damaged("a Wait of 0 ms")
            self.event("wait %d" % ms)
            self.end_tick(ms)
        elif kind == K_WAITZERO:
            self.count("WaitZero")
            self.event("wait 0")
            self.end_tick(0)
        elif kind in (K_CALENDAR, K_MONOTONIC):
            self.count("CalendarClock" if kind == K_CALENDAR else "MonotonicClock")
            self.clocks[kind] = add64(self.clocks[kind], cur.zigzag())
            value = self.clocks[kind]
            self.event("%s %d" % ("calendar" if kind == K_CALENDAR else "monotonic", value))
        elif kind == K_KEYBOARD:
            self.count("Keyboard")
            key, repeats, scan = cur.varint(), cur.varint(), cur.varint()
            flags = [cur.zigzag() for _ in range(4)]
            self.event("keyboard key=%d repeats=%d scan=%d extended=%d alt=%d wasDown=%d isUp=%d"
                       % (key, repeats, scan, *flags))
        elif kind == K_FILEREAD:
            self.count("FileRead")
            path = cur.string()
            outcome = cur.u8()
            if outcome > 2:
                raise Damaged("file read outcome %d" % outcome)
            total = cur.varint()
            first = cur.string()
            if len(first) > total:
                raise Damaged("more bytes of %r than it had" % path)
            entry = [path.decode("utf-8", "replace"), outcome, total, first]
            self.rec.files.append(entry)
            if len(first) < total:
                self.pending_file = entry
            self.event("read %s: %s, %d bytes" % (entry[0], READ_OUTCOMES[outcome], total))
        elif kind == K_FILEBYTES:
            self.count("FileBytes")
            more = cur.string()
            entry = self.pending_file
            if entry is None:
                raise Damaged("FileBytes after no file read")
            entry[3] += more
            if len(entry[3]) > entry[2]:
                raise Damaged("more bytes of %r than it had" % entry[0])
            if len(entry[3]) == entry[2]:
                self.pending_file = None
        elif kind in (K_FILEEXISTS, K_FOLDEREXISTS):
            self.count("FileExists" if kind == K_FILEEXISTS else "FolderExists")
            path = cur.string()
            answer = cur.u8()
            if answer > 1:
                raise Damaged("an exists answer of %d" % answer)
            what = "file" if kind == K_FILEEXISTS else "folder"
            self.event("%s exists %s: %s" % (what, path.decode("utf-8", "replace"), "yes" if answer else "no"))
        elif kind == K_HOST:
            self.count("Host")
            host_event = cur.u8()
            if host_event >= len(HOST_EVENTS):
                raise Damaged("host event %d" % host_event)
            self.event(HOST_EVENTS[host_event])
        elif kind == K_LISTFULL:
            self.count("ListFull")
            if self.kept:
                self.rec.list_full_ticks += 1
            self.kept = False
        elif kind == K_END:
            self.count("End")
            reason = cur.u8()
            if reason >= len(END_REASONS):
                raise Damaged("end reason %d" % reason)
            self.rec.end = (reason, cur.string().decode("utf-8", "replace"))
            self.event("end: %s, next %r" % (END_REASONS[reason], self.rec.end[1]))
        elif kind == K_FILECHANGE:
            self.count("FileChange")
            change = cur.u8()
            if change >= len(FILE_CHANGES):
                raise Damaged("file change %d" % change)
            path, source, outcome = cur.string(), cur.string(), cur.u8()
            self.event("%s %s%s: %s" % (FILE_CHANGES[change], path.decode("utf-8", "replace"),
                                        " from " + source.decode("utf-8", "replace") if source else "",
                                        "ok" if outcome == 0 else "failed (%d)" % outcome))
        elif K_LIKE_FIRST <= kind <= K_LIKE_LAST:
            self.count("Like")
            p = self.cursor + (kind - K_LIKE_FIRST)
            self.add_call(read_like(cur, self.previous_call(p)))
            self.cursor = p + 1
        elif kind == K_REQUEST:
            self.count("Request")
            request, entity = cur.varint(), cur.zigzag()
            name = REQUEST_KINDS[request] if request < len(REQUEST_KINDS) else "kind %d" % request
            self.event("request %s %d" % (name, entity))
        elif kind > 0x80:
            self.count("Repeat")
            n = kind - 0x80
            self.previous_call(self.cursor + n - 1)
            for call in self.previous[self.cursor : self.cursor + n]:
                self.add_call(call)
            self.cursor += n
        else:
            raise Damaged("record kind 0x%02X" % kind)


def read_header(data, rec):
    if len(data) < 20 or data[:8] != MAGIC:
        raise ValueError("not a recording: no BMREPLAY magic")
    version, _flags, length, crc = struct.unpack_from("<HHII", data, 8)
    if version not in (1, 2):
        raise ValueError("format version %d is not known" % version)
    rec.format_version = version
    if length > MAX_PAYLOAD or 20 + length > len(data):
        raise ValueError("the header is cut")
    payload = data[20 : 20 + length]
    if checksum(version, payload) != crc:
        raise ValueError("the header's checksum does not match")
    cur = Cursor(payload)
    try:
        for name in ("version", "build", "session", "previous"):
            rec.header[name] = cur.string().decode("utf-8", "replace")
        rec.header["part"] = cur.varint()
    except Damaged:
        raise ValueError("the header's payload is short")
    return 20 + length


def read_recording(data, keep_events=False):
    """Reads a whole file's bytes; raises ValueError when it is no recording."""
    rec = Recording()
    rec.file_size = len(data)
    pos = read_header(data, rec)
    reader = Reader(rec, keep_events)
    while pos < len(data):
        if pos + 8 > len(data):
            rec.stop = "the file ends inside a chunk's header at %d" % pos
            break
        length, crc = struct.unpack_from("<II", data, pos)
        if length > MAX_PAYLOAD:
            rec.stop = "a chunk of %d bytes at %d" % (length, pos)
            break
        if pos + 8 + length > len(data):
            rec.stop = "the file ends inside the chunk at %d" % pos
            break
        payload = data[pos + 8 : pos + 8 + length]
        if checksum(rec.format_version, payload) != crc:
            rec.stop = "the checksum of the chunk at %d does not match" % pos
            break
        # A damaged record leaves what came before it: the events read so
        # far stand, the rest of the file does not.
        try:
            reader.chunk(payload)
        except Damaged as e:
            rec.stop = "the chunk at %d is damaged: %s" % (pos, e)
            break
        rec.chunks += 1
        rec.last_chunk = (pos, length)
        pos += 8 + length
    if reader.pending_file is not None:
        # A read whose bytes run into a chunk that is not whole is not taken.
        rec.files.pop()  # it is the last read: nothing but its bytes comes after it
        rec.stop = rec.stop or "the bytes of %r stop short" % reader.pending_file[0]
    return rec


def hash_text(h):
    return "0x%016X" % h


def float_text(bits):
    return "%g" % struct.unpack("<f", struct.pack("<I", bits & MASK32))[0]


def arg_text(arg):
    kind, value = arg
    if kind == ARG_INT:
        return str(value - (1 << 64) if value >> 63 else value)
    if kind == ARG_FLOAT:
        return float_text(value) + "f"
    if kind == ARG_TEXT:
        return repr(value.decode("utf-8", "replace"))
    texts = ",".join(repr(t.decode("utf-8", "replace")) for t in value.slot_texts)
    return "mem[read %s%s, written %s]" % (value.read.hex() or "-", " texts " + texts if texts else "",
                                           value.written.hex() or "-")


def result_text(result):
    kind, value = result
    if kind == RES_NONE:
        return "none"
    if kind == RES_WORD32:
        return str(signed32(value))
    if kind == RES_WORD64:
        return "0x%X" % value
    if kind == RES_FLOAT:
        return float_text(value)
    if kind == RES_VECTOR:
        return "(%s)" % ", ".join(float_text(v) for v in value)
    if kind == RES_TEXT:
        return repr(value.decode("utf-8", "replace"))
    return "null text"


def call_line(tick, number, call):
    return "%d %d %s %s -> %s" % (tick, number, hash_text(call.hash), " ".join(arg_text(a) for a in call.args) or "()",
                                  result_text(call.result))


def print_summary(path, rec, out):
    h = rec.header
    out.write("%s: format %d, Brindlemoor %s, build %s\n" % (path, rec.format_version, h["version"], h["build"]))
    out.write("session %s, part %d%s\n" % (h["session"] or "-", h["part"],
                                          ", goes on from " + h["previous"] if h["previous"] else ""))
    calls = [len(t) for t in rec.ticks]
    total = sum(calls)
    out.write("ticks: %d (waits), calls: %d\n" % (rec.tick_count, total))
    if calls:
        out.write("calls per tick: min %d, max %d, mean %.1f; before the first wait %d\n"
                  % (min(calls), max(calls), total / len(calls), calls[0]))
    if rec.list_full_ticks:
        out.write("ticks whose call list was full: %d\n" % rec.list_full_ticks)
    per_hash = {}
    for tick in rec.ticks:
        for call in tick:
            per_hash[call.hash] = per_hash.get(call.hash, 0) + 1
    out.write("calls per native (%d natives):\n" % len(per_hash))
    for hash_, n in sorted(per_hash.items(), key=lambda kv: (-kv[1], kv[0])):
        out.write("  %s %d\n" % (hash_text(hash_), n))
    out.write("records: %s\n" % ", ".join("%s %d" % kv for kv in sorted(rec.counts.items())))
    out.write("files read (%d):\n" % len(rec.files))
    for name, outcome, total_bytes, _ in rec.files:
        out.write("  %s %d bytes%s\n" % (name, total_bytes, "" if outcome == 0 else " (%s)" % READ_OUTCOMES[outcome]))
    if rec.last_chunk is None:
        out.write("no whole chunk\n")
    else:
        out.write("chunks: %d whole; the last at offset %d, %d bytes, ending at %d of %d\n"
                  % (rec.chunks, rec.last_chunk[0], rec.last_chunk[1], rec.last_chunk[0] + 8 + rec.last_chunk[1],
                     rec.file_size))
    if rec.end is not None:
        out.write("end: %s%s\n" % (END_REASONS[rec.end[0]], ", next " + rec.end[1] if rec.end[1] else ""))
    else:
        out.write("end: none (a cut file)\n")
    if rec.stop:
        out.write("stopped: %s\n" % rec.stop)


def replay_ticks(tool, path):
    """The ticks that brindlemoor_replay played the file over (with the files
    it goes on from), or an error."""
    done = subprocess.run([tool, path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    for line in done.stdout.splitlines():
        words = line.split()
        if len(words) >= 3 and words[0] == "replayed" and words[2] == "ticks" and ": identical" in line:
            return int(words[1]), None
    return None, "the replay did not play it identical (exit %d):\n%s" % (done.returncode, done.stdout[-2000:])


def session_ticks(path, rec):
    """The ticks of the file and of the earlier files of its session beside
    it, which a replay plays first; or an error."""
    ticks = rec.tick_count
    folder = os.path.dirname(path)
    seen = {os.path.basename(path)}
    previous = rec.header["previous"]
    while previous:
        if previous in seen or os.path.basename(previous) != previous:
            return None, "the files before it name %r again" % previous
        seen.add(previous)
        try:
            with open(os.path.join(folder, previous), "rb") as f:
                earlier = read_recording(f.read())
        except (OSError, ValueError) as e:
            return None, "%s, which it goes on from: %s" % (previous, e)
        if earlier.stop:
            return None, "%s, which it goes on from: %s" % (previous, earlier.stop)
        ticks += earlier.tick_count
        previous = earlier.header["previous"]
    return ticks, None


def check(path, rec, tool, out):
    faults = []
    if rec.stop:
        faults.append(rec.stop)
    if rec.end is None:
        faults.append("no End record")
    if rec.last_chunk is None or rec.last_chunk[0] + 8 + rec.last_chunk[1] != rec.file_size:
        faults.append("bytes after the last whole chunk")
    if tool:
        read, error = session_ticks(path, rec)
        played, replay_error = replay_ticks(tool, path)
        if error or replay_error:
            faults.append(error or replay_error)
        elif played != read:
            faults.append("the replay played %d ticks, this reader read %d" % (played, read))
    for fault in faults:
        out.write("%s: %s\n" % (path, fault))
    if not faults:
        out.write("%s: whole, %d chunks, %d ticks, %d calls\n"
                  % (path, rec.chunks, rec.tick_count, sum(len(t) for t in rec.ticks)))
    return 1 if faults else 0


# --- the reader's own cases -------------------------------------------------


def _varint(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def _zigzag(n):
    return _varint(((n << 1) ^ (n >> 63)) & MASK64)


def _string(b):
    return _varint(len(b)) + b


def _file(chunks, version=2, header_extra=b""):
    payload = _string(b"1.1.0") + _string(b"test") + _string(b"a.replay") + _string(b"") + _varint(0) + header_extra
    out = MAGIC + struct.pack("<HHII", version, 0, len(payload), checksum(version, payload)) + payload
    for c in chunks:
        out += struct.pack("<II", len(c), checksum(version, c)) + c
    return out


def self_test():
    faults = []

    def expect(name, got, want):
        if got != want:
            faults.append("%s: got %r, want %r" % (name, got, want))

    expect("crc32c check value", crc32c(b"123456789"), 0xE3069283)
    expect("crc32 check value", checksum(1, b"123456789"), 0xCBF43926)
    for n in (0, -1, 1, -2, 1 << 62, -(1 << 63)):
        expect("zigzag %d" % n, Cursor(_zigzag(n)).zigzag(), n)

    H = 0x8D2F7F1C0A1B2C3D
    def int_call(value):
        return bytes([K_CALL]) + _varint(0) + bytes([2, ARG_INT]) + _varint(value) + bytes([ARG_FLOAT]) + \
            struct.pack("<I", 0x3F800000) + bytes([RES_WORD32]) + _varint(5)

    tick1 = bytes([K_HASH]) + struct.pack("<Q", H) + int_call(6) + int_call(7) + bytes([K_WAITZERO])
    # Tick 2: a Repeat of the first call, then a Like of the second whose Int
    # went down by 9 and whose result rose by 2.
    tick2 = bytes([0x81, K_LIKE_FIRST]) + _varint(0b101) + _zigzag(-9) + _zigzag(2) + bytes([K_WAIT]) + _varint(100)
    # Tick 3: a Like that changes nothing, then a Repeat from the call after it.
    tick3 = bytes([K_LIKE_FIRST, 0, 0x81, K_WAITZERO])
    # Tick 4: a Like that skips the first call (s = 1).
    tick4 = bytes([K_LIKE_FIRST + 1]) + _varint(0) + bytes([K_END, 0]) + _string(b"")
    whole = _file([tick1 + tick2, tick3 + tick4])
    rec = read_recording(whole)
    expect("ticks", rec.tick_count, 3)
    expect("calls per tick", [len(t) for t in rec.ticks], [2, 2, 2, 1])
    expect("like int", rec.ticks[1][1].args[0], (ARG_INT, (7 - 9) & MASK64))
    expect("like result", rec.ticks[1][1].result, (RES_WORD32, 7))
    expect("like then repeat", rec.ticks[2] == rec.ticks[1], True)
    expect("like skips", rec.ticks[3][0] == rec.ticks[2][1], True)
    expect("whole", (rec.stop, rec.end, rec.chunks), (None, (0, ""), 2))

    # The calls after ListFull are the tick's, but the next tick cannot repeat them.
    full = bytes([K_HASH]) + struct.pack("<Q", H) + int_call(6) + bytes([K_LISTFULL]) + int_call(7) + bytes([K_WAITZERO])
    rec = read_recording(_file([full, bytes([0x81, K_WAITZERO])]))
    expect("list full", ([len(t) for t in rec.ticks], rec.stop), ([2, 1, 0], None))

    cases = [
        ("a repeat of a call the list did not keep", _file([full, bytes([0x82])]), 1, "previous tick"),
        ("cut in the last chunk", whole[:-1], 1, "ends inside the chunk"),
        ("cut in a chunk's header", whole[: len(whole) - len(tick3 + tick4) - 4], 1, "inside a chunk's header"),
        ("a damaged byte", whole[:-2] + bytes([whole[-2] ^ 1]) + whole[-1:], 1, "checksum"),
        ("an unknown record", _file([tick1, bytes([0x21])]), 1, "record kind 0x21"),
        ("a repeat past the previous tick", _file([tick1 + bytes([0x83])]), 0, "previous tick"),
        ("a request in format 1", _file([bytes([K_REQUEST, 0, 0])], version=1), 0, "format 1"),
        ("a record cut at a chunk's end", _file([tick1 + bytes([K_WAIT])]), 0, "past the end"),
    ]
    for name, data, chunks, stop in cases:
        rec = read_recording(data)
        expect(name + ": chunks", rec.chunks, chunks)
        if not rec.stop or stop not in rec.stop:
            faults.append("%s: stopped %r, want %r" % (name, rec.stop, stop))

    # The bytes of a file read go on in a later chunk; a later header field is skipped.
    read = bytes([K_FILEREAD]) + _string(b"Brindlemoor.ini") + bytes([0]) + _varint(5) + _string(b"ab")
    rec = read_recording(_file([read, bytes([K_FILEBYTES]) + _string(b"cde")], header_extra=b"\x07later"))
    expect("file read", (rec.files, rec.stop), ([["Brindlemoor.ini", 0, 5, b"abcde"]], None))
    cut = _file([read, bytes([K_FILEBYTES]) + _string(b"cde")])[:-1]
    rec = read_recording(cut)
    expect("a file read whose bytes are cut", (rec.files, rec.chunks), ([], 1))
    rec = read_recording(_file([read + bytes([K_WAITZERO])]))
    expect("a record inside a file's bytes", rec.stop is not None and "before the rest" in rec.stop, True)

    for name, data in [("magic", b"BMREPLAX" + whole[8:]), ("version", whole[:8] + b"\x03" + whole[9:])]:
        try:
            read_recording(data)
            faults.append("a wrong %s was read" % name)
        except ValueError:
            pass
    for fault in faults:
        print(fault)
    print("read-replay self-test: %d faults" % len(faults))
    return 1 if faults else 0


def main(argv):
    args = argv[1:]
    if args == ["--self-test"]:
        return self_test()
    opts = {"--calls": False, "--events": False, "--check": False}
    tool = None
    paths = []
    i = 0
    while i < len(args):
        a = args[i]
        if a in opts:
            opts[a] = True
        elif a == "--replay" and i + 1 < len(args):
            i += 1
            tool = args[i]
        elif a.startswith("--"):
            sys.stderr.write(__doc__)
            return 2
        else:
            paths.append(a)
        i += 1
    if not paths:
        sys.stderr.write(__doc__)
        return 2
    status = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                data = f.read()
            rec = read_recording(data, keep_events=opts["--events"])
        except (OSError, ValueError) as e:
            sys.stdout.write("%s: %s\n" % (path, e))
            status = 2
            continue
        out = sys.stdout
        if opts["--check"]:
            status = max(status, check(path, rec, tool, out))
            continue
        print_summary(path, rec, out)
        if opts["--events"]:
            for tick, mark, text in rec.events:
                out.write(text + "\n" if mark is None else "%d %s %s\n" % (tick, mark, text))
        elif opts["--calls"]:
            for tick, calls in enumerate(rec.ticks):
                for number, call in enumerate(calls):
                    out.write(call_line(tick, number, call) + "\n")
    return status


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except BrokenPipeError:
        sys.exit(0)
