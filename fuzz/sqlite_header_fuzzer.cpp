// The check of an archive file's first 100 bytes and size, before SQLite opens it, on arbitrary bytes:
// the first 8 bytes are the file's size (its bytes after them its head, as many as the size holds) and
// a flag for a write-ahead log beside it. Every answer is one that the file's bytes bear out.
#include <QtEndian>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "archive/sqlite_file.h"

namespace {

using Kind = vordane::SqliteFileCheck::Kind;
constexpr char kMagic[] = "SQLite format 3";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  const bool newestInLog = (data[0] & 1) != 0;
  // The file is the bytes after the first 9 when they are fewer than 100; else they are its head, and
  // its size is the 8 bytes' (up to 2^40), at least 100.
  const std::span<const std::uint8_t> rest(data + 9, size - 9);
  const std::span<const std::uint8_t> head = rest.first(std::min<std::size_t>(rest.size(), 100));
  const qint64 said = static_cast<qint64>(qFromLittleEndian<quint64>(data + 1) & ((quint64{1} << 40) - 1));
  const qint64 sized = head.size() < 100 ? static_cast<qint64>(head.size()) : std::max<qint64>(said, 100);
  const vordane::SqliteFileCheck check = vordane::JudgeSqliteHead(head, sized, newestInLog);
  if (check.size != sized) std::abort();
  const bool magic = std::memcmp(head.data(), kMagic, std::min(head.size(), sizeof kMagic)) == 0;
  switch (check.kind) {
    case Kind::Empty:
      if (sized != 0) std::abort();
      break;
    case Kind::NotSqlite:
      if (sized == 0 || magic) std::abort();
      break;
    case Kind::Truncated:
      if (!magic || check.expected <= sized) std::abort();
      break;
    case Kind::Damaged:
    case Kind::Database:
      if (!magic || head.size() < 100) std::abort();
      break;
    case Kind::Absent:
    case Kind::Unreadable:
      std::abort();  // told by the file system, never by the bytes
  }
  if (check.kind == Kind::Database && !newestInLog) {
    const std::uint32_t field = qFromBigEndian<quint16>(head.data() + 16);
    const qint64 page = field == 1 ? 65536 : field;
    if (page < 512 || sized % page != 0) std::abort();
  }
  return 0;
}
