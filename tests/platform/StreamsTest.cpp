// Memory and file streams: positions, sizes, short reads and file errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Streams.h"
#include "tests/TestSupport.h"

namespace {

// Runs memory and file streams through the same rules: Read may return fewer bytes than asked,
// ReadBuffer raises instead, and no seek may land before the start. ReadAll fetches the whole
// content by sizing its buffer from Size and rewinding first. It leaves the position at the end,
// so checks of the position must come before it or allow for that.
std::string ReadAll(TStream& stream) {
  std::string bytes(static_cast<size_t>(stream.Size()), '\0');
  stream.SetPosition(0);
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

TEST(MemoryStreamTest, ReadsAndWritesAtThePosition) {
  TMemoryStream stream;
  EXPECT_EQ(stream.Size(), 0);
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Position(), 6);
  stream.SetPosition(2);
  // Overwrites in place: "abcdef" becomes "abXYef" and the size stays 6.
  stream.WriteBuffer("XY", 2);
  EXPECT_EQ(stream.Position(), 4);
  // Counts from the end, 6 - 1 = 5, so the next read returns the last byte.
  EXPECT_EQ(stream.Seek(-1, soEnd), 5);
  char c = 0;
  EXPECT_EQ(stream.Read(&c, 1), 1);
  EXPECT_EQ(c, 'f');
  EXPECT_EQ(stream.Read(&c, 1), 0);  // at the end
  EXPECT_EQ(ReadAll(stream), "abXYef");
  // The length is given because nothing here promises a terminating zero after the content.
  EXPECT_EQ(std::string(stream.Memory(), 6), "abXYef");
}

TEST(MemoryStreamTest, WritingPastTheEndFillsTheGapWithZeros) {
  TMemoryStream stream;
  // Moving past the end is allowed; the write then grows the stream to 3 + 1 = 4 bytes.
  stream.SetPosition(3);
  stream.WriteBuffer("z", 1);
  EXPECT_EQ(ReadAll(stream), std::string("\0\0\0z", 4));
}

TEST(MemoryStreamTest, ShortReadsAndBadPositionsRaise) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.SetPosition(1);
  char buf[4];
  // Two bytes remain after position 1, so asking for three raises.
  EXPECT_THROW(stream.ReadBuffer(buf, 3), EReadError);
  // Set again, so that the next read does not depend on where the failed one left the position.
  stream.SetPosition(1);
  EXPECT_NO_THROW(stream.ReadBuffer(buf, 2));
  EXPECT_THROW(stream.Seek(-1, soBeginning), EStreamError);
  EXPECT_THROW(stream.Seek(-4, soEnd), EStreamError);
}

class FileStreamTest : public testing::Test {
 protected:
  TempDir dir;
};

TEST_F(FileStreamTest, CreateMakesOrEmptiesTheFileAndOpenReadReadsIt) {
  const std::string name = dir / "数据.dat";  // a GBK name
  // Longer than the new content, so leftover bytes would show in the size.
  WriteBytes(name, "old and longer content");
  {
    // The scope closes the file before it is opened again for reading.
    TFileStream file(name, fmCreate);
    EXPECT_EQ(file.Size(), 0);
    file.WriteBuffer("new", 3);
    EXPECT_EQ(file.Size(), 3);
  }
  // The name is passed in as GBK but must be UTF-8 on disk.
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() + reinterpret_cast<const char*>(u8"数据.dat")));
  TFileStream file(dir / "数据.DAT", fmOpenRead);  // found without regard to case
  EXPECT_EQ(file.Size(), 3);
  EXPECT_EQ(file.Seek(1, soBeginning), 1);
  // Zeroed, so the two bytes read below form a terminated string.
  char buf[8] = {};
  EXPECT_EQ(file.Read(buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf), "ew");
  EXPECT_EQ(ReadAll(file), "new");
  EXPECT_EQ(file.Position(), 3);
}

TEST_F(FileStreamTest, FilesThatCannotBeOpenedOrCreatedRaiseTheFileErrors) {
  EXPECT_THROW(TFileStream(dir / "missing.dat", fmOpenRead), EFOpenError);
  // Creating a file does not create its missing folder.
  EXPECT_THROW(TFileStream(dir / "no/folder.dat", fmCreate), EFCreateError);
  std::string message;
  try {
    TFileStream(dir / "missing.dat", fmOpenRead);
  } catch (const Exception& e) {  // the runtime's exception, naming the file
    message = e.Message;
  }
  EXPECT_NE(message.find("missing.dat"), std::string::npos) << message;
}

TEST_F(FileStreamTest, ReadOnlyFilesRefuseWritesAndShortFilesShortReads) {
  WriteBytes(dir / "a.dat", "abc");
  TFileStream file(dir / "a.dat", fmOpenRead);
  EXPECT_THROW(file.WriteBuffer("x", 1), EWriteError);
  char buf[4];
  EXPECT_THROW(file.ReadBuffer(buf, 4), EReadError);
  EXPECT_THROW(file.Seek(-1, soBeginning), EStreamError);
}

}  // namespace
