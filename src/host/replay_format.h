// The layout of a session recording (a .replay file), shared by the
// plug-in that writes it and the tools that read it; docs/replay-format.md
// describes every byte. All numbers are little-endian; "varint" is an
// unsigned LEB128 number, "zigzag" a signed one folded into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bm::replay {

inline constexpr std::array<char, 8> kMagic = {'B', 'M', 'R', 'E', 'P', 'L', 'A', 'Y'};
inline constexpr uint16_t kFormatVersion = 2;
// The oldest version this code still reads: 2 only adds records.
inline constexpr uint16_t kOldestReadVersion = 1;
// Magic, version, flags, payload length, payload checksum.
inline constexpr std::size_t kFileHeaderBytes = 20;
// Payload length and checksum before each chunk's records.
inline constexpr std::size_t kChunkHeaderBytes = 8;
// No chunk or header is longer: a reader refuses what claims more.
inline constexpr uint32_t kMaxChunkBytes = 64u << 20;

// The first byte of every record.
enum class Record : uint8_t {
  Call = 0x01,            // a native call in full
  Hash = 0x02,            // the next native hash of the file's list
  Wait = 0x03,            // scriptWait(ms): the tick ends
  WaitZero = 0x04,        // scriptWait(0)
  CalendarClock = 0x05,   // the calendar clock was read
  MonotonicClock = 0x06,  // the monotonic clock was read
  Keyboard = 0x07,        // a keyboard-handler call, handed to the script
  FileRead = 0x08,        // a file was read
  FileBytes = 0x09,       // more bytes of the file read just before
  FileExists = 0x0A,      // whether a file exists was asked
  Host = 0x0B,            // a registration with the host
  ListFull = 0x0C,        // this tick's later calls are not kept for the next
  End = 0x0D,             // the file ends here
  FileChange = 0x0E,      // the plug-in changed the file system: what and how it went
  FolderExists = 0x0F,    // whether a folder stands at a path was asked
  Request = 0x20,         // another script's request, taken from its queue
};
// 0x10 + skip (0 to 15): a call like one of the previous tick's, with changes.
inline constexpr uint8_t kLikeFirst = 0x10;
inline constexpr uint8_t kLikeLast = 0x1F;
inline constexpr unsigned kLikeWindow = 16;
// 0x80 + n (1 to 127): the next n calls repeat the previous tick's.
inline constexpr uint8_t kRepeatFirst = 0x80;
inline constexpr unsigned kMaxRepeat = 127;

enum class ArgKind : uint8_t {
  Int = 0,     // the 64-bit slot as pushed
  Float = 1,   // a float's bits, in the slot's low half
  Text = 2,    // a pointer to a NUL-terminated text: the text
  Memory = 3,  // a pointer to the plug-in's memory: what the game read and wrote there
};

enum class ResultKind : uint8_t {
  None = 0,
  Word32 = 1,  // the low 32 bits of the result slot
  Word64 = 2,  // the whole slot
  Float = 3,   // a float in the low 32 bits
  Vector = 4,  // three floats, one in the low half of each of three slots
  Text = 5,    // a pointer to a text the game owns: the text
  NullText = 6,
};

enum class HostEvent : uint8_t {
  ScriptRegister = 0,
  ScriptUnregister = 1,
  KeyboardHandlerRegister = 2,
  KeyboardHandlerUnregister = 3,
};

enum class FileOutcome : uint8_t { Read = 0, NotOpened = 1, Failed = 2 };

// What the plug-in did to the file system. The outcome 0 is success; a
// write's others are 1 not created and 2 failed part way, a move's or an
// opening's 1 failed.
enum class FileChange : uint8_t {
  NewFile = 0,       // `path` written anew, whatever stood there removed first
  FileIfAbsent = 1,  // `path` written where nothing stands
  Replace = 2,       // `from` moved over `path`
  MoveAside = 3,     // `from` moved to `path`, where nothing stands
  OpenOrCreate = 4,  // `path` opened to append to, made empty when missing
};
inline constexpr uint8_t kLastFileChange = static_cast<uint8_t>(FileChange::OpenOrCreate);

enum class EndReason : uint8_t {
  Unload = 0,     // the plug-in was unloaded
  Key = 1,        // the player's key started the next file
  SizeLimit = 2,  // the file reached its size limit; the next one goes on
};

// The part of a file the plug-in keeps, at most: past it a new file is
// started at the end of a tick.
inline constexpr uint64_t kFileSizeLimit = 64ull << 20;
// Recordings kept in the game folder: older ones are removed.
inline constexpr int kRecordingsKept = 5;

inline constexpr uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
inline constexpr int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

namespace detail {
// Eight tables of a reflected CRC-32 polynomial, so that the checksum takes
// eight bytes a step.
constexpr std::array<std::array<uint32_t, 256>, 8> crcTables(uint32_t polynomial) {
  std::array<std::array<uint32_t, 256>, 8> tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) != 0 ? polynomial ^ (c >> 1) : c >> 1;
    }
    tables[0][i] = c;
  }
  for (uint32_t i = 0; i < 256; ++i) {
    for (std::size_t t = 1; t < 8; ++t) {
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFFu];
    }
  }
  return tables;
}
inline constexpr std::array<std::array<uint32_t, 256>, 8> kCrc32Tables = crcTables(0xEDB88320u);
inline constexpr std::array<std::array<uint32_t, 256>, 8> kCrc32cTables = crcTables(0x82F63B78u);

inline uint32_t crcByTables(const std::array<std::array<uint32_t, 256>, 8>& t, const uint8_t* data,
                            std::size_t size) {
  uint32_t c = 0xFFFFFFFFu;
  for (; size >= 8; size -= 8, data += 8) {
    const uint32_t low =
        c ^ (static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
             static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
    c = t[7][low & 0xFFu] ^ t[6][(low >> 8) & 0xFFu] ^ t[5][(low >> 16) & 0xFFu] ^ t[4][low >> 24] ^
        t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^ t[0][data[7]];
  }
  for (; size > 0; --size, ++data) {
    c = t[0][(c ^ *data) & 0xFFu] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__GNUC__)
#define BM_CRC32C_INSTRUCTION 1
// The processor's own CRC-32C instruction (SSE 4.2), eight bytes at a time.
[[gnu::target("sse4.2")]] inline uint32_t crc32cByInstruction(const uint8_t* data,
                                                              std::size_t size) {
  uint64_t c = 0xFFFFFFFFu;
  for (; size >= 8; size -= 8, data += 8) {
    uint64_t word;
    std::memcpy(&word, data, 8);
    c = __builtin_ia32_crc32di(c, word);
  }
  auto small = static_cast<uint32_t>(c);
  for (; size > 0; --size, ++data) {
    small = __builtin_ia32_crc32qi(small, *data);
  }
  return small ^ 0xFFFFFFFFu;
}
inline bool hasCrc32cInstruction() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("sse4.2");
}
#endif
}  // namespace detail

// CRC-32 as zlib and PNG compute it (reflected, polynomial 0xEDB88320):
// the checksum of format 1.
inline uint32_t crc32(const uint8_t* data, std::size_t size) {
  return detail::crcByTables(detail::kCrc32Tables, data, size);
}

// CRC-32C (Castagnoli) as iSCSI and ext4 compute it (reflected, polynomial
// 0x82F63B78): the checksum from format 2 on, which most processors work
// out with an instruction of their own.
inline uint32_t crc32cByTables(const uint8_t* data, std::size_t size) {
  return detail::crcByTables(detail::kCrc32cTables, data, size);
}
inline uint32_t crc32c(const uint8_t* data, std::size_t size) {
#ifdef BM_CRC32C_INSTRUCTION
  static const bool instruction = detail::hasCrc32cInstruction();
  if (instruction) {
    return detail::crc32cByInstruction(data, size);
  }
#endif
  return crc32cByTables(data, size);
}

// The checksum of a header or chunk payload in a file of `formatVersion`.
inline uint32_t payloadChecksum(uint16_t formatVersion, const uint8_t* data, std::size_t size) {
  return formatVersion < 2 ? crc32(data, size) : crc32c(data, size);
}

}  // namespace bm::replay
