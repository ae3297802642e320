// The whole log read against a device whose every reply comes from the input: the selection asked
// before and after, the count (asked again to prove the read), the read position, the records, each
// reply whole, short, missing or with a byte too many, with or without an earlier read to build on, and
// a cancel. Whatever the replies, the read ends (an input that runs out is a silent device), keeps no
// more than kMaxLogRecords records, keeps only records that came whole from one reply, and a read that
// is done holds as many records as the device counted, the earlier read's first where it built on it.
//
// The input: one byte of settings (bits 0-2: records of the earlier read; bit 3: cancel after the
// number of records in the next byte), that byte, then for each request a byte that shapes its reply
// (bits 0-1: whole, short by the rest of the byte, none, one byte too many) followed by the reply's
// bytes: four for a number, one for a record, whose 700 bytes all hold it; the earlier read's record i
// holds i + 1.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "device/device_link.h"
#include "device/memory_transport.h"
#include "inspectionlog/log_read.h"

namespace {

class Quiet : public vordane::Reporter {
 public:
  void Warn(const std::string&) override {}
  bool ConfirmOkCancel(const std::string&) override { return false; }
};

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The device's reply to `request`, shaped and filled by the input.
std::vector<std::uint8_t> Reply(Input& input, std::span<const std::uint8_t> request) {
  if (input.empty() || request.size() < 4) return {};
  const std::uint8_t command = request[0];
  const std::size_t length = request[2] | static_cast<std::size_t>(request[3]) << 8;
  const std::uint8_t shape = input.Next();
  std::vector<std::uint8_t> reply;
  if (command & 0x80) {
    reply.assign(2, 0);
  } else if (length == vordane::kLogRecordBytes) {
    reply.assign(length, input.Next());
  } else {
    for (std::size_t i = 0; i < length; ++i) reply.push_back(input.Next());
  }
  switch (shape & 3) {
    case 1:
      reply.resize((shape >> 2) % reply.size());
      break;
    case 2:
      reply.clear();
      break;
    case 3:
      reply.push_back(shape);
      break;
    default:
      break;
  }
  return reply;
}

bool Uniform(const vordane::LogRecord& record) {
  const vordane::LogRecordBytes bytes = vordane::EncodeLogRecord(record);
  return std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t settings = input.Next();
  const int earlierCount = settings & 7;
  const int cancelAfter = (settings & 8) ? input.Next() : -1;
  std::vector<std::uint8_t> earlier;
  for (int i = 0; i < earlierCount; ++i) earlier.insert(earlier.end(), vordane::kLogRecordBytes, std::uint8_t(i + 1));

  Quiet quiet;
  vordane::DeviceLink link(quiet);
  link.Attach(std::make_unique<vordane::MemoryTransport>(
                  [&input](std::span<const std::uint8_t> request) { return Reply(input, request); }),
              "fuzz");
  std::vector<vordane::LogRecord> records;
  const vordane::LogReadOutcome outcome =
      vordane::ReadDeviceLog(link, records, [&](int read, int) { return read != cancelAfter; }, {}, {earlier, "none"});

  if (records.size() > static_cast<std::size_t>(vordane::kMaxLogRecords)) std::abort();
  if (!std::all_of(records.begin(), records.end(), Uniform)) std::abort();
  if (outcome.deviceCount < 0 || outcome.fromEarlier < 0 || outcome.fromEarlier > earlierCount) std::abort();
  if (outcome.result == vordane::LogReadResult::Done) {
    if (records.size() != static_cast<std::size_t>(std::min(outcome.deviceCount, vordane::kMaxLogRecords)))
      std::abort();
    for (int i = 0; i < outcome.fromEarlier; ++i) {
      if (vordane::EncodeLogRecord(records[static_cast<std::size_t>(i)])[0] != i + 1) std::abort();
    }
  }
  return 0;
}
