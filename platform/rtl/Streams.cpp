/*
 * Byte streams over a memory buffer and over a POSIX file descriptor, sharing helpers built on
 * virtual Read, Write and Seek. Read and Write may do less than asked and report how much, while
 * ReadBuffer and WriteBuffer turn a short count into an exception. File errors carry the errno
 * text, converted to GBK like the file name beside it. The memory stream keeps its own position;
 * the file stream leaves that to the descriptor.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace {

std::string Reason(int code) { return Utf8ToGbk(std::strerror(code)); }

}  // namespace

EFCreateError::EFCreateError(const std::string& fileName, int code)
    : EStreamError("Cannot create the file \"" + fileName + "\": " + Reason(code)) {}

EFOpenError::EFOpenError(const std::string& fileName, int code)
    : EStreamError("Cannot open the file \"" + fileName + "\": " + Reason(code)) {}

// Measures by seeking to the end and back, so the position moves for a moment; TMemoryStream
// overrides this with its buffer size.
int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  // On a short read the bytes that did arrive stay consumed: the position isn't moved back before
  // the raise.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // Seek may leave the position past the end, which makes n negative. With 10 bytes and position
  // 8, a count of 5 gives 2; at position 12 it gives -2 and nothing is read.
  const int64_t n = std::min(Size() - position_, count);
  if (n <= 0) return 0;
  std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  // A gap left by seeking past the end is filled with zeros: size 4, position 10 and a count of 2
  // give size 12.
  if (end > Size()) bytes_.resize(static_cast<size_t>(end));
  std::memcpy(bytes_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  if (base + offset < 0) throw EStreamError("Stream position before the start");
  position_ = base + offset;
  return position_;
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  const std::string native = NativePath(fileName);
  if (mode == fmCreate) {
    fd_ = ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) throw EFCreateError(fileName, errno);
  } else {
    fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) throw EFOpenError(fileName, errno);
  }
}

TFileStream::~TFileStream() { ::close(fd_); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
  auto* bytes = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, bytes + done, static_cast<size_t>(count - done));
    // A signal arriving before any data is no error, so the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError("Cannot read the file \"" + fileName_ + "\": " + Reason(errno));
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EWriteError("Cannot write the file \"" + fileName_ + "\": " + Reason(errno));
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(fd_, offset, whence);
  if (position < 0) throw EStreamError("Cannot seek in the file \"" + fileName_ + "\": " + Reason(errno));
  return position;
}
