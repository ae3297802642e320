#include "device/wire_trace.h"

#include <QFile>
#include <QTime>

#include "text/number_text.h"

#ifndef Q_OS_WIN
#include <unistd.h>

#include <cerrno>

#include "text/file_replace_posix.h"
#endif

namespace vordane {

namespace {

std::string Timestamp() { return QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString(); }

// A stream for writing the trace to `path`, or null with errno set. The standard output or error as
// such; any other name replaced the way every file of the program is written, so that a planted link or
// a FIFO under that name is never opened. Windows has no descriptor of a folder to create the file
// through: there the C library's own open.
std::FILE* OpenTraceFile(const std::string& path) {
#ifdef Q_OS_WIN
  return std::fopen(path.c_str(), "w");
#else
  int fd = -1;
  if (path == "/dev/stdout" || path == "/dev/stderr") {
    fd = ::dup(path == "/dev/stdout" ? STDOUT_FILENO : STDERR_FILENO);
  } else {
    FileReplacement outcome;
    fd = OpenReplacedFile(QFile::decodeName(path.c_str()), outcome);
    if (fd < 0) errno = outcome.error;
  }
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  if (!file) ::close(fd);
  return file;
#endif
}

}  // namespace

std::shared_ptr<WireTrace> WireTrace::Create(const std::string& path) {
  std::FILE* file = OpenTraceFile(path);
  if (!file) return nullptr;
  return std::shared_ptr<WireTrace>(new WireTrace(file));
}

WireTrace::~WireTrace() { std::fclose(file_); }

void WireTrace::Line(char direction, std::span<const std::uint8_t> bytes, const std::string& note) {
  std::string line = Timestamp();
  line += ' ';
  line += direction;
  for (const std::uint8_t byte : bytes) line += FormatC(" %02X", byte);
  if (!note.empty()) line += "  (" + note + ")";
  Put(line);
}

void WireTrace::Event(const std::string& event) { Put(Timestamp() + " * " + event); }

void WireTrace::Put(const std::string& line) {
  std::fputs((line + '\n').c_str(), file_);
  std::fflush(file_);  // a trace is most wanted when the program is about to die
}

std::size_t TracingTransport::DiscardInput() {
  const std::size_t dropped = inner_->DiscardInput();
  if (dropped > 0) trace_->Event(FormatC("discarded %zu bytes of input nobody asked for", dropped));
  return dropped;
}

PortStatus TracingTransport::WriteAll(std::span<const std::uint8_t> bytes) {
  const PortStatus status = inner_->WriteAll(bytes);
  trace_->Line('>', bytes, status == PortStatus::Ok ? std::string() : "write failed");
  return status;
}

Received TracingTransport::ReadExactly(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  const Received got = inner_->ReadExactly(buffer, timeout);
  trace_->Line('<', buffer.first(got.count),
               got.status == PortStatus::Ok ? std::string()
                                            : FormatC("short: %zu of %zu bytes", got.count, buffer.size()));
  return got;
}

}  // namespace vordane
