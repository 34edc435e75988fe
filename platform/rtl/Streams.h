#pragma once
// Streams with the runtime's behaviour: a position and a size in bytes,
// Read and Write that move the position by what they did, ReadBuffer and
// WriteBuffer that raise when they cannot do all of it.
#include <cstdint>
#include <string>

#include "platform/rtl/Exceptions.h"

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
// The file errors: a file that cannot be created, or opened, with the
// system's reason (errno) in the message.
class EFCreateError : public EStreamError {
 public:
  EFCreateError(const std::string& fileName, int code);
};
class EFOpenError : public EStreamError {
 public:
  EFOpenError(const std::string& fileName, int code);
};

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;

  // The bytes done (fewer than count at the end of the stream).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // The new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t position) { Seek(position, soBeginning); }
  // Raise EReadError / EWriteError unless every byte is done.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
};

// The bytes in memory; writing past the end makes the stream longer.
class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }

  char* Memory() { return bytes_.data(); }
  const char* Memory() const { return bytes_.data(); }

 private:
  std::string bytes_;
  int64_t position_ = 0;
};

enum TFileMode {
  fmOpenRead,  // an existing file, read only; EFOpenError otherwise
  fmCreate,    // a new file, or an existing one emptied; EFCreateError otherwise
};

// A file by the system's path (GBK, found through NativePath). Read and
// write errors of the system raise EReadError and EWriteError.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  std::string fileName_;
  int fd_;
};
